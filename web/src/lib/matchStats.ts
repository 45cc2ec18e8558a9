// Statistics over the web service's match records.
import type { Match, Participant } from '../types/service'

/** Summoner's Rift. */
export const riftMapId = 11

export interface GameMetrics {
  kda: number
  csPerMin: number
  damagePerMin: number
  visionPerMin: number
  /** Share of the side's kills the player took part in; 0 when the side has none. */
  killParticipation: number
}

export interface ChampionStats {
  championId: number
  /** The name given in the group's first (most recent) game. */
  championName: string
  games: number
  wins: number
  /** Pooled over the group's games. */
  kda: number
  csPerMin: number
}

export interface StatsAggregate {
  games: number
  wins: number
  averages: GameMetrics
  champions: ChampionStats[]
}

/** Only Rift games that are no remakes count in the statistics. */
export function isRiftGame(match: Match): boolean {
  return match.mapId === riftMapId && !match.remake
}

export function findParticipant(match: Match, puuid: string): Participant | undefined {
  return match.participants.find((participant) => participant.puuid === puuid)
}

export function kdaRatio(kills: number, deaths: number, assists: number): number {
  return (kills + assists) / Math.max(1, deaths)
}

export function gameMetrics(match: Match, participant: Participant): GameMetrics {
  // A game shorter than a minute counts as one minute.
  const minutes = Math.max(1, match.gameDuration / 60)
  const sideKills = match.teams.find((team) => team.teamId === participant.teamId)?.kills ?? 0
  const involvement = participant.kills + participant.assists
  return {
    kda: kdaRatio(participant.kills, participant.deaths, participant.assists),
    csPerMin: participant.cs / minutes,
    damagePerMin: participant.damage / minutes,
    visionPerMin: participant.visionScore / minutes,
    killParticipation: sideKills !== 0 ? involvement / sideKills : 0,
  }
}

export function mean(values: readonly number[]): number {
  if (values.length === 0) return 0
  return values.reduce((sum, value) => sum + value, 0) / values.length
}

interface CountedGame {
  participant: Participant
  metrics: GameMetrics
}

function pooledKda(games: readonly CountedGame[]): number {
  let kills = 0
  let deaths = 0
  let assists = 0
  for (const { participant } of games) {
    kills += participant.kills
    deaths += participant.deaths
    assists += participant.assists
  }
  return kdaRatio(kills, deaths, assists)
}

/**
 * A player's figures over the Rift games of the list that they played: KDA
 * pooled, the other averages means of the per-game values, and one entry per
 * champion, most games first, then most wins, ties in order of first appearance.
 */
export function aggregateStats(matches: readonly Match[], puuid: string): StatsAggregate {
  const counted: CountedGame[] = []
  for (const match of matches) {
    if (!isRiftGame(match)) continue
    const participant = findParticipant(match, puuid)
    if (participant) counted.push({ participant, metrics: gameMetrics(match, participant) })
  }

  const groups = new Map<number, CountedGame[]>()
  for (const game of counted) {
    const group = groups.get(game.participant.championId)
    if (group) group.push(game)
    else groups.set(game.participant.championId, [game])
  }
  const champions: ChampionStats[] = [...groups.entries()].map(([championId, games]) => ({
    championId,
    championName: games[0].participant.championName,
    games: games.length,
    wins: games.filter((game) => game.participant.win).length,
    kda: pooledKda(games),
    csPerMin: mean(games.map((game) => game.metrics.csPerMin)),
  }))
  // Array.prototype.sort is stable.
  champions.sort((a, b) => b.games - a.games || b.wins - a.wins)

  return {
    games: counted.length,
    wins: counted.filter((game) => game.participant.win).length,
    averages: {
      kda: pooledKda(counted),
      csPerMin: mean(counted.map((game) => game.metrics.csPerMin)),
      damagePerMin: mean(counted.map((game) => game.metrics.damagePerMin)),
      visionPerMin: mean(counted.map((game) => game.metrics.visionPerMin)),
      killParticipation: mean(counted.map((game) => game.metrics.killParticipation)),
    },
    champions,
  }
}
