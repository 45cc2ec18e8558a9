// The static-data catalog: French names and icons from the game's CDN.

export interface CatalogChampion {
  /** The CDN's text id, used in image names. */
  id: string
  name: string
}

export interface CatalogRune {
  name: string
  icon: string
}

export interface CatalogItem {
  name: string
  icon: string
  gold: number
}

export interface CatalogSpell {
  name: string
  icon: string
}

export interface StaticCatalog {
  champions: Map<number, CatalogChampion>
  /** Rune styles and runes share one map. */
  runes: Map<number, CatalogRune>
  items: Map<number, CatalogItem>
  spells: Map<number, CatalogSpell>
}
