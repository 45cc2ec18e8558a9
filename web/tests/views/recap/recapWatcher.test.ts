import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { match, participant } from '../../fixtures/matches'
import type { Match } from '../../../src/types/service'
import { deferred, installFakes, settle, summoner, type RecapFakes } from './fakeShell'

const T0 = Date.UTC(2025, 4, 10, 20, 0, 0)
const windowMs = 15 * 60_000
const unavailable = "La partie n'est pas encore disponible chez Riot. Regarde ton profil un peu plus tard."

let fakes: RecapFakes
let recap: typeof import('../../../src/lib/recapWatcher')
let history: typeof import('../../../src/lib/historyStore')

/** A game of the player (known to the service as "svc-me") created at `createdAt`. */
function game(id: string, createdAt: number): Match {
  return match({
    matchId: id,
    gameCreation: createdAt,
    participants: [participant({ puuid: 'svc-me', gameName: 'élodie', tagLine: 'euw' })],
  })
}

async function advance(ms: number) {
  await vi.advanceTimersByTimeAsync(ms)
  await settle()
}

async function start(initialPhase: string | null = null) {
  fakes = installFakes(initialPhase)
  // The watcher, the status store and the history live for the page's life:
  // a fresh copy of each for every test.
  vi.resetModules()
  recap = await import('../../../src/lib/recapWatcher')
  history = await import('../../../src/lib/historyStore')
  recap.useRecap()
  await settle()
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
  vi.setSystemTime(T0)
})
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('phase watcher', () => {
  // Each step is a phase; a trailing "?" means no summoner is known with it.
  // `waits` lists the steps (by index) at which a new wait starts.
  test.each([
    { name: 'a game with a reconnection', steps: ['InProgress', 'Reconnect', 'InProgress', 'EndOfGame'], waits: [3] },
    {
      name: 'only the first phase after the game',
      steps: ['ChampSelect', 'GameStart', 'InProgress', 'WaitingForStats', 'PreEndOfGame', 'EndOfGame', 'Lobby'],
      waits: [3],
    },
    { name: 'no game', steps: ['Lobby', 'ChampSelect', 'Lobby', 'None'], waits: [] },
    { name: 'client lost during the game', steps: ['InProgress', null, 'EndOfGame'], waits: [2] },
    { name: 'empty phase during the game', steps: ['InProgress', '', 'EndOfGame'], waits: [2] },
    { name: 'end of game without a summoner', steps: ['InProgress', 'EndOfGame?', 'Lobby'], waits: [2] },
    { name: 'two games', steps: ['InProgress', 'EndOfGame', 'Lobby', 'GameStart', 'Lobby'], waits: [1, 4] },
  ])('$name', async ({ steps, waits }) => {
    await start()
    const started: number[] = []
    for (const [index, step] of steps.entries()) {
      const known = !(step?.endsWith('?') ?? false)
      fakes.phase(step === null ? null : step.replace('?', ''), known)
      if (recap.recapState.state === 'waiting') {
        started.push(index)
        recap.dismiss()
      }
    }
    expect(started).toEqual(waits)
  })

  test('the wait counts from the first moment the game was seen', async () => {
    await start()
    fakes.phase('InProgress')
    await advance(60_000)
    fakes.phase('Reconnect')
    await advance(60_000)
    fakes.phase('InProgress')
    await advance(25 * 60_000)
    fakes.phase('EndOfGame')
    // Created exactly 15 minutes before the first "InProgress": still this game.
    fakes.matches = [game('EUW1_new', T0 - windowMs)]
    await advance(20_000)
    expect(fakes.loads()).toBe(1)
    expect(recap.recapState).toMatchObject({ state: 'ready', puuid: 'svc-me' })
    expect(recap.recapState.match?.matchId).toBe('EUW1_new')
  })

  test('a client already in game when the page starts: the start is when the page saw it', async () => {
    await start('InProgress')
    await advance(30 * 60_000)
    fakes.phase('EndOfGame')
    fakes.matches = [game('EUW1_new', T0 - windowMs)]
    await advance(20_000)
    expect(recap.recapState.state).toBe('ready')
  })

  test('the history is asked for with the summoner of the status', async () => {
    await start()
    fakes.phase('InProgress')
    fakes.phase('EndOfGame')
    fakes.matches = [game('EUW1_new', T0)]
    await advance(20_000)
    const entry = history.historyEntry(history.historyKey(summoner.gameName, summoner.tagLine))
    expect(entry.data?.matches.map((m) => m.matchId)).toEqual(['EUW1_new'])
  })
})

