// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils'
import { beforeEach, describe, expect, test, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import ChampionTable from '../../../src/components/ChampionTable.vue'
import MatchRow from '../../../src/components/MatchRow.vue'
import ProfileView from '../../../src/views/ProfileView.vue'
import { historyCache } from '../../../src/lib/historyStore'
import { fetchMatches, fetchProfile } from '../../../src/lib/serviceClient'
import type { ChampionStats } from '../../../src/lib/matchStats'
import type { Match } from '../../../src/types/service'
import { match, participant } from '../../fixtures/matches'
import { deferred, signIn, type Deferred } from './fakes'

vi.mock('../../../src/lib/staticCatalog', async () => (await import('./fakes')).catalogModule)
vi.mock('../../../src/stores/status', async () => (await import('./fakes')).statusModule)
vi.mock('../../../src/lib/serviceClient', () => ({ fetchMatches: vi.fn(), fetchProfile: vi.fn() }))

// The shell's bridge: every `lcu_match_ids` waits for the test.
let idRequests: Deferred<string[]>[]
// What the web service knows.
let served: Match[]

beforeEach(() => {
  historyCache.clear()
  idRequests = []
  served = []
  window.__CORVANE_SHELL__ = {
    invoke(command: string) {
      if (command !== 'lcu_match_ids') return Promise.reject(`commande inconnue : ${command}`)
      const answer = deferred<string[]>()
      idRequests.push(answer)
      return answer.promise
    },
    transformCallback: () => 0,
  }
  vi.mocked(fetchMatches).mockReset()
  vi.mocked(fetchMatches).mockImplementation(async (ids: string[]) =>
    ids.flatMap((id) => served.filter((game) => game.matchId === id)),
  )
  vi.mocked(fetchProfile).mockReset()
  vi.mocked(fetchProfile).mockResolvedValue({ ranked: [] })
  signIn({ gameName: 'Élodie', tagLine: 'EUW' })
})

function mountProfile() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:any(.*)', component: { render: () => null } }],
  })
  return mount(ProfileView, { global: { plugins: [router] } })
}

async function answerIds(index: number, outcome: string[] | string) {
  if (typeof outcome === 'string') idRequests[index].reject(outcome)
  else idRequests[index].resolve(outcome)
  await flushPromises()
}

const me = (fields = {}) => participant({ puuid: 'svc-me', gameName: 'élodie', tagLine: 'euw', ...fields })
const someoneElse = participant({ puuid: 'other', gameName: 'Autre', tagLine: 'EUW' })

// 21 games, newest first: three on another map, one remake, one without the user.
const history: Match[] = Array.from({ length: 21 }, (_, index) => {
  const championId = index % 3 === 0 ? 86 : 103
  return match({
    matchId: `EUW1_${100 - index}`,
    mapId: [2, 6, 9].includes(index) ? 12 : 11,
    remake: index === 13,
    participants:
      index === 20
        ? [someoneElse]
        : [someoneElse, me({ championId, championName: championId === 86 ? 'Garen' : 'Ahri', win: index % 2 === 0 })],
  })
})

test('shows nothing without a summoner, and loads nothing', async () => {
  signIn(null)
  const wrapper = mountProfile()
  await flushPromises()
  expect(wrapper.html()).toBe('<!--v-if-->')
  expect(idRequests).toHaveLength(0)
  expect(fetchProfile).not.toHaveBeenCalled()
})

test('the ranked card first, then the loading text until the history arrives', async () => {
  const wrapper = mountProfile()
  await flushPromises()
  expect(fetchProfile).toHaveBeenCalledWith('Élodie', 'EUW')
  expect(wrapper.find('section').text()).toContain('Classé')
  expect(wrapper.text()).toContain('Chargement des 20 dernières parties…')
  expect(wrapper.text()).not.toContain('Historique')
  expect(idRequests).toHaveLength(1)
})

test('statistics count only Rift games without remakes; the list shows every game the user played', async () => {
  served = history
  const wrapper = mountProfile()
  await answerIds(
    0,
    history.map((game) => game.matchId),
  )
  expect(wrapper.text()).not.toContain('Chargement des 20 dernières parties…')
  expect(wrapper.text()).toContain('16 parties en Faille, hors remakes')

  const table = wrapper.findComponent(ChampionTable)
  const champions = table.props('champions') as ChampionStats[]
  expect(champions.reduce((sum, row) => sum + row.games, 0)).toBe(16)
  expect(table.findAll('tbody tr')).toHaveLength(champions.length)

  const rows = wrapper.findAllComponents(MatchRow)
  expect(rows.map((row) => (row.props('match') as Match).matchId)).toEqual(
    history.slice(0, 20).map((game) => game.matchId),
  )
  expect(rows.every((row) => (row.props('me') as { puuid: string }).puuid === 'svc-me')).toBe(true)
  expect(wrapper.text()).not.toContain('Aucune partie récente.')
})

