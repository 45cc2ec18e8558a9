// The native side's status snapshot, as sent with "lcu-status" and returned by
// `lcu_status`. Every key is always present; a missing value is null.

export interface Summoner {
  puuid: string
  gameName: string
  tagLine: string
  summonerLevel: number
  profileIconId: number
}

export interface TeamMember {
  championId: number | null
  position: string | null
  isMe: boolean
}

export interface ChampSelect {
  championId: number | null
  locked: boolean
  assignedPosition: string | null
  myTeam: TeamMember[]
  theirTeam: TeamMember[]
  bans: number[]
}

export interface LcuStatus {
  connected: boolean
  phase: string | null
  summoner: Summoner | null
  champSelect: ChampSelect | null
  error: string | null
}
