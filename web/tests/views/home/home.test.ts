// @vitest-environment happy-dom
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import { createMemoryHistory, createRouter } from 'vue-router'
import { match, participant } from '../../fixtures/matches'
import type { Match, Profile } from '../../../src/types/service'
import type { LcuStatus } from '../../../src/types/status'

// The web service, answered by each test.
const service = vi.hoisted(() => ({
  fetchProfile: vi.fn(),
  fetchMatches: vi.fn(),
}))
vi.mock('../../../src/lib/serviceClient', () => ({
  fetchProfile: service.fetchProfile,
  fetchMatches: service.fetchMatches,
  fetchBuilds: async () => null,
}))

interface Deferred<T> {
  promise: Promise<T>
  resolve(value: T): void
  reject(reason: unknown): void
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((done, fail) => {
    resolve = done
    reject = fail
  })
  return { promise, resolve, reject }
}

const summoner = { puuid: 'client-id', gameName: 'Élodie', tagLine: 'EUW', summonerLevel: 187, profileIconId: 29 }
const signedIn: LcuStatus = { connected: true, phase: 'Lobby', summoner, champSelect: null, error: null }

// The desktop shell's bridge: "lcu-status" events on demand, `lcu_status`
// answering the first status, `lcu_match_ids` the given ids.
let emitStatus: (status: LcuStatus) => void
let matchIds: () => Promise<string[]>

function installShell(first: LcuStatus) {
  let handler: ((value: unknown) => void) | undefined
  emitStatus = (status) => handler?.({ event: 'lcu-status', id: 1, payload: status })
  const shell = {
    transformCallback(fn: (value: unknown) => void) {
      handler = fn
      return 1
    },
    invoke(command: string) {
      if (command === 'shell:event|listen') return Promise.resolve(1)
      if (command === 'lcu_status') return Promise.resolve(first)
      if (command === 'lcu_match_ids') return matchIds()
      return Promise.reject('Client LoL non détecté')
    },
  }
  Object.assign(window, { __CORVANE_SHELL__: shell })
}

const mounted: VueWrapper[] = []
function track<T extends VueWrapper>(wrapper: T): T {
  mounted.push(wrapper)
  return wrapper
}

beforeEach(() => {
  vi.stubGlobal('__CDN_BASE_URL__', 'http://127.0.0.1:9')
  vi.stubGlobal('__SERVICE_BASE_URL__', 'http://127.0.0.1:9')
  // No CDN: the catalog stays empty and icons are placeholders.
  vi.stubGlobal('fetch', () => Promise.reject(new TypeError('Failed to fetch')))
  service.fetchProfile.mockReset()
  service.fetchMatches.mockReset()
  service.fetchProfile.mockResolvedValue({ ranked: [] })
  matchIds = async () => []
  // Stores live for the page's life: every test gets a fresh page.
  vi.resetModules()
})
afterEach(() => {
  for (const wrapper of mounted.splice(0)) wrapper.unmount()
  vi.unstubAllGlobals()
})

function testRouter() {
  return createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:rest(.*)*', component: { render: () => null } }],
  })
}

