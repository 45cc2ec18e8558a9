// The built-in example builds, one JSON file per champion under
// src/exampleBuilds/, gathered when the page is built.
import type { Build } from '../types/service'

interface ExampleBuildFile {
  /** The CDN's text id of the champion, such as "Ahri". */
  champion: string
  builds: Build[]
}

const files = import.meta.glob<ExampleBuildFile>('../exampleBuilds/*.json', { eager: true, import: 'default' })

/** Example builds by the champion named inside each file (not the file name). */
export const exampleBuildsByChampion: ReadonlyMap<string, readonly Build[]> = new Map(
  Object.values(files).map((file) => [file.champion, file.builds]),
)

/** A new list: the builds of the given role first, otherwise in their order. */
export function sortByRole(builds: readonly Build[], position: string | null): Build[] {
  if (position === null) return [...builds]
  return [...builds.filter((build) => build.role === position), ...builds.filter((build) => build.role !== position)]
}

/** The example builds of a catalog champion id, those of the position first. */
export function exampleBuildsFor(championId: string, position: string | null): Build[] {
  return sortByRole(exampleBuildsByChampion.get(championId) ?? [], position)
}
