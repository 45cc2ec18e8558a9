import { describe, expect, test } from 'vitest'
import { aggregateStats, findParticipant, gameMetrics, isRiftGame, mean } from '../../src/lib/matchStats'
import { match, participant } from '../fixtures/matches'

describe('isRiftGame', () => {
  test.each([
    ['Rift game', { mapId: 11, remake: false }, true],
    ['Rift remake', { mapId: 11, remake: true }, false],
    ['Howling Abyss', { mapId: 12, remake: false }, false],
  ])('%s', (_name, fields, expected) => {
    expect(isRiftGame(match(fields))).toBe(expected)
  })
})

test('findParticipant compares the puuid exactly and takes the first', () => {
  const game = match({
    participants: [participant({ puuid: 'ME', championId: 1 }), participant({ puuid: 'me', championId: 2 })],
  })
  expect(findParticipant(game, 'me')?.championId).toBe(2)
  expect(findParticipant(game, 'nobody')).toBeUndefined()
})

describe('gameMetrics', () => {
  test('per-minute figures, kill participation of the own side', () => {
    const me = participant({ teamId: 200, kills: 4, deaths: 2, assists: 6, cs: 150, damage: 18000, visionScore: 30 })
    const metrics = gameMetrics(match({ gameDuration: 1500, participants: [me] }), me)
    expect(metrics).toEqual({ kda: 5, csPerMin: 6, damagePerMin: 720, visionPerMin: 1.2, killParticipation: 1 })
  })

  test('a 30-second game counts as one minute, no deaths count as one', () => {
    const me = participant({ kills: 1, deaths: 0, assists: 1, cs: 3, damage: 500, visionScore: 2 })
    const metrics = gameMetrics(match({ gameDuration: 30, participants: [me] }), me)
    expect(metrics).toMatchObject({ kda: 2, csPerMin: 3, damagePerMin: 500, visionPerMin: 2 })
  })

  test.each([
    ['side without kills', [{ teamId: 100, win: false, kills: 0 }]],
    ['side missing from the teams', [{ teamId: 200, win: true, kills: 12 }]],
  ])('%s gives a kill participation of 0', (_name, teams) => {
    const me = participant({ teamId: 100, kills: 0, assists: 2 })
    expect(gameMetrics(match({ teams, participants: [me] }), me).killParticipation).toBe(0)
  })
})

test('mean of nothing is 0', () => {
  expect(mean([])).toBe(0)
  expect(mean([1, 2, 6])).toBe(3)
})

describe('aggregateStats', () => {
  test('KDA is pooled over the games, not a mean of ratios', () => {
    const games = [
      [10, 0, 5],
      [0, 5, 0],
      [2, 1, 2],
    ].map(([kills, deaths, assists], index) =>
      match({ matchId: `EUW1_${index}`, participants: [participant({ kills, deaths, assists })] }),
    )
    const stats = aggregateStats(games, 'me')
    expect(stats.averages.kda).toBeCloseTo(19 / 6)
    expect(stats.champions[0].kda).toBeCloseTo(19 / 6)
  })

  test('remakes, other maps and games without the player do not count', () => {
    const me = (fields = {}) => participant({ cs: 300, ...fields })
    const games = [
      match({ participants: [me({ win: true })] }),
      match({ remake: true, participants: [me({ win: false, cs: 0 })] }),
      match({ mapId: 12, participants: [me({ win: false, cs: 0 })] }),
      match({ participants: [participant({ puuid: 'someone else', win: false, cs: 0 })] }),
    ]
    const stats = aggregateStats(games, 'me')
    expect(stats).toMatchObject({ games: 1, wins: 1 })
    expect(stats.averages.csPerMin).toBe(10)
  })

  test('a player in none of the games gives the empty aggregate', () => {
    expect(aggregateStats([match()], 'nobody')).toEqual({
      games: 0,
      wins: 0,
      averages: { kda: 0, csPerMin: 0, damagePerMin: 0, visionPerMin: 0, killParticipation: 0 },
      champions: [],
    })
  })

  test('averages other than KDA are means of the per-game values', () => {
    const games = [
      match({ gameDuration: 600, teams: [{ teamId: 100, win: true, kills: 10 }], participants: [participant({ kills: 5, cs: 100, damage: 6000, visionScore: 10 })] }),
      match({ gameDuration: 1200, teams: [{ teamId: 100, win: true, kills: 0 }], participants: [participant({ cs: 100, damage: 6000, visionScore: 10 })] }),
    ]
    const { averages } = aggregateStats(games, 'me')
    expect(averages.csPerMin).toBeCloseTo((10 + 100 / 20) / 2)
    expect(averages.damagePerMin).toBeCloseTo((600 + 300) / 2)
    expect(averages.visionPerMin).toBeCloseTo((1 + 0.5) / 2)
    expect(averages.killParticipation).toBeCloseTo((0.5 + 0) / 2)
  })

  test('champions: most games, then most wins, ties in order of first appearance', () => {
    const played = (championId: number, championName: string, win: boolean) =>
      match({ participants: [participant({ championId, championName, win, cs: championId })] })
    const games = [
      played(1, 'Annie', false),
      played(64, 'Lee Sin', true),
      played(238, 'Zed', true),
      played(103, 'Ahri', true),
      played(62, 'Wukong', true),
      played(62, 'Wukong (old name)', true),
      played(64, 'Lee Sin', false),
    ]
    const { champions } = aggregateStats(games, 'me')
    expect(champions.map(({ championId, championName, games, wins }) => [championId, championName, games, wins])).toEqual([
      [62, 'Wukong', 2, 2],
      [64, 'Lee Sin', 2, 1],
      [238, 'Zed', 1, 1],
      [103, 'Ahri', 1, 1],
      [1, 'Annie', 1, 0],
    ])
    expect(champions[0].csPerMin).toBeCloseTo(62 / 30)
  })
})