describe('RankedCard', { timeout: 30_000 }, () => {
  async function mountCard(props = { gameName: 'Élodie', tagLine: 'EUW' }) {
    const RankedCard = (await import('../../../src/components/RankedCard.vue')).default
    const wrapper = track(mount(RankedCard, { props }))
    await flushPromises()
    return wrapper
  }
  const button = (wrapper: VueWrapper) => wrapper.get('button')
  const entryTexts = (wrapper: VueWrapper) =>
    wrapper
      .findAll('[data-test="ranked-entry"]')
      .map((entry) => entry.findAll('p').map((line) => line.text().replace(/\s+/g, ' ')).join(' | '))

  test('one block per entry in the service order, with labels, division and win rate', async () => {
    const entry = (fields: object) => ({ queueType: 'RANKED_SOLO_5x5', tier: 'GOLD', rank: 'IV', leaguePoints: 0, wins: 0, losses: 0, ...fields })
    service.fetchProfile.mockResolvedValue({
      ranked: [
        entry({ tier: 'EMERALD', rank: 'II', leaguePoints: 45, wins: 30, losses: 20 }),
        entry({ queueType: 'RANKED_FLEX_SR', tier: 'MASTER', rank: 'I', leaguePoints: 120, wins: 99, losses: 101 }),
        entry({ queueType: 'CHERRY', tier: 'WOOD', rank: 'III', leaguePoints: 7, wins: 0, losses: 0 }),
        entry({ leaguePoints: 12, wins: 1, losses: 2 }),
      ],
    })
    const wrapper = await mountCard()
    expect(service.fetchProfile).toHaveBeenCalledWith('Élodie', 'EUW')
    expect(entryTexts(wrapper)).toEqual([
      'Solo/Duo | Émeraude II · 45 LP | 30 V · 20 D · 60 %',
      // 99 of 200 is 49.5 %, shown 50 and compared after rounding.
      'Flex | Maître · 120 LP | 99 V · 101 D · 50 %',
      'CHERRY | WOOD III · 7 LP | 0 V · 0 D · 0 %',
      'Solo/Duo | Or IV · 12 LP | 1 V · 2 D · 33 %',
    ])
    const colours = wrapper.findAll('[data-test="ranked-entry"] span').map((span) => span.classes()[0])
    expect(colours).toEqual(['text-emerald-300', 'text-emerald-300', 'text-red-300', 'text-red-300'])
    // Two per row once the card itself is 28rem wide.
    expect(wrapper.classes()).toContain('@container')
    expect(wrapper.get('.grid').classes()).toContain('@md:grid-cols-2')
  })

  test('an empty list says the player is not ranked yet', async () => {
    const wrapper = await mountCard()
    expect(wrapper.text()).toContain('Pas encore classé cette saison.')
  })

  test('a failure shows its message in red; "Actualiser" is busy meanwhile and a success replaces it', async () => {
    service.fetchProfile.mockRejectedValueOnce(new Error('Backend injoignable.'))
    const wrapper = await mountCard()
    expect(wrapper.get('[data-test="ranked-error"]').text()).toBe('Backend injoignable.')
    expect(wrapper.get('[data-test="ranked-error"]').classes()).toContain('text-red-300')
    expect(button(wrapper).text()).toBe('Actualiser')

    const answer = deferred<Profile>()
    service.fetchProfile.mockReturnValueOnce(answer.promise)
    await button(wrapper).trigger('click')
    expect(button(wrapper).text()).toBe('Chargement…')
    expect(button(wrapper).attributes('disabled')).toBeDefined()
    // The error is cleared when the new request starts.
    expect(wrapper.find('[data-test="ranked-error"]').exists()).toBe(false)

    answer.resolve({ ranked: [{ queueType: 'RANKED_SOLO_5x5', tier: 'IRON', rank: 'I', leaguePoints: 1, wins: 1, losses: 1 }] })
    await flushPromises()
    expect(button(wrapper).text()).toBe('Actualiser')
    expect(entryTexts(wrapper)).toEqual(['Solo/Duo | Fer I · 1 LP | 1 V · 1 D · 50 %'])
  })

  test('an identity change asks again, keeps the old standing meanwhile, and drops a late answer for the old name', async () => {
    const ranked = (lp: number) => ({ ranked: [{ queueType: 'RANKED_SOLO_5x5', tier: 'GOLD', rank: 'I', leaguePoints: lp, wins: 1, losses: 0 }] })
    service.fetchProfile.mockResolvedValueOnce(ranked(10))
    const wrapper = await mountCard()
    expect(entryTexts(wrapper)[0]).toContain('10 LP')

    // Same text: no new request.
    await wrapper.setProps({ gameName: 'Élodie', tagLine: 'EUW' })
    await flushPromises()
    expect(service.fetchProfile).toHaveBeenCalledTimes(1)

    const forOldCase = deferred<Profile>()
    const forNewName = deferred<Profile>()
    service.fetchProfile.mockReturnValueOnce(forOldCase.promise).mockReturnValueOnce(forNewName.promise)
    // Letter case counts.
    await wrapper.setProps({ gameName: 'élodie', tagLine: 'EUW' })
    await wrapper.setProps({ gameName: 'Zoé', tagLine: 'EUW' })
    expect(service.fetchProfile.mock.calls.slice(1)).toEqual([
      ['élodie', 'EUW'],
      ['Zoé', 'EUW'],
    ])
    expect(entryTexts(wrapper)[0]).toContain('10 LP')

    forNewName.resolve(ranked(30))
    await flushPromises()
    expect(entryTexts(wrapper)[0]).toContain('30 LP')
    forOldCase.resolve(ranked(20))
    await flushPromises()
    expect(entryTexts(wrapper)[0]).toContain('30 LP')
    expect(button(wrapper).text()).toBe('Actualiser')
  })
})

