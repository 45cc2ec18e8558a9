// Records exchanged with the native commands `lcu_recommended_pages` and
// `import_build`.
import type { ItemBlock, Runes } from './service'

/** One of the client's recommended rune pages for a champion. */
export interface RecommendedPage {
  /** The client's position in lower case, the empty text when it gives none. */
  position: string
  primaryStyleId: number
  subStyleId: number
  perks: number[]
  /** The two summoner spells. */
  spells: number[]
}

/** The build handed to `import_build` under the argument key `request`. */
export interface ImportRequest {
  championId: number
  /** Display name, used in the titles of what is written into the client. */
  championName: string
  runes: Runes
  /** Exactly two spell ids: first slot, second slot. */
  spells: number[]
  itemBlocks: ItemBlock[]
}

/** One line of the answer of `import_build`: "Runes", "Sorts" or "Objets". */
export interface ImportStep {
  label: string
  error: string | null
}
