// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { createMemoryHistory, createRouter, RouterView } from 'vue-router'
import MatchView from '../../../src/views/MatchView.vue'
import { fetchMatch } from '../../../src/lib/serviceClient'
import type { Match } from '../../../src/types/service'
import { match, participant } from '../../fixtures/matches'
import { deferred, signIn, type Deferred } from './fakes'

vi.mock('../../../src/lib/staticCatalog', async () => (await import('./fakes')).catalogModule)
vi.mock('../../../src/stores/status', async () => (await import('./fakes')).statusModule)
vi.mock('../../../src/lib/serviceClient', () => ({ fetchMatch: vi.fn() }))

// One pending answer per id asked for, settled by the test.
let answers: Map<string, Deferred<Match>>

beforeEach(() => {
  answers = new Map()
  vi.mocked(fetchMatch).mockImplementation((id: string) => {
    const answer = deferred<Match>()
    answers.set(id, answer)
    return answer.promise
  })
  signIn({ gameName: 'Élodie', tagLine: 'EUW' })
})
afterEach(() => {
  vi.mocked(fetchMatch).mockReset()
})

async function openMatch(id: string) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/profil', component: { render: () => null } },
      { path: '/partie/:id', component: MatchView, props: true },
    ],
  })
  await router.push(`/partie/${id}`)
  await router.isReady()
  const wrapper = mount(defineComponent({ render: () => h(RouterView) }), { global: { plugins: [router] } })
  return { wrapper, router }
}

// Red side listed first; one player on a side that has no team record.
const game = match({
  matchId: 'EUW1_42',
  queueId: 420,
  gameCreation: Date.now() - 2 * 3_600_000,
  gameDuration: 1845,
  teams: [
    { teamId: 200, win: true, kills: 20 },
    { teamId: 100, win: false, kills: 5 },
  ],
  participants: [
    participant({ puuid: 'b1', teamId: 100, gameName: 'ÉLODIE', tagLine: 'euw', kills: 1, deaths: 4, assists: 1 }),
    participant({
      puuid: 'r1',
      teamId: 200,
      gameName: '',
      championName: 'Garen',
      championId: 86,
      position: 'SUPPORT_ROLE',
      champLevel: 12,
      kills: 10,
      deaths: 2,
      assists: 5,
      damage: 12345,
      cs: 187,
      visionScore: 31,
    }),
    participant({ puuid: 'r2', teamId: 200, gameName: 'Zed Main', tagLine: 'EUW', position: 'MIDDLE', champLevel: 18 }),
    participant({ puuid: 'x1', teamId: 300, gameName: 'Intrus' }),
  ],
})

const sections = (wrapper: ReturnType<typeof mount>) => wrapper.findAll('section')
const playerRows = (wrapper: ReturnType<typeof mount>) => wrapper.findAll('tbody tr')

describe('loading the match', () => {
  test('shows the link back and a loading text until the answer, then the match', async () => {
    const { wrapper } = await openMatch('EUW1_42')
    expect(fetchMatch).toHaveBeenCalledWith('EUW1_42')
    const link = wrapper.find('a')
    expect(link.text()).toBe('← Historique')
    expect(link.attributes('href')).toBe('/profil')
    expect(wrapper.text()).toContain('Chargement de la partie…')

    answers.get('EUW1_42')!.resolve(game)
    await flushPromises()
    expect(wrapper.text()).not.toContain('Chargement de la partie…')
    expect(wrapper.find('h2').text()).toBe('Classée Solo/Duo')
    expect(wrapper.find('header span').text()).toBe('il y a 2 heures · 30:45')
  })

  test('a failure shows its message in a red box under the link, and nothing else', async () => {
    const { wrapper } = await openMatch('EUW1_404')
    answers.get('EUW1_404')!.reject(new Error('Partie introuvable'))
    await flushPromises()
    const box = wrapper.find('.text-red-300')
    expect(box.text()).toBe('Partie introuvable')
    expect(box.classes()).toEqual(expect.arrayContaining(['bg-red-500/10', 'border-red-500/40']))
    expect(wrapper.text()).not.toContain('Chargement de la partie…')
    expect(sections(wrapper)).toHaveLength(0)
    expect(wrapper.find('a').text()).toBe('← Historique')
  })

  test('a new id in the route reloads in the same view; a late answer for the old id is dropped', async () => {
    const { wrapper, router } = await openMatch('EUW1_1')
    const view = wrapper.findComponent(MatchView).vm.$.uid
    answers.get('EUW1_1')!.resolve(match({ matchId: 'EUW1_1', queueId: 450 }))
    await flushPromises()
    expect(wrapper.find('h2').text()).toBe('ARAM')

    await router.push('/partie/EUW1_2')
    await flushPromises()
    expect(wrapper.findComponent(MatchView).vm.$.uid).toBe(view)
    expect(fetchMatch).toHaveBeenLastCalledWith('EUW1_2')
    // The earlier match is cleared at once.
    expect(wrapper.text()).toContain('Chargement de la partie…')

    await router.push('/partie/EUW1_3')
    answers.get('EUW1_3')!.resolve(match({ matchId: 'EUW1_3', queueId: 1700 }))
    await flushPromises()
    answers.get('EUW1_2')!.resolve(match({ matchId: 'EUW1_2', queueId: 400 }))
    answers.get('EUW1_2')!.reject(new Error('trop tard'))
    await flushPromises()
    expect(wrapper.find('h2').text()).toBe('Arena')
    expect(wrapper.text()).not.toContain('trop tard')
  })

  test('a late failure for an earlier id does not replace the match shown', async () => {
    const { wrapper, router } = await openMatch('EUW1_1')
    await router.push('/partie/EUW1_2')
    answers.get('EUW1_2')!.resolve(match({ matchId: 'EUW1_2', queueId: 440 }))
    await flushPromises()
    answers.get('EUW1_1')!.reject(new Error('Erreur 500'))
    await flushPromises()
    expect(wrapper.find('h2').text()).toBe('Classée Flex')
    expect(wrapper.text()).not.toContain('Erreur 500')
  })
})

