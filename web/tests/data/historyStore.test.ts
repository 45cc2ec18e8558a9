import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest'
import { nextTick, ref } from 'vue'
import { startFakeService, type FakeService } from '../fakes/fakeService'
import { match, participant } from '../fixtures/matches'

// The shell's bridge as the page sees it; `lcu_match_ids` answers from `matchIds`.
interface FakeShell {
  calls: string[]
  matchIds: () => Promise<unknown>
  invoke(command: string): Promise<unknown>
  transformCallback(): number
}

let service: FakeService
let shell: FakeShell
let store: typeof import('../../src/lib/historyStore')
let defaultReply: FakeService['reply']

beforeAll(async () => {
  service = await startFakeService()
  defaultReply = service.reply
  vi.stubGlobal('__SERVICE_BASE_URL__', service.url)
})
afterAll(async () => {
  await service.close()
})
beforeEach(async () => {
  shell = {
    calls: [],
    matchIds: async () => [],
    invoke(command) {
      shell.calls.push(command)
      return command === 'lcu_match_ids' ? shell.matchIds() : Promise.reject(`commande inconnue : ${command}`)
    },
    transformCallback: () => 0,
  }
  vi.stubGlobal('window', { __CORVANE_SHELL__: shell })
  service.requests.length = 0
  service.matches = []
  service.reply = defaultReply
  // A fresh cache for every test: it lives for the page's life.
  vi.resetModules()
  store = await import('../../src/lib/historyStore')
})

const recent = match({
  matchId: 'EUW1_2',
  participants: [
    participant({ puuid: 'ally', gameName: 'Élodie', tagLine: 'FR1' }),
    participant({ puuid: 'svc-me', gameName: 'ÉLODIE', tagLine: 'euw' }),
  ],
})
const older = match({ matchId: 'EUW1_1', participants: [participant({ puuid: 'svc-me', gameName: 'élodie', tagLine: 'EUW' })] })

test('historyKey lower-cases name and tag without locale rules', () => {
  expect(store.historyKey('ÉLODIE', 'EUW')).toBe('élodie#euw')
  // Turkish dotted capital I: the default mapping, not the Turkish one.
  expect(store.historyKey('İpek', 'TR1')).toBe('i̇pek#tr1')
  expect(store.historyKey('Ahri', 'EUW')).toBe(store.historyKey('aHRI', 'euw'))
})

describe('loadHistory', () => {
  test('no match ids: empty history, no web-service call', async () => {
    const data = await store.loadHistory('Élodie', 'EUW')
    expect(data).toEqual({ puuid: '', matches: [] })
    expect(service.requests).toHaveLength(0)
    expect(store.historyEntry('élodie#euw')).toMatchObject({ loading: false, error: null })
  })

  test('finds the player by name and tag regardless of letter case, in match order', async () => {
    service.matches = [older, recent]
    shell.matchIds = async () => ['EUW1_2', 'EUW1_1']
    const data = await store.loadHistory('Élodie', 'EUW')
    expect(shell.calls).toEqual(['lcu_match_ids'])
    expect(data?.puuid).toBe('svc-me')
    expect(data?.matches.map((game) => game.matchId)).toEqual(['EUW1_2', 'EUW1_1'])
  })

  test('a player in none of the matches gets the empty puuid', async () => {
    service.matches = [older]
    shell.matchIds = async () => ['EUW1_1']
    await expect(store.loadHistory('Quelqu’un', 'EUW')).resolves.toEqual({ puuid: '', matches: [older] })
  })

  test.each([
    ['a rejected command', () => Promise.reject('Client LoL non détecté'), 'Client LoL non détecté'],
    ['a service error', () => Promise.resolve(['EUW1_1']), 'Service en panne'],
  ])('a failed reload keeps the earlier matches beside the error: %s', async (_name, failingIds, message) => {
    service.matches = [older]
    shell.matchIds = async () => ['EUW1_1']
    const first = await store.loadHistory('Élodie', 'EUW')

    shell.matchIds = failingIds
    service.reply = () => ({ status: 503, json: { error: 'Service en panne' } })
    const entry = store.historyEntry(store.historyKey('Élodie', 'EUW'))
    const reload = store.loadHistory('ÉLODIE', 'euw')
    expect(entry).toMatchObject({ loading: true, error: null, data: first })
    await expect(reload).resolves.toEqual(first)
    expect(entry).toMatchObject({ loading: false, error: message })
    expect(entry.data?.matches).toEqual([older])
  })

  // A recap attempt and "Actualiser", say: the first fails, the second succeeds.
  test.each([
    { finishing: 'the failure first, then the success', order: ['failure', 'success'], error: null },
    { finishing: 'the success first, then the failure', order: ['success', 'failure'], error: 'Client LoL non détecté' },
  ])('overlapping loads, $finishing: the last to finish decides data and error', async ({ order, error }) => {
    service.matches = [older]
    const answers: { resolve(ids: string[]): void; reject(reason: unknown): void }[] = []
    shell.matchIds = () => new Promise((resolve, reject) => answers.push({ resolve, reject }))
    const failing = store.loadHistory('Élodie', 'EUW')
    const succeeding = store.loadHistory('ÉLODIE', 'euw')
    expect(answers).toHaveLength(2)
    for (const outcome of order) {
      if (outcome === 'failure') {
        answers[0].reject('Client LoL non détecté')
        await failing
      } else {
        answers[1].resolve(['EUW1_1'])
        await succeeding
      }
    }
    const entry = store.historyEntry('élodie#euw')
    expect(entry).toMatchObject({ loading: false, error, data: { puuid: 'svc-me', matches: [older] } })
  })

  test('a match without participants fails the load without data', async () => {
    service.reply = () => ({ json: [{ matchId: 'EUW1_5' }] })
    shell.matchIds = async () => ['EUW1_5']
    await expect(store.loadHistory('Élodie', 'EUW')).resolves.toBeNull()
    const entry = store.historyEntry('élodie#euw')
    expect(entry.data).toBeNull()
    expect(entry.error).toEqual(expect.any(String))
    expect(entry.error).not.toBe('')
  })
})

