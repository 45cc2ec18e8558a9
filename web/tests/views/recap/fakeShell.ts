// A stand-in for the shell's bridge and the web service for the recap tests:
// "lcu-status" events are pushed by the test, `lcu_match_ids` answers with the
// ids of `matches` (or through `matchIds`), and `fetch` serves `matches`.
import { vi } from 'vitest'
import type { Match } from '../../../src/types/service'
import type { LcuStatus, Summoner } from '../../../src/types/status'

export const summoner: Summoner = {
  puuid: 'lcu-puuid',
  gameName: 'Élodie',
  tagLine: 'EUW',
  summonerLevel: 120,
  profileIconId: 1,
}

export interface RecapFakes {
  /** Every command invoked, in order. */
  commands: string[]
  /** The matches the web service knows, newest first. */
  matches: Match[]
  /** Answer of `lcu_match_ids`; by default the ids of `matches`. */
  matchIds: () => Promise<string[]>
  /** How many times the history was asked for. */
  loads(): number
  /** Pushes a status event with this phase (and the summoner unless `known` is false). */
  phase(phase: string | null, known?: boolean): void
}

export function installFakes(initialPhase: string | null = null): RecapFakes {
  let listener: ((value: unknown) => void) | null = null
  const status = (phase: string | null, known = true): LcuStatus => ({
    connected: phase !== null,
    phase,
    summoner: phase !== null && known ? summoner : null,
    champSelect: null,
    error: null,
  })
  const fakes: RecapFakes = {
    commands: [],
    matches: [],
    matchIds: async () => fakes.matches.map((game) => game.matchId),
    loads: () => fakes.commands.filter((command) => command === 'lcu_match_ids').length,
    phase(phase, known = true) {
      listener?.({ event: 'lcu-status', id: 1, payload: status(phase, known) })
    },
  }
  const shell = {
    transformCallback(fn: (value: unknown) => void) {
      listener = fn
      return 1
    },
    invoke(command: string): Promise<unknown> {
      fakes.commands.push(command)
      if (command === 'shell:event|listen') return Promise.resolve(1)
      if (command === 'lcu_status') return Promise.resolve(status(initialPhase))
      if (command === 'lcu_match_ids') return fakes.matchIds()
      return Promise.reject(`commande inconnue : ${command}`)
    },
  }
  vi.stubGlobal('window', { __CORVANE_SHELL__: shell })
  // The web service's POST /matches, answering in the order of the ids.
  vi.stubGlobal(
    'fetch',
    vi.fn(async (_url: string, init?: RequestInit) => {
      const ids = (JSON.parse(String(init?.body ?? '{"ids":[]}')) as { ids: string[] }).ids
      const found = ids.flatMap((id) => fakes.matches.filter((game) => game.matchId === id))
      return { ok: true, status: 200, json: async () => found }
    }),
  )
  return fakes
}

/** Lets every pending promise chain run (setImmediate is left real). */
export function settle(): Promise<void> {
  return new Promise((done) => setImmediate(done))
}

export function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok
    reject = fail
  })
  return { promise, resolve, reject }
}
