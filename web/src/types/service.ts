// Records of the Corvane web service, as the page reads them. Any other field
// of an answer is ignored.

export interface RankedEntry {
  queueType: string
  tier: string
  rank: string
  leaguePoints: number
  wins: number
  losses: number
}

export interface Profile {
  ranked: RankedEntry[]
}

export interface MatchTeam {
  teamId: number
  win: boolean
  kills: number
}

export interface Participant {
  puuid: string
  gameName: string
  tagLine: string
  championId: number
  championName: string
  teamId: number
  win: boolean
  kills: number
  deaths: number
  assists: number
  cs: number
  damage: number
  visionScore: number
  /** The two summoner spells, in slot order. */
  spells: number[]
  keystone: number
  subStyle: number
  /** Seven item slots, 0 for an empty one; the seventh is the trinket. */
  items: number[]
  position: string
  champLevel: number
}

export interface Match {
  /** "{platformId}_{gameId}" */
  matchId: string
  queueId: number
  /** Milliseconds since the Unix epoch. */
  gameCreation: number
  /** Seconds. */
  gameDuration: number
  mapId: number
  remake: boolean
  teams: MatchTeam[]
  participants: Participant[]
}

export interface Runes {
  primaryStyleId: number
  subStyleId: number
  /** Four primary runes (keystone first), two secondary runes, three stat shards. */
  perks: number[]
}

export interface ItemBlock {
  title: string
  ids: number[]
}

export interface WinCount {
  wins: number
  games: number
}

export interface BuildStats {
  wins: number
  games: number
  /** Share of the games, 0 to 1. */
  pickRate: number
  runes: WinCount
  core: WinCount
}

export interface Build {
  role: string
  title: string
  author: string
  patch: string
  runes: Runes
  spells: number[]
  items: ItemBlock[]
  /** Skill order such as "Q > W > E". */
  skills?: string
  stats?: BuildStats
}

export interface BuildList {
  builds: Build[]
}

export interface TierEntry {
  championId: number
  tier: string
  wins: number
  games: number
  /** Share of the games, 0 to 1. */
  pickRate: number
}

export interface TierList {
  patch: string
  entries: TierEntry[]
}
