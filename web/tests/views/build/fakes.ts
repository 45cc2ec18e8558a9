// Stand-ins for the static-data catalog and the shell bridge, controlled by the
// build-card tests.
import { ref, shallowRef } from 'vue'
import { vi } from 'vitest'
import type { CatalogAccess } from '../../../src/lib/staticCatalog'
import type { StaticCatalog } from '../../../src/types/catalog'

export function catalogData(): StaticCatalog {
  return {
    champions: new Map([
      [103, { id: 'Ahri', name: 'Ahri' }],
      [64, { id: 'LeeSin', name: 'Lee Sin' }],
      [86, { id: 'Garen', name: 'Garen' }],
    ]),
    runes: new Map([
      [8100, { name: 'Domination', icon: 'r/8100.png' }],
      [8200, { name: 'Sorcellerie', icon: 'r/8200.png' }],
      [8112, { name: 'Électrocution', icon: 'r/8112.png' }],
      [8226, { name: 'Flux de mana', icon: 'r/8226.png' }],
    ]),
    items: new Map([
      [1056, { name: 'Anneau de Doran', icon: 'i/1056.png', gold: 400 }],
      [2003, { name: 'Potion de soin', icon: 'i/2003.png', gold: 50 }],
      [3340, { name: 'Totem furtif', icon: 'i/3340.png', gold: 0 }],
    ]),
    spells: new Map([
      [4, { name: 'Saut éclair', icon: 's/4.png' }],
      [14, { name: 'Embrasement', icon: 's/14.png' }],
    ]),
  }
}

/** The catalog's state: `data` null is the empty (or failed) catalog. */
export const fakeCatalog = {
  version: ref<string | null>('15.24.1'),
  data: shallowRef<StaticCatalog | null>(catalogData()),
}

const access: CatalogAccess = {
  version: fakeCatalog.version,
  profileIcon: () => undefined,
  champion: (id) => fakeCatalog.data.value?.champions.get(id),
  championIcon: (id) => {
    const champion = fakeCatalog.data.value?.champions.get(id)
    return champion ? `c/${champion.id}.png` : undefined
  },
  rune: (id) => fakeCatalog.data.value?.runes.get(id),
  item: (id) => fakeCatalog.data.value?.items.get(id),
  spell: (id) => fakeCatalog.data.value?.spells.get(id),
}

export const catalogModule = { useCatalog: () => access }

export interface PendingCall {
  command: string
  args: Record<string, unknown>
  resolve(value: unknown): void
  reject(reason: unknown): void
  settled: boolean
}

/** The shell's injected bridge; every command waits for the test's answer. */
export function installFakeShell() {
  const calls: PendingCall[] = []
  const shell = {
    transformCallback: vi.fn(() => 0),
    invoke: vi.fn((command: string, args: Record<string, unknown> = {}) => {
      return new Promise((resolve, reject) => {
        const call: PendingCall = {
          command,
          args,
          settled: false,
          resolve: (value) => {
            call.settled = true
            resolve(value)
          },
          reject: (reason) => {
            call.settled = true
            reject(reason)
          },
        }
        calls.push(call)
      })
    }),
  }
  window.__CORVANE_SHELL__ = shell
  return {
    calls,
    of: (command: string) => calls.filter((call) => call.command === command),
    last(command: string): PendingCall {
      const found = calls.filter((call) => call.command === command)
      if (found.length === 0) throw new Error(`no call of ${command}`)
      return found[found.length - 1]
    },
    /** Imports that were started and have not been answered yet. */
    runningImports: () => calls.filter((call) => call.command === 'import_build' && !call.settled).length,
  }
}

export function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}