describe('useMatchHistory', () => {
  const summoner = (gameName: string, tagLine: string) => ({
    puuid: 'client-id',
    gameName,
    tagLine,
    summonerLevel: 100,
    profileIconId: 29,
  })

  test('loads once per player; another letter case neither switches nor reloads', async () => {
    service.matches = [older]
    shell.matchIds = async () => ['EUW1_1']
    const current = ref<ReturnType<typeof summoner> | null>(null)
    const history = store.useMatchHistory(current)
    expect(history.current.value).toBeNull()
    expect(history.reload()).toBeUndefined()

    current.value = summoner('Élodie', 'EUW')
    await nextTick()
    const entry = history.current.value
    expect(entry).toBe(store.historyEntry('élodie#euw'))
    await vi.waitFor(() => expect(entry?.data?.puuid).toBe('svc-me'))
    expect(shell.calls).toEqual(['lcu_match_ids'])

    current.value = summoner('ÉLODIE', 'euw')
    await nextTick()
    expect(history.current.value).toBe(entry)
    expect(shell.calls).toHaveLength(1)

    // A second view of the same player reuses the loaded entry.
    const other = store.useMatchHistory(ref(summoner('élodie', 'Euw')))
    expect(other.current.value).toBe(entry)
    expect(shell.calls).toHaveLength(1)

    await history.reload()
    expect(shell.calls).toHaveLength(2)

    current.value = null
    await nextTick()
    expect(history.current.value).toBeNull()
  })

  test('a new player gets their own entry and load; the earlier one stays', async () => {
    shell.matchIds = async () => []
    const current = ref(summoner('Élodie', 'EUW'))
    const history = store.useMatchHistory(current)
    await vi.waitFor(() => expect(history.current.value?.data).not.toBeNull())
    const first = history.current.value

    current.value = summoner('Bastien', 'EUW')
    await nextTick()
    expect(history.current.value).not.toBe(first)
    await vi.waitFor(() => expect(shell.calls).toHaveLength(2))
    expect(store.historyCache.get('élodie#euw')).toBe(first)
  })

  test('a player whose first load failed is loaded again on the next key change', async () => {
    shell.matchIds = () => Promise.reject('Client LoL non détecté')
    const current = ref<ReturnType<typeof summoner> | null>(summoner('Élodie', 'EUW'))
    const history = store.useMatchHistory(current)
    await vi.waitFor(() => expect(history.current.value?.error).toBe('Client LoL non détecté'))

    current.value = null
    await nextTick()
    shell.matchIds = async () => []
    current.value = summoner('Élodie', 'EUW')
    await nextTick()
    await vi.waitFor(() => expect(history.current.value?.data).toEqual({ puuid: '', matches: [] }))
    expect(shell.calls).toHaveLength(2)
  })
})
