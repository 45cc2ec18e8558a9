// The page's persisted settings, kept as JSON in the web view's local storage.
import { reactive, watch } from 'vue'

export interface Settings {
  /** Import the first build of the list when the pick is locked. */
  autoImport: boolean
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
