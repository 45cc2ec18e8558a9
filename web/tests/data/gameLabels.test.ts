import { describe, expect, test } from 'vitest'
import {
  champSelectPositionLabel,
  pagePositionLabel,
  participantPositionLabel,
  phaseLabel,
  queueLabel,
  rankedQueueLabel,
  rankLabel,
  resultBorderClass,
  resultTextClass,
  roundedWinRateClass,
  shardName,
  tierBadgeClass,
  tierLabel,
  tierRoles,
  winRateClass,
} from '../../src/lib/gameLabels'

// Every row of every label table, each read through the lookup the views use.
const lookups: Record<string, (key: string | number) => string> = {
  queue: (id) => queueLabel(id as number),
  phase: (phase) => phaseLabel(phase as string),
  'position (champion select)': (position) => champSelectPositionLabel(position as string),
  'position (page title)': (position) => pagePositionLabel(position as string),
  'participant position': (position) => participantPositionLabel(position as string),
  'ranked queue': (queueType) => rankedQueueLabel(queueType as string),
  tier: (tier) => tierLabel(tier as string),
  'shard row 0': (id) => shardName(0, id as number),
  'shard row 1': (id) => shardName(1, id as number),
  'shard row 2': (id) => shardName(2, id as number),
}

test.each([
  ['queue', 400, 'Normale (draft)'],
  ['queue', 420, 'Classée Solo/Duo'],
  ['queue', 430, 'Normale (aveugle)'],
  ['queue', 440, 'Classée Flex'],
  ['queue', 450, 'ARAM'],
  ['queue', 480, 'Partie rapide'],
  ['queue', 490, 'Partie rapide'],
  ['queue', 700, 'Clash'],
  ['queue', 1700, 'Arena'],
  ['queue', 1900, 'URF'],
  ['queue', 2400, 'ARAM : Mayhem'],
  ['phase', 'None', 'Accueil'],
  ['phase', 'Lobby', 'Dans un lobby'],
  ['phase', 'Matchmaking', 'Recherche de partie'],
  ['phase', 'ReadyCheck', 'Partie trouvée'],
  ['phase', 'ChampSelect', 'Sélection des champions'],
  ['phase', 'GameStart', 'Lancement de la partie'],
  ['phase', 'InProgress', 'En partie'],
  ['phase', 'Reconnect', 'Reconnexion'],
  ['phase', 'WaitingForStats', 'Attente des stats'],
  ['phase', 'PreEndOfGame', 'Fin de partie'],
  ['phase', 'EndOfGame', 'Écran de fin'],
  ['position (champion select)', 'top', 'Haut'],
  ['position (champion select)', 'jungle', 'Jungle'],
  ['position (champion select)', 'middle', 'Milieu'],
  ['position (champion select)', 'bottom', 'Bas'],
  ['position (champion select)', 'utility', 'Support'],
  ['position (page title)', 'top', 'Haut'],
  ['position (page title)', 'jungle', 'Jungle'],
  ['position (page title)', 'middle', 'Milieu'],
  ['position (page title)', 'bottom', 'Bas'],
  ['position (page title)', 'utility', 'Support'],
  ['participant position', 'TOP', 'Haut'],
  ['participant position', 'JUNGLE', 'Jungle'],
  ['participant position', 'MIDDLE', 'Milieu'],
  ['participant position', 'BOTTOM', 'Bas'],
  ['participant position', 'UTILITY', 'Support'],
  ['ranked queue', 'RANKED_SOLO_5x5', 'Solo/Duo'],
  ['ranked queue', 'RANKED_FLEX_SR', 'Flex'],
  ['tier', 'IRON', 'Fer'],
  ['tier', 'BRONZE', 'Bronze'],
  ['tier', 'SILVER', 'Argent'],
  ['tier', 'GOLD', 'Or'],
  ['tier', 'PLATINUM', 'Platine'],
  ['tier', 'EMERALD', 'Émeraude'],
  ['tier', 'DIAMOND', 'Diamant'],
  ['tier', 'MASTER', 'Maître'],
  ['tier', 'GRANDMASTER', 'Grand Maître'],
  ['tier', 'CHALLENGER', 'Challenger'],
  ['shard row 0', 5008, 'Force adaptative'],
  ['shard row 0', 5005, "Vitesse d'attaque"],
  ['shard row 0', 5007, 'Accélération de compétence'],
  ['shard row 1', 5008, 'Force adaptative'],
  ['shard row 1', 5010, 'Vitesse de déplacement'],
  ['shard row 1', 5001, 'PV croissants'],
  ['shard row 2', 5011, 'PV'],
  ['shard row 2', 5013, 'Ténacité et résistance aux ralentissements'],
  ['shard row 2', 5001, 'PV croissants'],
])('label table, %s %s → %s', (table, key, label) => {
  expect(lookups[table](key)).toBe(label)
})

