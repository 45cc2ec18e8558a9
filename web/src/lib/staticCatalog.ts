// The static-data catalog: game version, French names and icons of champions,
// runes, items and summoner spells, loaded once per page from the CDN.
import { ref, shallowRef, type Ref } from 'vue'
import type {
  CatalogChampion,
  CatalogItem,
  CatalogRune,
  CatalogSpell,
  StaticCatalog,
} from '../types/catalog'

export const cdnBaseUrl: string = __CDN_BASE_URL__

function emptyCatalog(): StaticCatalog {
  return { champions: new Map(), runes: new Map(), items: new Map(), spells: new Map() }
}

const catalogVersion = ref<string | null>(null)
const catalog = shallowRef<StaticCatalog>(emptyCatalog())
let catalogLoad: Promise<void> | null = null

/** GET a CDN path and parse its body as JSON, whatever the status. */
export async function cdnJson(path: string): Promise<unknown> {
  const response = await fetch(cdnBaseUrl + path)
  return await response.json()
}

// Shapes of the CDN files, reduced to the fields the page reads.
interface RuneFileEntry {
  id: number
  name: string
  icon: string
}
interface RuneStyleFileEntry extends RuneFileEntry {
  slots: { runes: RuneFileEntry[] }[]
}
interface KeyedFileEntry {
  key: string
  id: string
  name: string
}
interface ItemFileEntry {
  name: string
  gold: { total: number }
}
interface DataFile<T> {
  data: Record<string, T>
}

function requireField<T>(value: T | undefined | null, what: string): T {
  if (value === undefined || value === null) throw new Error(`champ manquant : ${what}`)
  return value
}

/**
 * Loads the catalog: the version first, then the four data files in parallel;
 * the catalog is replaced once, at the end. Any failure leaves no version and
 * the empty maps.
 */
export async function loadCatalog(): Promise<void> {
  try {
    const versions = (await cdnJson('/api/versions.json')) as unknown[]
    const version = versions[0]
    if (version === undefined || version === null || version === '') return
    if (typeof version !== 'string') throw new Error('version invalide')
    catalogVersion.value = version

    const base = `/cdn/${version}/data/fr_FR`
    const [championFile, runeFile, itemFile, spellFile] = (await Promise.all([
      cdnJson(`${base}/champion.json`),
      cdnJson(`${base}/runesReforged.json`),
      cdnJson(`${base}/item.json`),
      cdnJson(`${base}/summoner.json`),
    ])) as [DataFile<KeyedFileEntry>, RuneStyleFileEntry[], DataFile<ItemFileEntry>, DataFile<KeyedFileEntry>]

    const next = emptyCatalog()
    const runeEntry = (rune: RuneFileEntry): CatalogRune => ({
      name: requireField(rune.name, 'name'),
      icon: `${cdnBaseUrl}/cdn/img/${requireField(rune.icon, 'icon')}`,
    })
    for (const style of runeFile) {
      next.runes.set(requireField(style.id, 'id'), runeEntry(style))
      for (const slot of style.slots) {
        for (const rune of slot.runes) next.runes.set(requireField(rune.id, 'id'), runeEntry(rune))
      }
    }
    for (const champion of Object.values(championFile.data)) {
      const entry: CatalogChampion = { id: requireField(champion.id, 'id'), name: requireField(champion.name, 'name') }
      next.champions.set(Number(requireField(champion.key, 'key')), entry)
    }
    for (const [key, item] of Object.entries(itemFile.data)) {
      const entry: CatalogItem = {
        name: requireField(item.name, 'name'),
        icon: `${cdnBaseUrl}/cdn/${version}/img/item/${key}.png`,
        gold: requireField(item.gold.total, 'gold.total'),
      }
      next.items.set(Number(key), entry)
    }
    for (const spell of Object.values(spellFile.data)) {
      const entry: CatalogSpell = {
        name: requireField(spell.name, 'name'),
        icon: `${cdnBaseUrl}/cdn/${version}/img/spell/${requireField(spell.id, 'id')}.png`,
      }
      next.spells.set(Number(requireField(spell.key, 'key')), entry)
    }
    catalog.value = next
  } catch {
    catalogVersion.value = null
  }
}

export interface CatalogAccess {
  version: Ref<string | null>
  profileIcon(id: number): string | undefined
  champion(id: number): CatalogChampion | undefined
  championIcon(id: number): string | undefined
  rune(id: number): CatalogRune | undefined
  item(id: number): CatalogItem | undefined
  spell(id: number): CatalogSpell | undefined
}

const access: CatalogAccess = {
  version: catalogVersion,
  profileIcon(id) {
    const version = catalogVersion.value
    return version === null ? undefined : `${cdnBaseUrl}/cdn/${version}/img/profileicon/${id}.png`
  },
  champion(id) {
    return catalog.value.champions.get(id)
  },
  championIcon(id) {
    const version = catalogVersion.value
    const champion = catalog.value.champions.get(id)
    if (version === null || !champion) return undefined
    return `${cdnBaseUrl}/cdn/${version}/img/champion/${champion.id}.png`
  },
  rune(id) {
    return catalog.value.runes.get(id)
  },
  item(id) {
    return catalog.value.items.get(id)
  },
  spell(id) {
    return catalog.value.spells.get(id)
  },
}

/** Starts the one load of the page on first use; returns the catalog's accessors. */
export function useCatalog(): CatalogAccess {
  catalogLoad ??= loadCatalog()
  return access
}
