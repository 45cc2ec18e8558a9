// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import RecapCard from '../../../src/components/RecapCard.vue'
import { recapState, type RecapState } from '../../../src/lib/recapWatcher'
import type { Match, Participant } from '../../../src/types/service'
import { match, participant } from '../../fixtures/matches'

const note = 'Comparaison avec ta moyenne : seulement en Faille, avec au moins 3 autres parties récentes.'

// 30 minutes; the side has 20 kills.
function game(id: string, me: Partial<Participant>, fields: Partial<Match> = {}): Match {
  return match({
    matchId: id,
    gameDuration: 1800,
    participants: [participant({ puuid: 'ally', championName: 'Garen' }), participant({ puuid: 'svc-me', ...me })],
    ...fields,
  })
}

// This game: KDA 5,00, CS/min 7,0, Dégâts/min 1 000, Vision/min 1,00, 50 % of the kills.
const thisGame = { kills: 5, deaths: 2, assists: 5, cs: 210, damage: 30_000, visionScore: 30 }
// Each other game: KDA 5,00 (a tie), CS/min 8,0 (worse), Dégâts/min 800 (better), Vision/min 1,00, 50 %.
const otherGame = { kills: 5, deaths: 2, assists: 5, cs: 240, damage: 24_000, visionScore: 30 }

const recapGame = game('EUW1_9', thisGame)
const others = (count: number) => Array.from({ length: count }, (_, i) => game(`EUW1_${i + 1}`, otherGame))

function setRecap(fields: Partial<RecapState>) {
  Object.assign(recapState, { state: 'idle', match: null, matches: [], puuid: null, error: null }, fields)
}

function ready(recap: Match, list: Match[], puuid = 'svc-me') {
  setRecap({ state: 'ready', match: recap, matches: list, puuid })
}

async function mountCard() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', component: { template: '<div />' } },
      { path: '/partie/:id', component: { template: '<div />' } },
    ],
  })
  await router.push('/')
  return mount(RecapCard, { global: { plugins: [router] } })
}

function cells(wrapper: Awaited<ReturnType<typeof mountCard>>) {
  return wrapper.findAll('tbody tr').map((row) => row.findAll('td').map((cell) => cell.text()))
}

beforeEach(() => {
  // No static-data CDN: icons fall back to their placeholder.
  vi.stubGlobal('fetch', () => Promise.reject(new Error('hors ligne')))
})
afterEach(() => {
  vi.unstubAllGlobals()
  setRecap({})
})

describe('RecapCard states', () => {
  test('waiting shows the notice; error shows its text in red; both keep the header', async () => {
    setRecap({ state: 'waiting' })
    const wrapper = await mountCard()
    expect(wrapper.find('h2').text()).toBe('Récap de la partie')
    expect(wrapper.text()).toContain('Récap en préparation : Riot publie la partie une à deux minutes après la fin…')

    setRecap({ state: 'error', error: 'La partie est introuvable.' })
    await wrapper.vm.$nextTick()
    const error = wrapper.find('p.text-red-300')
    expect(error.text()).toBe('La partie est introuvable.')
    expect(wrapper.text()).not.toContain('Récap en préparation')
  })

  test('"Fermer" dismisses the recap', async () => {
    ready(recapGame, [recapGame, ...others(3)])
    const wrapper = await mountCard()
    await wrapper.get('button').trigger('click')
    expect(recapState).toMatchObject({ state: 'idle', match: null, matches: [], error: null })
    expect(wrapper.find('table').exists()).toBe(false)
  })

  // A participant without an id must not be taken for the player.
  const withBlankId = match({ ...recapGame, participants: [...recapGame.participants, participant({ puuid: '' })] })
  test.each([
    { name: 'empty puuid', puuid: '' },
    { name: 'player not in the game', puuid: 'someone-else' },
  ])('ready with $name: only the header', async ({ puuid }) => {
    ready(withBlankId, [withBlankId, ...others(3)], puuid)
    const wrapper = await mountCard()
    expect(wrapper.find('a').exists()).toBe(false)
    expect(wrapper.find('table').exists()).toBe(false)
    expect(wrapper.text()).not.toContain(note)
    expect(wrapper.find('h2').exists()).toBe(true)
  })
})

describe('RecapCard game line', () => {
  test.each([
    { name: 'win', me: { win: true }, fields: {}, text: 'Victoire', colour: 'text-emerald-300' },
    { name: 'loss', me: { win: false }, fields: {}, text: 'Défaite', colour: 'text-red-300' },
    { name: 'remake', me: { win: true }, fields: { remake: true }, text: 'Remake', colour: 'text-slate-400' },
  ])('$name', async ({ me, fields, text, colour }) => {
    const recap = game('EUW1_9', { ...thisGame, ...me }, fields)
    ready(recap, [recap])
    const wrapper = await mountCard()
    const link = wrapper.get('a')
    expect(link.attributes('href')).toBe('/partie/EUW1_9')
    const [first, second] = link.findAll('p').map((line) => line.text())
    expect(first).toBe(`${text} · 5/2/5`)
    expect(link.get('p span').classes()).toContain(colour)
    expect(second).toBe('Ahri · Classée Solo/Duo · 30:00 · détail →')
    expect(link.find('[title="Ahri"]').exists()).toBe(true)
  })
})

describe('RecapCard comparison', () => {
  test('three other counted games: averages, verdicts, and the recap game left out', async () => {
    // Neither an ARAM game nor a remake counts in the average.
    const aram = game('EUW1_20', { ...otherGame, cs: 0 }, { mapId: 12 })
    const remake = game('EUW1_21', { ...otherGame, cs: 0 }, { remake: true })
    ready(recapGame, [recapGame, ...others(3), aram, remake])
    const wrapper = await mountCard()
    expect(wrapper.findAll('thead th').map((th) => th.text())).toEqual(['', 'Cette partie', 'Ta moyenne (3 parties)'])
    expect(cells(wrapper)).toEqual([
      ['KDA', '5,00 ▲', '5,00'],
      ['CS/min', '7,0 ▼', '8,0'],
      ['Dégâts/min', '1\u202f000 ▲', '800'],
      ['Vision/min', '1,00 ▲', '1,00'],
      ['Part. aux kills', '50 % ▲', '50 %'],
    ])
    const colours = wrapper.findAll('tbody tr').map((row) => row.findAll('td')[1].classes())
    expect(colours[0]).toContain('text-emerald-300')
    expect(colours[1]).toContain('text-red-300')
    expect(wrapper.text()).not.toContain(note)
  })

  test.each([
    { name: 'two other games', recap: recapGame, count: 2 },
    { name: 'a recap game on another map', recap: game('EUW1_9', thisGame, { mapId: 12, queueId: 450 }), count: 3 },
    { name: 'a remake', recap: game('EUW1_9', thisGame, { remake: true }), count: 3 },
  ])('no comparison with $name: white values and the note', async ({ recap, count }) => {
    ready(recap, [recap, ...others(count)])
    const wrapper = await mountCard()
    expect(wrapper.findAll('thead th').map((th) => th.text())).toEqual(['', 'Cette partie'])
    const rows = cells(wrapper)
    expect(rows.map((row) => row[0])).toEqual(['KDA', 'CS/min', 'Dégâts/min', 'Vision/min', 'Part. aux kills'])
    expect(rows[1]).toEqual(['CS/min', '7,0'])
    for (const row of wrapper.findAll('tbody tr')) expect(row.findAll('td')[1].classes()).toContain('text-white')
    expect(wrapper.text()).toContain(note)
  })
})