describe('lookups and their fallbacks', () => {
  test.each([
    ['queue 420', () => queueLabel(420), 'Classée Solo/Duo'],
    ['queue 480', () => queueLabel(480), 'Partie rapide'],
    ['queue 490 shares 480', () => queueLabel(490), 'Partie rapide'],
    ['queue 2400', () => queueLabel(2400), 'ARAM : Mayhem'],
    ['queue 0', () => queueLabel(0), 'Mode spécial'],
    ['queue 830', () => queueLabel(830), 'Mode spécial'],
    ['missing queue', () => queueLabel(undefined), 'Mode spécial'],
    ['phase', () => phaseLabel('ChampSelect'), 'Sélection des champions'],
    ['phase None', () => phaseLabel('None'), 'Accueil'],
    ['null phase', () => phaseLabel(null), '—'],
    ['empty phase', () => phaseLabel(''), '—'],
    ['unknown phase as sent', () => phaseLabel('TerminatedInError'), 'TerminatedInError'],
    ['phase named like an Object member', () => phaseLabel('constructor'), 'constructor'],
    ['page position', () => pagePositionLabel('utility'), 'Support'],
    ['empty page position', () => pagePositionLabel(''), 'page'],
    ['upper-case page position', () => pagePositionLabel('TOP'), 'page'],
    ['champ-select position', () => champSelectPositionLabel('jungle'), 'Jungle'],
    ['unknown champ-select position as sent', () => champSelectPositionLabel('FILL'), 'FILL'],
    ['participant position', () => participantPositionLabel('BOTTOM'), 'Bas'],
    ['lower-case participant position', () => participantPositionLabel('bottom'), ''],
    ['empty participant position', () => participantPositionLabel(''), ''],
    ['participant position toString', () => participantPositionLabel('toString'), ''],
    ['ranked queue', () => rankedQueueLabel('RANKED_FLEX_SR'), 'Flex'],
    ['unknown ranked queue as sent', () => rankedQueueLabel('RANKED_TFT'), 'RANKED_TFT'],
    ['tier with division', () => rankLabel('EMERALD', 'II'), 'Émeraude II'],
    ['apex tier without division', () => rankLabel('MASTER', 'I'), 'Maître'],
    ['grandmaster', () => rankLabel('GRANDMASTER', 'I'), 'Grand Maître'],
    ['unknown tier as sent, with division', () => rankLabel('WOOD', 'IV'), 'WOOD IV'],
    ['tier badge S', () => tierBadgeClass('S'), 'bg-gold text-ink'],
    ['tier badge C', () => tierBadgeClass('C'), 'bg-slate-500 text-white'],
    ['unknown tier letter has no colour', () => tierBadgeClass('F'), ''],
  ])('%s', (_name, lookup, expected) => {
    expect(lookup()).toBe(expected)
  })
})

describe('shardName', () => {
  test.each([
    [0, 5008, 'Force adaptative'],
    [1, 5008, 'Force adaptative'],
    [0, 5001, '#5001'],
    [1, 5001, 'PV croissants'],
    [2, 5001, 'PV croissants'],
    [2, 5013, 'Ténacité et résistance aux ralentissements'],
    [3, 5008, '#5008'],
    [0, 8112, '#8112'],
  ])('row %i, shard %i → %s', (row, id, expected) => {
    expect(shardName(row, id)).toBe(expected)
  })
})

test('tier-list roles in button order', () => {
  expect(tierRoles.map(({ role, label }) => `${role}:${label}`)).toEqual([
    'top:Haut',
    'jungle:Jungle',
    'middle:Milieu',
    'bottom:Bas',
    'utility:Support',
  ])
})

describe('colour rules', () => {
  test.each([
    ['exactly half', 0.5, 'text-emerald-300'],
    ['just below half', 0.4999, 'text-red-300'],
    ['no games (0/0)', 0 / 0, 'text-red-300'],
  ])('win-rate ratio: %s', (_name, ratio, expected) => {
    expect(winRateClass(ratio)).toBe(expected)
  })

  test.each([
    [49.5, 'text-emerald-300'],
    [49.4, 'text-red-300'],
  ])('rounded win-rate percentage %f', (percentage, expected) => {
    expect(roundedWinRateClass(percentage)).toBe(expected)
  })

  test.each([
    [{ win: true, remake: false }, 'text-emerald-300', 'border-emerald-400'],
    [{ win: false, remake: false }, 'text-red-300', 'border-red-400'],
    [{ win: true, remake: true }, 'text-slate-400', 'border-slate-500'],
  ])('result %o', (result, text, border) => {
    expect(resultTextClass(result)).toBe(text)
    expect(resultBorderClass(result)).toBe(border)
  })
})
