// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'

const key = 'corvane:settings'

async function freshStore() {
  vi.resetModules()
  return import('../../../src/lib/settingsStore')
}

beforeEach(() => localStorage.clear())
afterEach(() => vi.unstubAllGlobals())

describe('loading', () => {
  it.each([
    { what: 'nothing stored', stored: null, settings: { autoImport: true } },
    { what: 'automatic import off', stored: '{"autoImport":false}', settings: { autoImport: false } },
    { what: 'a text that is not JSON', stored: '{autoImport:false', settings: { autoImport: true } },
    { what: 'JSON that is not an object', stored: '[false]', settings: { autoImport: true } },
    { what: 'null', stored: 'null', settings: { autoImport: true } },
    { what: 'other keys', stored: '{"theme":"dark"}', settings: { autoImport: true, theme: 'dark' } },
    { what: 'a value of another type', stored: '{"autoImport":"non"}', settings: { autoImport: 'non' } },
  ])('$what', async ({ stored, settings }) => {
    if (stored !== null) localStorage.setItem(key, stored)
    const { loadSettings, useSettings } = await freshStore()
    expect(loadSettings()).toEqual(settings)
    expect({ ...useSettings() }).toEqual(settings)
  })

  it.each([
    { stored: 'true', on: true },
    { stored: 'false', on: false },
    { stored: '"false"', on: false },
    { stored: '1', on: false },
    { stored: '"true"', on: false },
  ])('a stored autoImport of $stored is kept as it is and reads as on: $on', async ({ stored, on }) => {
    localStorage.setItem(key, `{"autoImport":${stored}}`)
    const { isAutoImportOn, useSettings } = await freshStore()
    expect(useSettings().autoImport).toEqual(JSON.parse(stored))
    expect(isAutoImportOn(useSettings())).toBe(on)
  })

  it('an unreadable storage gives the defaults', async () => {
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('refusé')
      },
    })
    const { loadSettings, defaultSettings } = await freshStore()
    expect(loadSettings()).toEqual({ autoImport: true })
    expect(defaultSettings).toEqual({ autoImport: true })
  })
})

describe('saving', () => {
  it('writes nothing until a change, then the whole record, other keys included', async () => {
    localStorage.setItem(key, '{"theme":"dark"}')
    const setItem = vi.spyOn(Storage.prototype, 'setItem')
    const { useSettings, settingsKey } = await freshStore()
    expect(settingsKey).toBe(key)
    await nextTick()
    expect(setItem).not.toHaveBeenCalled()

    useSettings().autoImport = false
    await nextTick()
    expect(JSON.parse(localStorage.getItem(key)!)).toEqual({ autoImport: false, theme: 'dark' })
    setItem.mockRestore()
  })

  it('a failed write is ignored and the setting holds for the page', async () => {
    vi.stubGlobal('localStorage', {
      getItem: () => '{"autoImport":true}',
      setItem: () => {
        throw new Error('plein')
      },
    })
    const { useSettings } = await freshStore()
    useSettings().autoImport = false
    await nextTick()
    expect(useSettings().autoImport).toBe(false)
  })
})
