// Pure helpers of the build card: converting the client's recommended pages,
// ordering the choices, the statistics texts and the import request.
import type { ImportRequest, RecommendedPage } from '../types/commands'
import type { Build } from '../types/service'
import { formatNumber } from './formatters'
import { pagePositionLabel } from './gameLabels'
import { sortByRole } from './exampleBuilds'

/** "15.24" for the version "15.24.1"; the empty text without a version. */
export function patchOf(version: string | null | undefined): string {
  if (!version) return ''
  return version.split('.').slice(0, 2).join('.')
}

/**
 * One of the client's recommended pages as a build without items. `index` is
 * the page's place in the client's whole answer; `version` is the catalog's
 * version at the time of the conversion.
 */
export function recommendedPageToBuild(page: RecommendedPage, index: number, version: string | null): Build {
  return {
    role: page.position,
    title: `Client LoL · ${pagePositionLabel(page.position)} ${index + 1}`,
    author: 'recommandé par Riot',
    patch: patchOf(version),
    runes: { primaryStyleId: page.primaryStyleId, subStyleId: page.subStyleId, perks: page.perks },
    spells: page.spells,
    items: [],
  }
}

/** The service's builds (those of the position first), the examples, then the client's pages. */
export function orderBuildChoices(
  serviceBuilds: readonly Build[],
  exampleBuilds: readonly Build[],
  clientBuilds: readonly Build[],
  position: string | null,
): Build[] {
  return [...sortByRole(serviceBuilds, position), ...exampleBuilds, ...clientBuilds]
}

/** A win rate with one fraction digit: 523 wins in 1000 games give "52,3 %". */
export function winRateText(wins: number, games: number): string {
  return `${formatNumber((wins / Math.max(1, games)) * 100, 1)} %`
}

/** "Q > W > E" as ["Q", "W", "E"]; empty without a skill order. */
export function skillOrder(skills: string | undefined | null): string[] {
  if (!skills) return []
  return skills.split(' > ')
}

/** The stat shards: the perks from the seventh on; a shard's row is its place among them. */
export function shardsOf(perks: readonly number[]): number[] {
  return perks.slice(6)
}

export function importRequestFor(build: Build, championId: number, championName: string): ImportRequest {
  return {
    championId,
    championName,
    runes: build.runes,
    spells: build.spells,
    itemBlocks: build.items,
  }
}
