// French labels for the game's codes, and the colour rules shared by the views.

type Table<K extends string | number> = Readonly<Record<K, string>>

// Own keys only: a code such as "constructor" must not find Object's members.
function lookup(table: Readonly<Record<string | number, string>>, key: string | number | null | undefined) {
  if (key === null || key === undefined) return undefined
  return Object.hasOwn(table, key) ? table[key] : undefined
}

export const queueLabels: Table<number> = {
  400: 'Normale (draft)',
  420: 'Classée Solo/Duo',
  430: 'Normale (aveugle)',
  440: 'Classée Flex',
  450: 'ARAM',
  480: 'Partie rapide',
  490: 'Partie rapide',
  700: 'Clash',
  1700: 'Arena',
  1900: 'URF',
  2400: 'ARAM : Mayhem',
}

export const phaseLabels: Table<string> = {
  None: 'Accueil',
  Lobby: 'Dans un lobby',
  Matchmaking: 'Recherche de partie',
  ReadyCheck: 'Partie trouvée',
  ChampSelect: 'Sélection des champions',
  GameStart: 'Lancement de la partie',
  InProgress: 'En partie',
  Reconnect: 'Reconnexion',
  WaitingForStats: 'Attente des stats',
  PreEndOfGame: 'Fin de partie',
  EndOfGame: 'Écran de fin',
}

/** Positions in lower case, as champion select and the builds spell them. */
export const positionLabels: Table<string> = {
  top: 'Haut',
  jungle: 'Jungle',
  middle: 'Milieu',
  bottom: 'Bas',
  utility: 'Support',
}

/** Positions in upper case, as the web service's participants spell them. */
export const participantPositionLabels: Table<string> = {
  TOP: 'Haut',
  JUNGLE: 'Jungle',
  MIDDLE: 'Milieu',
  BOTTOM: 'Bas',
  UTILITY: 'Support',
}

export const rankedQueueLabels: Table<string> = {
  RANKED_SOLO_5x5: 'Solo/Duo',
  RANKED_FLEX_SR: 'Flex',
}

export const tierLabels: Table<string> = {
  IRON: 'Fer',
  BRONZE: 'Bronze',
  SILVER: 'Argent',
  GOLD: 'Or',
  PLATINUM: 'Platine',
  EMERALD: 'Émeraude',
  DIAMOND: 'Diamant',
  MASTER: 'Maître',
  GRANDMASTER: 'Grand Maître',
  CHALLENGER: 'Challenger',
}

/** Tiers shown without a division. */
export const apexTiers: readonly string[] = ['MASTER', 'GRANDMASTER', 'CHALLENGER']

/** Stat shard names by row (the 7th, 8th and 9th perks of a page). */
export const shardLabels: readonly Table<number>[] = [
  { 5008: 'Force adaptative', 5005: "Vitesse d'attaque", 5007: 'Accélération de compétence' },
  { 5008: 'Force adaptative', 5010: 'Vitesse de déplacement', 5001: 'PV croissants' },
  { 5011: 'PV', 5013: 'Ténacité et résistance aux ralentissements', 5001: 'PV croissants' },
]

/** Roles of the tier list, in the order of its buttons. */
export const tierRoles: readonly { role: string; label: string }[] = [
  { role: 'top', label: 'Haut' },
  { role: 'jungle', label: 'Jungle' },
  { role: 'middle', label: 'Milieu' },
  { role: 'bottom', label: 'Bas' },
  { role: 'utility', label: 'Support' },
]

export const tierColours: Table<string> = {
  S: 'bg-gold text-ink',
  A: 'bg-emerald-400/80 text-ink',
  B: 'bg-sky-400/70 text-ink',
  C: 'bg-slate-500 text-white',
  D: 'bg-red-400/70 text-ink',
}

export function queueLabel(queueId: number | null | undefined): string {
  return lookup(queueLabels, queueId) ?? 'Mode spécial'
}

export function phaseLabel(phase: string | null | undefined): string {
  if (phase === null || phase === undefined || phase === '') return '—'
  return lookup(phaseLabels, phase) ?? phase
}

/** Position in the title of one of the client's recommended pages. */
export function pagePositionLabel(position: string | null | undefined): string {
  return lookup(positionLabels, position) ?? 'page'
}

/** Position as the champion-select card shows it. */
export function champSelectPositionLabel(position: string | null | undefined): string {
  return lookup(positionLabels, position) ?? position ?? ''
}

export function participantPositionLabel(position: string | null | undefined): string {
  return lookup(participantPositionLabels, position) ?? ''
}

export function rankedQueueLabel(queueType: string): string {
  return lookup(rankedQueueLabels, queueType) ?? queueType
}

export function tierLabel(tier: string): string {
  return lookup(tierLabels, tier) ?? tier
}

export function isApexTier(tier: string): boolean {
  return apexTiers.includes(tier)
}

/** "Émeraude II", or the tier alone for the tiers without a division. */
export function rankLabel(tier: string, rank: string): string {
  return isApexTier(tier) ? tierLabel(tier) : `${tierLabel(tier)} ${rank}`
}

export function shardName(row: number, id: number): string {
  return lookup(shardLabels[row] ?? {}, id) ?? `#${id}`
}

/** Badge classes of a tier letter; no colour for an unknown letter. */
export function tierBadgeClass(tier: string): string {
  return lookup(tierColours, tier) ?? ''
}

// Colour rules.

/** A win rate given as a ratio, compared unrounded; 0/0 (NaN) is red. */
export function winRateClass(ratio: number): string {
  return ratio >= 0.5 ? 'text-emerald-300' : 'text-red-300'
}

/** A win rate given as a percentage that is shown rounded to an integer. */
export function roundedWinRateClass(percentage: number): string {
  return Math.round(percentage) >= 50 ? 'text-emerald-300' : 'text-red-300'
}

export interface GameResult {
  win: boolean
  remake: boolean
}

export function resultTextClass({ win, remake }: GameResult): string {
  if (remake) return 'text-slate-400'
  return win ? 'text-emerald-300' : 'text-red-300'
}

export function resultBorderClass({ win, remake }: GameResult): string {
  if (remake) return 'border-slate-500'
  return win ? 'border-emerald-400' : 'border-red-400'
}

export function resultBarClass(win: boolean): string {
  return win ? 'bg-emerald-400/80' : 'bg-red-400/80'
}
