// Stand-ins for the page's shared modules in the view tests: a small catalog
// (Ahri and Flash known, everything else missing), a status store the test
// sets, and deferred answers of the web service that the test settles in the
// order it wants.
import { ref, shallowRef } from 'vue'
import type { CatalogAccess } from '../../../src/lib/staticCatalog'
import type { LcuStatus, Summoner } from '../../../src/types/status'

const cdn = 'https://cdn.test'

const champions = new Map([[103, { id: 'Ahri', name: 'Ahri (catalogue)' }]])
const spells = new Map([[4, { name: 'Flash', icon: `${cdn}/spell/Flash.png` }]])

const access: CatalogAccess = {
  version: ref('15.1.1'),
  profileIcon: (id) => `${cdn}/profileicon/${id}.png`,
  champion: (id) => champions.get(id),
  championIcon: (id) => {
    const champion = champions.get(id)
    return champion ? `${cdn}/champion/${champion.id}.png` : undefined
  },
  rune: () => undefined,
  item: () => undefined,
  spell: (id) => spells.get(id),
}

export const catalogModule = { useCatalog: () => access }

export const status = shallowRef<LcuStatus>({
  connected: true,
  phase: 'None',
  summoner: null,
  champSelect: null,
  error: null,
})

export function signIn(summoner: Partial<Summoner> | null) {
  status.value = {
    ...status.value,
    summoner: summoner && {
      puuid: 'client-puuid',
      gameName: 'Élodie',
      tagLine: 'EUW',
      summonerLevel: 100,
      profileIconId: 1,
      ...summoner,
    },
  }
}

export const statusModule = { useStatus: () => ({ status, loading: ref(false) }) }

/** A promise whose outcome the test decides later. */
export interface Deferred<T> {
  promise: Promise<T>
  resolve(value: T): void
  reject(reason: unknown): void
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((done, fail) => {
    resolve = done
    reject = fail
  })
  return { promise, resolve, reject }
}