describe('waiting for the record', () => {
  test('polls at 20 s and then every 30 s until the new game shows up', async () => {
    await start()
    const old = game('EUW1_old', T0 - windowMs - 1)
    const fresh = game('EUW1_new', T0 + 60_000)
    fakes.matches = [old]
    void recap.waitForRecap(summoner.gameName, summoner.tagLine, T0)
    expect(recap.recapState).toMatchObject({ state: 'waiting', match: null, matches: [], error: null })

    await advance(19_999)
    expect(fakes.loads()).toBe(0)
    await advance(1)
    expect(fakes.loads()).toBe(1)
    await advance(30_000)
    expect(fakes.loads()).toBe(2)
    expect(recap.recapState.state).toBe('waiting')

    fakes.matches = [fresh, old]
    await advance(30_000)
    expect(fakes.loads()).toBe(3)
    expect(recap.recapState).toMatchObject({ state: 'ready', puuid: 'svc-me', error: null })
    expect(recap.recapState.match?.matchId).toBe('EUW1_new')
    expect(recap.recapState.matches.map((m) => m.matchId)).toEqual(['EUW1_new', 'EUW1_old'])

    await advance(10 * 60_000)
    expect(fakes.loads()).toBe(3)
  })

  test('twelve attempts without the game end in the error text; the wait resolves', async () => {
    await start()
    recap.recapState.puuid = 'earlier'
    fakes.matches = [game('EUW1_old', T0 - windowMs - 1)]
    let ended = false
    void recap.waitForRecap(summoner.gameName, summoner.tagLine, T0).then(() => (ended = true))

    await advance(20_000 + 10 * 30_000)
    expect(fakes.loads()).toBe(11)
    await advance(29_999)
    expect(recap.recapState.state).toBe('waiting')
    await advance(1)
    expect(fakes.loads()).toBe(12)
    expect(ended).toBe(true)
    expect(recap.recapState).toMatchObject({ state: 'error', error: unavailable, match: null, matches: [] })
    expect(recap.recapState.puuid).toBe('earlier')

    await advance(10 * 60_000)
    expect(fakes.loads()).toBe(12)
  })

  test.each([
    { name: 'a history loaded before holds the game', before: [game('EUW1_new', T0)], state: 'ready' },
    { name: 'nothing loaded before', before: [], state: 'waiting' },
  ])('a failed load counts as an attempt unless $name', async ({ before, state }) => {
    await start()
    fakes.matches = before
    await history.loadHistory(summoner.gameName, summoner.tagLine)
    fakes.matchIds = () => Promise.reject('Client LoL non détecté')
    void recap.waitForRecap(summoner.gameName, summoner.tagLine, T0)
    await advance(20_000)
    expect(fakes.loads()).toBe(2)
    expect(recap.recapState.state).toBe(state)
    const entry = history.historyEntry(history.historyKey(summoner.gameName, summoner.tagLine))
    expect(entry.error).toBe('Client LoL non détecté')
  })

  test('a dismissal during the sleep stops the wait before its load', async () => {
    await start()
    fakes.matches = [game('EUW1_new', T0)]
    void recap.waitForRecap(summoner.gameName, summoner.tagLine, T0)
    await advance(10_000)
    recap.dismiss()
    expect(recap.recapState.state).toBe('idle')
    await advance(10 * 60_000)
    expect(fakes.loads()).toBe(0)
    expect(recap.recapState).toMatchObject({ state: 'idle', match: null, error: null })
  })

  test('a dismissal during the load drops its answer', async () => {
    await start()
    fakes.matches = [game('EUW1_new', T0)]
    const pending = deferred<string[]>()
    fakes.matchIds = () => pending.promise
    void recap.waitForRecap(summoner.gameName, summoner.tagLine, T0)
    await advance(20_000)
    expect(fakes.loads()).toBe(1)
    recap.dismiss()
    pending.resolve(['EUW1_new'])
    await settle()
    await advance(10 * 60_000)
    expect(recap.recapState).toMatchObject({ state: 'idle', match: null, matches: [] })
    expect(fakes.loads()).toBe(1)
  })

  test('a second game ending while the first wait runs: only the second wait changes the state', async () => {
    await start()
    const first = game('EUW1_first', T0)
    fakes.matches = [first]
    const pending = deferred<string[]>()
    fakes.matchIds = () => pending.promise
    void recap.waitForRecap(summoner.gameName, summoner.tagLine, T0)
    await advance(20_000)

    // The first wait's load is under way when the second game's wait starts.
    const secondStart = Date.now()
    fakes.matchIds = async () => fakes.matches.map((m) => m.matchId)
    void recap.waitForRecap(summoner.gameName, summoner.tagLine, secondStart + 30 * 60_000)
    pending.resolve(['EUW1_first'])
    await settle()
    expect(recap.recapState).toMatchObject({ state: 'waiting', match: null })

    const second = game('EUW1_second', secondStart + 30 * 60_000)
    fakes.matches = [second, first]
    await advance(20_000)
    expect(recap.recapState.match?.matchId).toBe('EUW1_second')
    // The first wait made no attempt after its dropped answer.
    await advance(10 * 60_000)
    expect(fakes.loads()).toBe(2)
    expect(recap.recapState.state).toBe('ready')
  })
})
