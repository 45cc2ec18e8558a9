import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest'
import { dataFiles, startFakeCdn, type CdnReply, type FakeCdn } from '../fakes/fakeCdn'

let cdn: FakeCdn

beforeAll(async () => {
  cdn = await startFakeCdn()
  vi.stubGlobal('__CDN_BASE_URL__', cdn.url)
})
afterAll(async () => {
  await cdn.close()
})
beforeEach(() => {
  cdn.requests.length = 0
  cdn.overrides.clear()
  cdn.holdData = false
})
afterEach(() => {
  cdn.release()
})

// Each test gets the module anew: the catalog lives for the page's life.
async function freshCatalog() {
  vi.resetModules()
  return await import('../../src/lib/staticCatalog')
}

async function settle(module: Awaited<ReturnType<typeof freshCatalog>>) {
  const catalog = module.useCatalog()
  await vi.waitFor(() => expect(catalog.champion(103)).toBeDefined())
  return catalog
}

describe('loading', () => {
  test('the version first, then the four French files in parallel, nothing after', async () => {
    const module = await freshCatalog()
    cdn.holdData = true
    const catalog = module.useCatalog()
    await cdn.heldRequests(4)

    // All four files are asked for before any of them has arrived.
    expect(cdn.requests[0]).toBe('/api/versions.json')
    expect(cdn.requests.slice(1).sort()).toEqual(dataFiles.map((file) => `/cdn/15.1.1/data/fr_FR/${file}`).sort())
    // The version is known at once; the maps are still empty.
    expect(catalog.version.value).toBe('15.1.1')
    expect(catalog.profileIcon(29)).toBe(`${cdn.url}/cdn/15.1.1/img/profileicon/29.png`)
    expect(catalog.champion(103)).toBeUndefined()
    expect(catalog.championIcon(103)).toBeUndefined()

    cdn.release()
    await vi.waitFor(() => expect(catalog.champion(103)).toBeDefined())
    expect(module.useCatalog()).toStrictEqual(catalog)
    expect(cdn.requests).toHaveLength(5)
  })

  test('entries, names and image URLs', async () => {
    const catalog = await settle(await freshCatalog())
    const base = cdn.url
    expect(catalog.champion(64)).toEqual({ id: 'LeeSin', name: 'Lee Sin' })
    expect(catalog.championIcon(62)).toBe(`${base}/cdn/15.1.1/img/champion/MonkeyKing.png`)
    // Styles and runes share one map; a stat shard is not in it.
    expect(catalog.rune(8100)).toEqual({ name: 'Domination', icon: `${base}/cdn/img/perk-images/Styles/7200_Domination.png` })
    expect(catalog.rune(8126)?.name).toBe('Coup bas')
    expect(catalog.rune(8229)?.icon).toBe(`${base}/cdn/img/perk-images/Styles/Sorcery/ArcaneComet/ArcaneComet.png`)
    expect(catalog.rune(5008)).toBeUndefined()
    expect(catalog.item(3089)).toEqual({ name: 'Coiffe de Rabadon', icon: `${base}/cdn/15.1.1/img/item/3089.png`, gold: 3600 })
    expect(catalog.item(3340)?.gold).toBe(0)
    expect(catalog.spell(4)).toEqual({ name: 'Saut éclair', icon: `${base}/cdn/15.1.1/img/spell/SummonerFlash.png` })
    expect(catalog.spell(99)).toBeUndefined()
  })

  test('profile and champion icons follow the current version; items keep the version of the load', async () => {
    const module = await freshCatalog()
    const catalog = await settle(module)
    catalog.version.value = '15.2.1'
    expect(catalog.profileIcon(1)).toBe(`${cdn.url}/cdn/15.2.1/img/profileicon/1.png`)
    expect(catalog.championIcon(103)).toBe(`${cdn.url}/cdn/15.2.1/img/champion/Ahri.png`)
    expect(catalog.item(1001)?.icon).toBe(`${cdn.url}/cdn/15.1.1/img/item/1001.png`)
    expect(catalog.spell(14)?.icon).toBe(`${cdn.url}/cdn/15.1.1/img/spell/SummonerDot.png`)
  })
})

describe('failures: no version, empty maps, no second attempt', () => {
  const versionList = '/api/versions.json'
  test.each<[string, string, CdnReply]>([
    ['an empty version list', versionList, { status: 200, body: '[]' }],
    ['an empty version text', versionList, { status: 200, body: '[""]' }],
    ['a version list that is not JSON', versionList, { status: 502, body: '<html>Bad Gateway</html>' }],
    ...dataFiles.map((file) => [`a ${file} that is not JSON`, file, { status: 500, body: '<h1>Erreur</h1>' }] as [string, string, CdnReply]),
    ['an item without gold (JSON error answer taken as data)', 'item.json', { status: 200, body: '{"data":{"1001":{"name":"Bottes"}}}' }],
    ['a JSON error answer for the champions', 'champion.json', { status: 404, body: '{"error":"not found"}' }],
    ['a rune style without slots', 'runesReforged.json', { status: 200, body: '[{"id":8100,"name":"Domination","icon":"x.png"}]' }],
  ])('%s', async (_name, suffix, reply) => {
    const module = await freshCatalog()
    cdn.overrides.set(suffix, reply)
    const expectedRequests = suffix === versionList ? 1 : 5
    const catalog = module.useCatalog()
    await vi.waitFor(() => expect(cdn.requests).toHaveLength(expectedRequests))
    await vi.waitFor(() => expect(catalog.version.value).toBeNull())

    module.useCatalog()
    module.useCatalog()
    await new Promise((done) => setTimeout(done, 200))
    expect(cdn.requests).toHaveLength(expectedRequests)
    expect(catalog.version.value).toBeNull()
    expect(catalog.profileIcon(29)).toBeUndefined()
    expect(catalog.champion(103)).toBeUndefined()
    expect(catalog.championIcon(103)).toBeUndefined()
    expect(catalog.rune(8100)).toBeUndefined()
    expect(catalog.item(1001)).toBeUndefined()
    expect(catalog.spell(4)).toBeUndefined()
  })

  test('a failing file takes away the version that was already shown', async () => {
    const module = await freshCatalog()
    cdn.holdData = true
    cdn.overrides.set('summoner.json', { status: 500, body: 'oops' })
    const catalog = module.useCatalog()
    await cdn.heldRequests(4)
    expect(catalog.version.value).toBe('15.1.1')
    cdn.release()
    await vi.waitFor(() => expect(catalog.version.value).toBeNull())
    expect(catalog.champion(103)).toBeUndefined()
  })

  test('an unreachable CDN', async () => {
    const { unreachableUrl } = await import('../fakes/http')
    vi.stubGlobal('__CDN_BASE_URL__', await unreachableUrl())
    try {
      const module = await freshCatalog()
      const catalog = module.useCatalog()
      // Any load against the closed port can only fail the same way.
      await module.loadCatalog()
      expect(catalog.version.value).toBeNull()
      expect(catalog.profileIcon(29)).toBeUndefined()
    } finally {
      vi.stubGlobal('__CDN_BASE_URL__', cdn.url)
    }
  })
})

test('cdnJson parses the body whatever the status', async () => {
  const { cdnJson } = await freshCatalog()
  cdn.overrides.set('/api/versions.json', { status: 503, body: '{"error":"maintenance"}' })
  await expect(cdnJson('/api/versions.json')).resolves.toEqual({ error: 'maintenance' })
})
