// The page-wide cache of each player's recent games: ids from the League
// client, records from the web service, the player found by name and tag.
import { reactive, shallowRef, watch, type Ref, type ShallowRef } from 'vue'
import { shellBridge } from '../shell/bridge'
import type { Match } from '../types/service'
import { fetchMatches } from './serviceClient'

export interface MatchHistory {
  /** The player's id in the web service's data; "" when in none of the matches. */
  puuid: string
  /** Newest first. */
  matches: Match[]
}

export interface HistoryEntry {
  data: MatchHistory | null
  loading: boolean
  error: string | null
}

/** The part of the signed-in summoner that identifies a history. */
export interface HistoryPlayer {
  gameName: string
  tagLine: string
}

export const historyCache = new Map<string, HistoryEntry>()

/** "name#tag" in lower case (Unicode default case mapping, no locale). */
export function historyKey(gameName: string, tagLine: string): string {
  return `${gameName}#${tagLine}`.toLowerCase()
}

export function historyEntry(key: string): HistoryEntry {
  let entry = historyCache.get(key)
  if (!entry) {
    entry = reactive<HistoryEntry>({ data: null, loading: false, error: null })
    historyCache.set(key, entry)
  }
  return entry
}

function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message
  if (typeof failure === 'string') return failure
  if (typeof failure === 'object' && failure !== null && 'message' in failure && typeof failure.message === 'string') {
    return failure.message
  }
  return String(failure)
}

function findPuuid(matches: readonly Match[], key: string): string {
  for (const match of matches) {
    for (const participant of match.participants) {
      if (historyKey(participant.gameName, participant.tagLine) === key) return participant.puuid
    }
  }
  return ''
}

/**
 * Loads a player's recent games into their entry. Never fails: a failure sets
 * the entry's `error` and keeps the earlier `data`. Resolves to the entry's data.
 * Loads of one entry may overlap; the last to finish decides `data` and `error`
 * together, so a success also clears the error of a load that failed before it.
 */
export async function loadHistory(gameName: string, tagLine: string): Promise<MatchHistory | null> {
  const key = historyKey(gameName, tagLine)
  const entry = historyEntry(key)
  entry.loading = true
  entry.error = null
  try {
    const ids = (await shellBridge.invokeCommand('lcu_match_ids')) as string[]
    const matches = ids.length === 0 ? [] : await fetchMatches(ids)
    entry.data = { puuid: findPuuid(matches, key), matches }
    entry.error = null
  } catch (failure) {
    entry.error = failureText(failure)
  }
  entry.loading = false
  return entry.data
}

export interface MatchHistoryHandle {
  current: ShallowRef<HistoryEntry | null>
  reload(): Promise<MatchHistory | null> | undefined
}

/**
 * The history of the current summoner, loaded by itself the first time it is
 * needed. A new summoner record with the same name and tag in other letter case
 * keeps the same entry.
 */
export function useMatchHistory(summoner: Readonly<Ref<HistoryPlayer | null | undefined>>): MatchHistoryHandle {
  const current = shallowRef<HistoryEntry | null>(null)
  watch(
    () => (summoner.value ? historyKey(summoner.value.gameName, summoner.value.tagLine) : null),
    (key) => {
      if (key === null) {
        current.value = null
        return
      }
      const entry = historyEntry(key)
      current.value = entry
      const player = summoner.value
      if (player && entry.data === null && !entry.loading) void loadHistory(player.gameName, player.tagLine)
    },
    { immediate: true },
  )
  return {
    current,
    reload() {
      const player = summoner.value
      return player ? loadHistory(player.gameName, player.tagLine) : undefined
    },
  }
}
