// The page's persisted settings, kept as JSON in the web view's local storage.
import { reactive, watch } from 'vue'

export interface Settings {
  /**
   * Import the first build of the list when the pick is locked. A stored value
   * is taken as it is, of whatever type; read it through `isAutoImportOn`.
   */
  autoImport: unknown
  /** Keys written by another version of the page are kept and written back. */
  [key: string]: unknown
}

export const settingsKey = 'corvane:settings'

export const defaultSettings: Readonly<Settings> = Object.freeze({ autoImport: true })

/**
 * The defaults overlaid with the stored object. An unreadable storage, a text
 * that is not JSON or a JSON value that is not an object gives the defaults.
 */
export function loadSettings(): Settings {
  try {
    const parsed: unknown = JSON.parse(globalThis.localStorage.getItem(settingsKey) ?? '{}')
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return { ...defaultSettings }
    return { ...defaultSettings, ...(parsed as Record<string, unknown>) }
  } catch {
    return { ...defaultSettings }
  }
}

const settings: Settings = reactive(loadSettings())

// Written back whole after every change; a failed write leaves the setting for
// this page's life only.
watch(
  settings,
  () => {
    try {
      globalThis.localStorage.setItem(settingsKey, JSON.stringify(settings))
    } catch {
      // Nothing to do: the in-memory record still holds the change.
    }
  },
  { deep: true },
)

export function useSettings(): Settings {
  return settings
}

/**
 * The one rule for the automatic import, for its checkbox and for the import
 * itself: on exactly when the value is `true`; any other value is off.
 */
export function isAutoImportOn(current: Settings): boolean {
  return current.autoImport === true
}