describe('teams and players', () => {
  async function shown() {
    const { wrapper } = await openMatch('EUW1_42')
    answers.get('EUW1_42')!.resolve(game)
    await flushPromises()
    return wrapper
  }

  test('one section per team in the order of teams, coloured by result; a player of no team is left out', async () => {
    const wrapper = await shown()
    const titles = sections(wrapper).map((section) => section.find('h3'))
    expect(titles.map((title) => title.text())).toEqual([
      'Victoire · Équipe rouge · 20 kills',
      'Défaite · Équipe bleue · 5 kills',
    ])
    expect(titles[0].classes()).toContain('text-emerald-300')
    expect(titles[1].classes()).toContain('text-red-300')
    const names = sections(wrapper).map((section) =>
      section.findAll('tbody tr').map((row) => row.find('.truncate').text()),
    )
    expect(names).toEqual([['Garen', 'Zed Main'], ['ÉLODIE']])
    expect(wrapper.text()).not.toContain('Intrus')
  })

  test('the cells of a player', async () => {
    const wrapper = await shown()
    const cells = playerRows(wrapper)[0].findAll('td')
    expect(wrapper.findAll('thead th').slice(0, 6).map((th) => th.text())).toEqual([
      'Joueur',
      'KDA',
      'Dégâts',
      'CS',
      'Vision',
      'Objets',
    ])
    // An unknown position leaves an empty label before the level.
    expect(cells[0].find('.truncate').text()).toBe('Garen')
    expect(cells[0].find('.text-xs').text()).toBe('· niv. 12')
    // Garen is not in the catalog: a placeholder with the tooltip.
    expect(cells[0].find('.size-8').element.tagName).toBe('SPAN')
    expect(cells[0].find('.size-8').attributes('title')).toBe('Garen')
    // KDA (10 + 5) / 2 and a part of 15 in the side's 20 kills.
    expect(cells[1].findAll('div').map((line) => line.text())).toEqual(['10/2/5', '7,50 · 75 %'])
    expect(cells[2].text()).toBe('12\u202f345')
    expect(cells[3].text()).toBe('187')
    expect(cells[4].text()).toBe('31')
    // Seven item slots at 24 px.
    const slots = cells[5].findAll('[data-slot]')
    expect(slots).toHaveLength(7)
    expect(slots[0].attributes('style')).toContain('width: 24px')
    // Damage and vision only from 48rem.
    for (const index of [2, 4]) expect(cells[index].classes()).toEqual(expect.arrayContaining(['hidden', 'md:table-cell']))

    const known = playerRows(wrapper)[1].findAll('td')[0]
    expect(known.find('.text-xs').text()).toBe('Milieu · niv. 18')
    expect(known.find('.truncate').classes()).toContain('max-w-36')
    // Ahri is in the catalog, with Flash; the second spell is not.
    expect(known.find('img[src$="/champion/Ahri.png"]').exists()).toBe(true)
    expect(known.find('img[src$="/spell/Flash.png"]').attributes('title')).toBe('Flash')
  })

  test.each([
    { case: 'name and tag in other letter case', summoner: { gameName: 'élodie', tagLine: 'EUW' }, highlighted: ['b1'] },
    { case: 'same name, other tag', summoner: { gameName: 'Élodie', tagLine: 'EUW2' }, highlighted: [] },
    { case: 'a puuid that matches but not the name', summoner: { gameName: 'Autre', tagLine: 'EUW', puuid: 'b1' }, highlighted: [] },
    { case: 'no summoner known', summoner: null, highlighted: [] },
  ])('the user’s row is highlighted by name and tag: $case', async ({ summoner, highlighted }) => {
    signIn(summoner)
    const wrapper = await shown()
    const rows = sections(wrapper).flatMap((section) => section.findAll('tbody tr'))
    const puuids = ['r1', 'r2', 'b1']
    expect(puuids.filter((_, index) => rows[index].classes().includes('bg-gold/10'))).toEqual(highlighted)
  })
})