// BuildCard talks to the client and the service; here only its inputs and
// its lifetime matter.
const buildCardLog = { created: 0, props: [] as unknown[] }
const BuildCardStub = defineComponent({
  name: 'BuildCard',
  props: ['championId', 'assignedPosition', 'locked'],
  setup(props) {
    buildCardLog.created++
    return () => {
      buildCardLog.props.push({ ...props })
      return h('div', { 'data-test': 'build-card' })
    }
  },
})

// The first mount compiles the whole view tree: slow on a loaded machine.
describe('HomeView', { timeout: 30_000 }, () => {
  async function mountHome(first: LcuStatus = signedIn) {
    installShell(first)
    buildCardLog.created = 0
    buildCardLog.props = []
    const HomeView = (await import('../../../src/views/HomeView.vue')).default
    const { recapState } = await import('../../../src/lib/recapWatcher')
    const wrapper = track(
      mount(HomeView, { global: { plugins: [testRouter()], stubs: { BuildCard: BuildCardStub } } }),
    )
    await flushPromises()
    return { wrapper, recapState }
  }
  const right = (wrapper: VueWrapper) => wrapper.get('[data-test="right-column"]')
  const text = (wrapper: { text(): string }) => wrapper.text().replace(/\s+/g, ' ')

  // Newest first; the second newest lacks the player.
  function history(): Match[] {
    const mine = (id: string, win: boolean) =>
      match({ matchId: id, participants: [participant({ puuid: 'svc-me', gameName: 'élodie', tagLine: 'euw', win })] })
    return [
      mine('EUW1_6', true),
      match({ matchId: 'EUW1_5', participants: [participant({ puuid: 'other', gameName: 'Zoé' })] }),
      mine('EUW1_4', false),
      mine('EUW1_3', true),
      mine('EUW1_2', true),
      mine('EUW1_1', false),
    ]
  }

  test('signed in outside champion select: player, standing, recent form and the five newest games', async () => {
    const matches = history()
    matchIds = async () => matches.map((game) => game.matchId)
    service.fetchMatches.mockResolvedValue(matches)
    const { wrapper } = await mountHome()

    const left = wrapper.get('[data-test="left-column"]')
    expect(wrapper.classes()).toEqual(expect.arrayContaining(['grid', 'items-start', 'lg:grid-cols-[340px_minmax(0,1fr)]']))
    expect(left.get('[data-test="game-name"]').text()).toBe('Élodie')
    expect(left.get('[data-test="game-name"]').attributes('title')).toBe('Élodie #EUW')
    expect(left.get('[data-test="tag-level"]').text()).toBe('#EUW · niveau 187')
    expect(left.get('[data-test="phase"]').text()).toBe('Dans un lobby')
    expect(text(left)).toContain('Pas encore classé cette saison.')

    const column = right(wrapper)
    expect(text(column)).toContain('Forme récente')
    // Five Rift games with the player: all six minus the one without them.
    expect(text(column)).toContain('5 parties en Faille, hors remakes')
    expect(text(column)).toContain('Dernières parties')
    expect(column.get('a[href="/profil"]').text()).toBe("Tout l'historique →")
    // The five newest hold one without the player: four rows, none of them the sixth game.
    const rows = column.findAll('a[href^="/partie/"]').map((row) => row.attributes('href'))
    expect(rows).toEqual(['/partie/EUW1_6', '/partie/EUW1_4', '/partie/EUW1_3', '/partie/EUW1_2'])
    expect(column.text()).not.toContain('Récap de la partie')
  })

  test.each([
    { name: 'the history is loading', ids: () => new Promise<string[]>(() => {}), shows: 'Chargement de tes dernières parties…' },
    { name: 'there are no games', ids: async () => [], shows: 'Aucune partie récente.' },
  ])('while $name', async ({ ids, shows }) => {
    matchIds = ids
    const { wrapper } = await mountHome()
    expect(text(right(wrapper))).toContain(shows)
    expect(text(right(wrapper))).not.toContain('Forme récente')
  })

  test('a failed history load shows only its message in red', async () => {
    matchIds = () => Promise.reject('Client LoL non détecté')
    const { wrapper } = await mountHome()
    const error = right(wrapper).get('[data-test="history-error"]')
    expect(error.text()).toBe('Client LoL non détecté')
    expect(error.classes()).toContain('text-red-300')
    expect(text(right(wrapper))).toBe('Client LoL non détecté')
  })

  test('champion select replaces recap and recent games; they come back after it', async () => {
    const { wrapper, recapState } = await mountHome()
    recapState.state = 'waiting'
    await nextTick()
    expect(text(right(wrapper))).toContain('Récap en préparation')

    const champSelect = { championId: null, locked: false, assignedPosition: 'middle', myTeam: [], theirTeam: [], bans: [] }
    emitStatus({ ...signedIn, phase: 'ChampSelect', champSelect })
    await flushPromises()
    const column = text(right(wrapper))
    expect(column).toContain('Aucun champion choisi')
    expect(column).not.toContain('Récap')
    expect(column).not.toContain('Dernières parties')
    expect(wrapper.find('[data-test="build-card"]').exists()).toBe(false)

    emitStatus({ ...signedIn, phase: 'ChampSelect', champSelect: { ...champSelect, championId: 103 } })
    await flushPromises()
    emitStatus({ ...signedIn, phase: 'ChampSelect', champSelect: { ...champSelect, championId: 64, locked: true } })
    await flushPromises()
    // One card, following the champion.
    expect(buildCardLog.created).toBe(1)
    expect(buildCardLog.props.at(-1)).toEqual({ championId: 64, assignedPosition: 'middle', locked: true })

    emitStatus(signedIn)
    await flushPromises()
    expect(wrapper.find('[data-test="build-card"]').exists()).toBe(false)
    const after = right(wrapper).text()
    expect(after).toContain('Récap en préparation')
    expect(after.indexOf('Récap de la partie')).toBeLessThan(after.indexOf('Aucune partie récente.'))
  })

  test('the ranked card stays the same card across identity changes and asks for the new one', async () => {
    const { wrapper } = await mountHome()
    const RankedCard = (await import('../../../src/components/RankedCard.vue')).default
    const uid = wrapper.getComponent(RankedCard).vm.$.uid
    emitStatus({ ...signedIn, summoner: { ...summoner, gameName: 'Zoé', tagLine: 'FR1' } })
    await flushPromises()
    expect(wrapper.getComponent(RankedCard).vm.$.uid).toBe(uid)
    expect(service.fetchProfile.mock.calls).toEqual([
      ['Élodie', 'EUW'],
      ['Zoé', 'FR1'],
    ])
    expect(wrapper.get('[data-test="game-name"]').text()).toBe('Zoé')
  })
})