test('a history without a game of the user: no summary, no table, "Aucune partie récente."', async () => {
  served = [history[20]]
  const wrapper = mountProfile()
  await answerIds(0, [history[20].matchId])
  expect(wrapper.text()).toContain('Historique')
  expect(wrapper.text()).toContain('Aucune partie récente.')
  expect(wrapper.text()).not.toContain('Forme récente')
  expect(wrapper.findComponent(ChampionTable).exists()).toBe(false)
  expect(wrapper.findAllComponents(MatchRow)).toHaveLength(0)
})

describe('reload and failures', () => {
  const reloadButton = (wrapper: ReturnType<typeof mountProfile>) =>
    wrapper.findAll('button').find((button) => ['Actualiser', 'Chargement…'].includes(button.text()) && !button.element.closest('.\\@container'))!

  test('"Actualiser" reloads; a failure shows its message above the earlier data, which stays', async () => {
    served = history.slice(0, 3)
    const wrapper = mountProfile()
    await answerIds(0, ['EUW1_100', 'EUW1_99', 'EUW1_98'])
    const button = reloadButton(wrapper)
    expect(button.text()).toBe('Actualiser')

    await button.trigger('click')
    expect(idRequests).toHaveLength(2)
    expect(reloadButton(wrapper).text()).toBe('Chargement…')
    expect(reloadButton(wrapper).attributes('disabled')).toBeDefined()

    await answerIds(1, 'Client LoL non détecté')
    const box = wrapper.find('[data-test="history-error"]')
    expect(box.text()).toBe('Client LoL non détecté')
    expect(box.classes()).toContain('text-red-300')
    // The box stands above the earlier summary, table and list.
    const html = wrapper.html()
    const order = ['history-error', 'Forme récente', 'Par champion', 'Historique'].map((text) => html.indexOf(text))
    expect(order.every((position) => position >= 0)).toBe(true)
    expect([...order].sort((a, b) => a - b)).toEqual(order)
    expect(wrapper.findAllComponents(MatchRow)).toHaveLength(3)
    expect(reloadButton(wrapper).text()).toBe('Actualiser')
    expect(reloadButton(wrapper).attributes('disabled')).toBeUndefined()

    // A later success clears the box.
    await reloadButton(wrapper).trigger('click')
    await answerIds(2, ['EUW1_100'])
    expect(wrapper.find('[data-test="history-error"]').exists()).toBe(false)
    expect(wrapper.findAllComponents(MatchRow)).toHaveLength(1)
  })

  test('a failure of the first load shows the box alone, without the loading text', async () => {
    const wrapper = mountProfile()
    await answerIds(0, 'Client LoL non détecté')
    expect(wrapper.find('[data-test="history-error"]').text()).toBe('Client LoL non détecté')
    expect(wrapper.text()).not.toContain('Chargement des 20 dernières parties…')
    expect(wrapper.text()).not.toContain('Historique')
  })
})

describe('ChampionTable', () => {
  const stats = (fields: Partial<ChampionStats>): ChampionStats => ({
    championId: 103,
    championName: 'Ahri',
    games: 4,
    wins: 2,
    kda: 3.456,
    csPerMin: 7.25,
    ...fields,
  })

  test('one row per champion in the given order, catalog name or the record name', () => {
    const wrapper = mount(ChampionTable, {
      props: {
        champions: [
          stats({ championId: 103, games: 4, wins: 2, kda: 3.456, csPerMin: 7.25 }),
          stats({ championId: 86, championName: 'Garen', games: 3, wins: 1, kda: 2, csPerMin: 6 }),
        ],
      },
    })
    expect(wrapper.find('h2').text()).toBe('Par champion')
    expect(wrapper.findAll('th').map((th) => th.text())).toEqual(['Champion', 'Parties', 'Victoires', 'KDA', 'CS/min'])
    const rows = wrapper.findAll('tbody tr')
    expect(rows.map((row) => row.findAll('td').map((cell) => cell.text()))).toEqual([
      ['Ahri (catalogue)', '4', '50 %', '3,46', '7,3'],
      ['Garen', '3', '33 %', '2,00', '6,0'],
    ])
    // At one half exactly the rate is emerald; below, red.
    expect(rows[0].findAll('td')[2].classes()).toContain('text-emerald-300')
    expect(rows[1].findAll('td')[2].classes()).toContain('text-red-300')
    expect(rows[0].find('img').classes()).toContain('size-7')
    expect(rows[1].find('span.size-7').attributes('title')).toBe('Garen')
  })
})
