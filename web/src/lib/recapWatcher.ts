// The post-game recap: notices the end of a game in the client's gameflow
// phase, then polls the player's history until the game's record shows up.
import { effectScope, shallowReactive, watch } from 'vue'
import { useStatus } from '../stores/status'
import type { Match } from '../types/service'
import { loadHistory, type MatchHistory } from './historyStore'

export type RecapStateName = 'idle' | 'waiting' | 'ready' | 'error'

export interface RecapState {
  state: RecapStateName
  /** The recap game, set in "ready". */
  match: Match | null
  /** The whole history list in which the recap game was found (itself included); set in "ready". */
  matches: Match[]
  /** The player's id in the web service's data, from the last history found; kept by every other change. */
  puuid: string | null
  error: string | null
}

/** Gameflow phases that mean a game is under way. */
export const inGamePhases: readonly string[] = ['GameStart', 'InProgress', 'Reconnect']
export const recapFirstWaitMs = 20_000
export const recapRetryMs = 30_000
export const recapAttempts = 12
/** How long before the remembered start a game may have been created and still count. */
export const recapWindowMs = 15 * 60_000

export const recapUnavailableText =
  "La partie n'est pas encore disponible chez Riot. Regarde ton profil un peu plus tard."

// Match records are never changed in place, so the record is reactive only at
// its top level.
export const recapState: RecapState = shallowReactive<RecapState>({
  state: 'idle',
  match: null,
  matches: [],
  puuid: null,
  error: null,
})

/** When the page first saw the current game under way (ms since the epoch). */
let gameStartedAt: number | null = null
/** Raised by each new wait and each dismissal: only the current wait may change the state. */
let recapGeneration = 0
let started = false

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms))
}

export function dismiss(): void {
  recapGeneration += 1
  recapState.state = 'idle'
  recapState.match = null
  recapState.matches = []
  recapState.error = null
}

async function loadQuietly(gameName: string, tagLine: string): Promise<MatchHistory | null> {
  try {
    return await loadHistory(gameName, tagLine)
  } catch {
    // loadHistory keeps its failures in the history entry; this is only a guard
    // so that a wait can never end with a rejection.
    return null
  }
}

/** One wait for the game just played. Resolves when it ends; never fails. */
export async function waitForRecap(gameName: string, tagLine: string, startedAt: number): Promise<void> {
  const generation = ++recapGeneration
  recapState.state = 'waiting'
  recapState.match = null
  recapState.matches = []
  recapState.error = null

  for (let attempt = 0; attempt < recapAttempts; attempt++) {
    await sleep(attempt === 0 ? recapFirstWaitMs : recapRetryMs)
    if (generation !== recapGeneration) return
    const history = await loadQuietly(gameName, tagLine)
    if (generation !== recapGeneration) return
    // Newest first: the first match is the game just played once it is known.
    const newest = history?.matches[0]
    if (history && newest && newest.gameCreation >= startedAt - recapWindowMs) {
      recapState.state = 'ready'
      recapState.match = newest
      recapState.matches = history.matches
      recapState.puuid = history.puuid
      return
    }
  }
  // The last load's check above found this wait still current.
  recapState.state = 'error'
  recapState.error = recapUnavailableText
}

function installPhaseWatcher(): void {
  const { status } = useStatus()
  // Detached from any component: the watcher lives as long as the page.
  effectScope(true).run(() => {
    watch(
      () => status.value.phase,
      (phase) => {
        if (phase !== null && inGamePhases.includes(phase)) {
          gameStartedAt ??= Date.now()
          return
        }
        // A null or empty phase (no client, connection lost) and an end of game
        // without a known summoner leave the remembered start for a later phase.
        const summoner = status.value.summoner
        if (phase === null || phase === '' || gameStartedAt === null || summoner === null) return
        const startedAt = gameStartedAt
        gameStartedAt = null
        void waitForRecap(summoner.gameName, summoner.tagLine, startedAt)
      },
      // Every change of the phase counts, even two within one tick.
      { flush: 'sync' },
    )
  })
}

/** Starts the phase watcher on the first call; returns the recap record and `dismiss`. */
export function useRecap(): { recap: RecapState; dismiss: () => void } {
  if (!started) {
    started = true
    installPhaseWatcher()
  }
  return { recap: recapState, dismiss }
}
