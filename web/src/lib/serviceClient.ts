// Client of the Corvane web service: profiles, matches, builds and tier lists.
import type { BuildList, Match, Profile, TierList } from '../types/service'

export const serviceBaseUrl: string = __SERVICE_BASE_URL__

export const unreachableMessage =
  'Backend injoignable. Le service web est-il démarré (npm run dev dans le dossier du service) ?'

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null
}

/**
 * Sends one request to the web service and resolves to the parsed JSON answer.
 * Fails with "Backend injoignable. …" when no answer arrives, with the service's
 * `error` or "Erreur {status}" for a status outside 2xx, and with the JSON
 * reader's error for a 2xx body that is not JSON.
 */
export async function serviceRequest<T = unknown>(path: string, options?: RequestInit): Promise<T> {
  let response: Response
  try {
    response = await fetch(serviceBaseUrl + path, options)
  } catch {
    throw new Error(unreachableMessage)
  }
  if (!response.ok) {
    let body: unknown
    try {
      body = await response.json()
    } catch {
      throw new Error(`Erreur ${response.status}`)
    }
    if (isObject(body) && body.error !== undefined && body.error !== null) {
      throw new Error(String(body.error))
    }
    throw new Error(`Erreur ${response.status}`)
  }
  return (await response.json()) as T
}

/** "{gameName}/{tagLine}", each escaped as one URI component. */
export function nameTagPath(gameName: string, tagLine: string): string {
  return `${encodeURIComponent(gameName)}/${encodeURIComponent(tagLine)}`
}

export async function fetchProfile(gameName: string, tagLine: string): Promise<Profile> {
  return serviceRequest<Profile>(`/profile/${nameTagPath(gameName, tagLine)}`)
}

/** The matches of the given ids, in the order of the ids. */
export async function fetchMatches(ids: string[]): Promise<Match[]> {
  return serviceRequest<Match[]>('/matches', {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ ids }),
  })
}

export async function fetchMatch(id: string): Promise<Match> {
  return serviceRequest<Match>(`/match/${encodeURIComponent(id)}`)
}

/** The service's builds for a champion, or null when anything fails. */
export async function fetchBuilds(championId: number): Promise<BuildList | null> {
  try {
    const answer = await serviceRequest<unknown>(`/builds/${championId}`)
    if (!isObject(answer)) return null
    // A missing list means no builds.
    return { ...answer, builds: Array.isArray(answer.builds) ? answer.builds : [] } as BuildList
  } catch {
    return null
  }
}

/** The tier list of a role ("top", "jungle", "middle", "bottom" or "utility"). */
export async function fetchTierList(role: string): Promise<TierList> {
  return serviceRequest<TierList>(`/tierlist?role=${role}`)
}
