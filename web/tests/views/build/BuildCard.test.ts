// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import type { Build, BuildList } from '../../../src/types/service'
import type { RecommendedPage } from '../../../src/types/commands'
import { catalogData, deferred, fakeCatalog, installFakeShell } from './fakes'

vi.mock('../../../src/lib/staticCatalog', async () => (await import('./fakes')).catalogModule)
vi.mock('../../../src/lib/serviceClient', () => ({ fetchBuilds: vi.fn() }))

const { fetchBuilds } = await import('../../../src/lib/serviceClient')
const { default: BuildCard } = await import('../../../src/components/BuildCard.vue')
const { useSettings } = await import('../../../src/lib/settingsStore')

type Deferred<T> = ReturnType<typeof deferred<T>>
let serviceAnswers: Deferred<BuildList | null>[]
let shell: ReturnType<typeof installFakeShell>
let wrapper: VueWrapper | undefined

beforeEach(() => {
  fakeCatalog.version.value = '15.24.1'
  fakeCatalog.data.value = catalogData()
  useSettings().autoImport = true
  serviceAnswers = []
  vi.mocked(fetchBuilds).mockReset()
  vi.mocked(fetchBuilds).mockImplementation(() => {
    const answer = deferred<BuildList | null>()
    serviceAnswers.push(answer)
    return answer.promise
  })
  shell = installFakeShell()
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  delete window.__CORVANE_SHELL__
})

function page(position: string, keystone = 8112): RecommendedPage {
  return { position, primaryStyleId: 8100, subStyleId: 8200, perks: [keystone, 1, 2, 3, 8226, 5, 5008, 5008, 5001], spells: [4, 14] }
}

function serviceBuild(role: string, title: string, extra: Partial<Build> = {}): Build {
  return {
    role,
    title,
    author: 'Corvane',
    patch: '15.24',
    runes: { primaryStyleId: 8100, subStyleId: 8200, perks: [8112, 1, 2, 3, 4, 5, 5008, 5008, 5001] },
    spells: [4, 14],
    items: [{ title: 'Départ', ids: [1056] }],
    ...extra,
  }
}

async function mountCard(props: { championId: number; assignedPosition: string | null; locked: boolean }) {
  wrapper = mount(BuildCard, { props })
  await flushPromises()
  return wrapper
}

/** Answers the card's latest pair of list requests. */
async function answerLists(builds: Build[] | null, pages: RecommendedPage[] | string) {
  serviceAnswers[serviceAnswers.length - 1].resolve(builds === null ? null : { builds })
  const call = shell.last('lcu_recommended_pages')
  if (typeof pages === 'string') call.reject(pages)
  else call.resolve(pages)
  await flushPromises()
}

const tabTitles = (card: VueWrapper) => card.findAll('[data-test="tabs"] button').map((tab) => tab.text())
const shownTitle = (card: VueWrapper) => card.find('[data-test="build-title"]').text()
const stepTexts = (card: VueWrapper) => card.findAll('[data-test="step"]').map((step) => step.text())
const importButton = (card: VueWrapper) => card.find('[data-test="actions"] button')

const ahriExample = 'Mid · Électrocution'

describe('the list of builds', () => {
  it('shows the example build at once, then adds the client pages; the lock imports only once both have arrived', async () => {
    const card = await mountCard({ championId: 103, assignedPosition: 'middle', locked: true })

    expect(fetchBuilds).toHaveBeenCalledWith(103)
    expect(shell.last('lcu_recommended_pages').args).toEqual({ championId: 103, position: 'middle' })
    expect(shownTitle(card)).toBe(ahriExample)
    expect(tabTitles(card)).toEqual([])

    serviceAnswers[0].resolve(null)
    await flushPromises()
    expect(shell.of('import_build')).toHaveLength(0)

    shell.last('lcu_recommended_pages').resolve([page('middle'), page('middle')])
    await flushPromises()
    expect(tabTitles(card)).toEqual([ahriExample, 'Client LoL · Milieu 1', 'Client LoL · Milieu 2'])

    expect(shell.of('import_build')).toHaveLength(1)
    expect(shell.last('import_build').args).toEqual({
      request: {
        championId: 103,
        championName: 'Ahri',
        runes: { primaryStyleId: 8100, subStyleId: 8200, perks: [8112, 8143, 8140, 8106, 8226, 8210, 5008, 5008, 5001] },
        spells: [4, 14],
        itemBlocks: [
          { title: 'Départ', ids: [1056, 2003, 2003] },
          { title: 'Cœur du build', ids: [4646, 3020, 4645, 3089] },
          { title: 'Situationnel', ids: [3157, 3135, 3102] },
        ],
      },
    })
    expect(importButton(card).text()).toBe('Import…')
    expect(importButton(card).attributes('disabled')).toBeDefined()

    shell.last('import_build').resolve([
      { label: 'Runes', error: null },
      { label: 'Sorts', error: null },
      { label: 'Objets', error: 'Erreur 500' },
    ])
    await flushPromises()
    expect(card.find('[data-test="actions"]').text()).toContain('Importé automatiquement :')
    expect(stepTexts(card)).toEqual(['✓ Runes', '✓ Sorts', '✗ Objets : Erreur 500'])
    expect(card.find('[data-test="step"]:last-child .text-red-300').text()).toBe('✗ Objets')
    expect(importButton(card).text()).toBe('Importer')
  })

  it('puts the service builds of the position first, then the examples, then the client pages numbered across positions', async () => {
    const card = await mountCard({ championId: 103, assignedPosition: 'top', locked: false })
    await answerLists(
      [serviceBuild('middle', 'S mid'), serviceBuild('top', 'S top 1'), serviceBuild('top', 'S top 2')],
      [page(''), page('top'), page('middle'), page('aram')],
    )
    expect(tabTitles(card)).toEqual([
      'S top 1',
      'S top 2',
      'S mid',
      ahriExample,
      'Client LoL · page 1',
      'Client LoL · Haut 2',
      'Client LoL · Milieu 3',
      'Client LoL · page 4',
    ])
  })

  it.each([
    { what: 'a known champion', data: catalogData(), text: 'Pas encore de build pour Lee Sin.' },
    { what: 'no catalog', data: null, text: 'Pas encore de build pour ce champion.' },
  ])('waits for both answers, then says there is no build ($what); a refused page request shows nothing', async ({ data, text }) => {
    fakeCatalog.data.value = data
    const card = await mountCard({ championId: 64, assignedPosition: null, locked: false })
    expect(card.text()).toContain('Chargement des builds…')
    await answerLists(null, 'Client LoL non détecté')
    expect(card.text()).not.toContain('Chargement')
    expect(card.text()).toContain(text)
    expect(card.text()).not.toContain('Client LoL non détecté')
  })

  it.each([
    { version: '15.24.1', line: 'Patch 15.24 · recommandé par Riot' },
    { version: null, line: 'Patch · recommandé par Riot' },
  ])('a client page takes the patch of the catalog version $version; one build shows no tabs', async ({ version, line }) => {
    fakeCatalog.version.value = version
    const card = await mountCard({ championId: 64, assignedPosition: 'jungle', locked: false })
    await answerLists([], [page('jungle')])
    fakeCatalog.version.value = '16.1.1'
    await flushPromises()
    expect(card.find('[data-test="patch"]').text().replace(/\s+/g, ' ')).toBe(line)
    expect(card.find('[data-test="tabs"]').exists()).toBe(false)
    expect(card.text()).toContain("Le client ne recommande pas d'objets : l'import règle seulement les runes et les sorts.")
  })

  it('drops the answers for a champion or a position that the card has left', async () => {
    const card = await mountCard({ championId: 64, assignedPosition: 'top', locked: false })
    await card.setProps({ championId: 86 })
    // Lee Sin's answers arrive late.
    serviceAnswers[0].resolve({ builds: [serviceBuild('top', 'Lee Sin build')] })
    shell.of('lcu_recommended_pages')[0].resolve([page('top')])
    await flushPromises()
    expect(tabTitles(card)).toEqual([])
    expect(shownTitle(card)).toBe('Top · Conquérant')

    await card.setProps({ assignedPosition: 'jungle' })
    expect(shell.last('lcu_recommended_pages').args).toEqual({ championId: 86, position: 'jungle' })
    // The answers for "top" arrive after the position changed.
    serviceAnswers[1].resolve({ builds: [serviceBuild('top', 'Garen top')] })
    shell.of('lcu_recommended_pages')[1].resolve([page('top')])
    await flushPromises()
    expect(card.text()).not.toContain('Garen top')

    await answerLists([serviceBuild('jungle', 'Garen jungle')], [])
    expect(tabTitles(card)).toEqual(['Garen jungle', 'Top · Conquérant'])
  })
})

describe('automatic import', () => {
  async function answerImport(steps = [{ label: 'Runes', error: null }]) {
    shell.last('import_build').resolve(steps)
    await flushPromises()
  }

  it('imports once per champion for the life of the card', async () => {
    const card = await mountCard({ championId: 103, assignedPosition: 'middle', locked: false })
    await answerLists([], [page('middle')])
    expect(shell.of('import_build')).toHaveLength(0)

    await card.setProps({ locked: true })
    expect(shell.of('import_build')).toHaveLength(1)
    await answerImport()

    // A new position reloads the lists but does not import again, nor does a repeated lock.
    await card.setProps({ assignedPosition: 'top' })
    await answerLists([], [page('top')])
    await card.setProps({ locked: false })
    await card.setProps({ locked: true })
    expect(shell.of('import_build')).toHaveLength(1)

    // Another champion in the same card imports once locked and loaded.
    await card.setProps({ championId: 64 })
    expect(shell.of('import_build')).toHaveLength(1)
    await answerLists([], [page('top', 8100)])
    expect(shell.of('import_build')).toHaveLength(2)
    expect(shell.last('import_build').args).toMatchObject({
      request: { championId: 64, championName: 'Lee Sin', itemBlocks: [] },
    })
  })

  it('turning the setting on after the lock imports nothing until the champion changes', async () => {
    useSettings().autoImport = false
    const card = await mountCard({ championId: 103, assignedPosition: 'middle', locked: true })
    await answerLists([], [])
    expect(shell.of('import_build')).toHaveLength(0)

    await card.find('input[type="checkbox"]').setValue(true)
    expect(useSettings().autoImport).toBe(true)
    await flushPromises()
    expect(shell.of('import_build')).toHaveLength(0)

    await card.setProps({ championId: 86 })
    await answerLists([], [])
    expect(shell.of('import_build')).toHaveLength(1)
    expect(shell.last('import_build').args).toMatchObject({ request: { championName: 'Garen' } })
  })

  it('a manual import before the lock does not count: the lock still imports the first build', async () => {
    const card = await mountCard({ championId: 103, assignedPosition: 'middle', locked: false })
    await answerLists([], [page('middle')])
    await card.findAll('[data-test="tabs"] button')[1].trigger('click')
    await importButton(card).trigger('click')
    expect(shell.last('import_build').args).toMatchObject({ request: { itemBlocks: [] } })
    await answerImport([{ label: 'Runes', error: null }, { label: 'Sorts', error: null }])
    expect(card.text()).not.toContain('Importé automatiquement')
    expect(stepTexts(card)).toEqual(['✓ Runes', '✓ Sorts'])

    await card.setProps({ locked: true })
    expect(shell.of('import_build')).toHaveLength(2)
    expect(shownTitle(card)).toBe(ahriExample)
    expect((shell.last('import_build').args.request as { itemBlocks: unknown[] }).itemBlocks).toHaveLength(3)
  })

  it('waits for the card’s running import before it writes into the client', async () => {
    const card = await mountCard({ championId: 103, assignedPosition: 'middle', locked: false })
    await answerLists([], [page('middle')])
    await card.findAll('[data-test="tabs"] button')[1].trigger('click')
    await importButton(card).trigger('click')

    await card.setProps({ locked: true })
    expect(shell.runningImports()).toBe(1)
    expect(shell.of('import_build')).toHaveLength(1)

    shell.last('import_build').reject('Client LoL non détecté')
    await flushPromises()
    expect(shell.of('import_build')).toHaveLength(2)
    expect(shell.runningImports()).toBe(1)
    expect(shownTitle(card)).toBe(ahriExample)
    expect((shell.last('import_build').args.request as { itemBlocks: unknown[] }).itemBlocks).toHaveLength(3)

    await answerImport([{ label: 'Runes', error: null }])
    expect(card.text()).toContain('Importé automatiquement :')
    expect(card.find('[data-test="import-error"]').exists()).toBe(false)
    expect(shell.of('import_build')).toHaveLength(2)
  })

  // Values as a hand edit or another version of the page may have stored them.
  it.each([
    { stored: true, on: true },
    { stored: false, on: false },
    { stored: 'false', on: false },
    { stored: 1, on: false },
    { stored: 'true', on: false },
  ])('a stored value of $stored: the checkbox and the lock agree (on: $on)', async ({ stored, on }) => {
    useSettings().autoImport = stored
    const card = await mountCard({ championId: 103, assignedPosition: 'middle', locked: true })
    await answerLists([], [])
    expect((card.find('input[type="checkbox"]').element as HTMLInputElement).checked).toBe(on)
    expect(shell.of('import_build')).toHaveLength(on ? 1 : 0)
  })

  it('fires when the catalog’s champion arrives after the lock and after the lists', async () => {
    fakeCatalog.data.value = null
    const card = await mountCard({ championId: 103, assignedPosition: 'middle', locked: true })
    await answerLists([serviceBuild('middle', 'Service mid')], [page('middle')])
    expect(shell.of('import_build')).toHaveLength(0)

    fakeCatalog.data.value = catalogData()
    await flushPromises()
    expect(shell.of('import_build')).toHaveLength(1)
    expect(shownTitle(card)).toBe('Service mid')
    expect(shell.last('import_build').args).toMatchObject({ request: { championId: 103, championName: 'Ahri' } })
  })

  it('never fires without a catalog, and "Importer" then does nothing', async () => {
    fakeCatalog.data.value = null
    const card = await mountCard({ championId: 103, assignedPosition: 'middle', locked: true })
    await answerLists([serviceBuild('middle', 'Service mid')], [])
    expect(shownTitle(card)).toBe('Service mid')
    await importButton(card).trigger('click')
    await flushPromises()
    expect(shell.of('import_build')).toHaveLength(0)
    expect(card.find('[data-test="actions"]').text()).toBe('Importer')
  })
})

describe('import outcomes', () => {
  it('a rejection shows its text in red; a tab click clears the steps but keeps the error', async () => {
    const card = await mountCard({ championId: 103, assignedPosition: 'middle', locked: false })
    await answerLists([], [page('middle')])

    await importButton(card).trigger('click')
    shell.last('import_build').resolve([{ label: 'Runes', error: null }])
    await flushPromises()
    expect(stepTexts(card)).toEqual(['✓ Runes'])
    await card.findAll('[data-test="tabs"] button')[1].trigger('click')
    expect(stepTexts(card)).toEqual([])

    await importButton(card).trigger('click')
    expect(shell.last('import_build').args).toMatchObject({ request: { itemBlocks: [] } })
    shell.last('import_build').reject('arguments invalides : spells')
    await flushPromises()
    const error = card.find('[data-test="import-error"]')
    expect(error.text()).toBe('arguments invalides : spells')
    expect(error.classes()).toContain('text-red-300')
    expect(stepTexts(card)).toEqual([])

    await card.findAll('[data-test="tabs"] button')[0].trigger('click')
    expect(card.find('[data-test="import-error"]').exists()).toBe(true)
  })

  it('a running import still reports its own outcome after a tab click', async () => {
    const card = await mountCard({ championId: 103, assignedPosition: 'middle', locked: false })
    await answerLists([], [page('middle')])
    await importButton(card).trigger('click')
    await card.findAll('[data-test="tabs"] button')[1].trigger('click')
    shell.last('import_build').resolve([{ label: 'Runes', error: null }, { label: 'Sorts', error: 'uniquement pendant la sélection des champions' }])
    await flushPromises()
    expect(stepTexts(card)).toEqual(['✓ Runes', '✗ Sorts : uniquement pendant la sélection des champions'])
  })
})

describe('detail of the selected build', () => {
  const stats = (extra: Partial<NonNullable<Build['stats']>>) => ({
    wins: 523,
    games: 1000,
    pickRate: 0.123,
    runes: { wins: 30, games: 1200 },
    core: { wins: 0, games: 0 },
    ...extra,
  })

  it.each([
    {
      what: 'a winning build without core figures',
      stats: stats({}),
      parts: ['52,3 % de victoires sur 1 000 parties', 'joué dans 12 % des parties', 'ces runes : 2,5 % (1200)'],
      absent: 'ces 3 objets',
      colour: 'text-emerald-300',
    },
    {
      what: 'no games',
      stats: stats({ wins: 0, games: 0, core: { wins: 2, games: 3 } }),
      parts: ['0,0 % de victoires sur 0 parties', 'ces 3 objets : 66,7 % (3)'],
      absent: 'NaN',
      colour: 'text-red-300',
    },
  ])('statistics line: $what', async ({ stats, parts, absent, colour }) => {
    const card = await mountCard({ championId: 64, assignedPosition: null, locked: false })
    await answerLists([serviceBuild('top', 'Avec stats', { stats })], [])
    const line = card.find('[data-test="stats"]').text().replace(/\s+/g, ' ').replace(/\u202f/g, ' ')
    for (const part of parts) expect(line).toContain(part)
    expect(line).not.toContain(absent)
    expect(card.find('[data-test="win-rate"]').classes()).toContain(colour)
  })

  it('shows runes, shards, spells, skills and every item, repeats included', async () => {
    const card = await mountCard({ championId: 64, assignedPosition: null, locked: false })
    const build = serviceBuild('top', 'Complet', {
      runes: { primaryStyleId: 8100, subStyleId: 8200, perks: [8112, 1, 2, 3, 8226, 5, 5008, 5002, 5011, 5001] },
      items: [{ title: 'Départ', ids: [1056, 2003, 2003, 3340] }],
      skills: 'Q > E > W',
    })
    await answerLists([build], [])
    const runes = card.find('[data-test="runes"]').text()
    expect(runes).toContain('Domination')
    expect(runes).toContain('Électrocution')
    expect(runes).toContain('Flux de mana')
    expect(card.findAll('[data-test="shard"]').map((shard) => shard.text())).toEqual([
      'Force adaptative',
      '#5002',
      'PV',
      '#5001',
    ])
    expect(card.findAll('[data-test="spell"]').map((spell) => spell.text())).toEqual(['Saut éclair', 'Embrasement'])
    expect(card.find('[data-test="skills"]').text().replace(/\s+/g, '')).toBe('CompétencesàmonterenprioritéQ›E›W')
    expect(card.findAll('[data-test="item"]').map((item) => item.findAll('span').map((part) => part.text()).join(' | '))).toEqual([
      'Anneau de Doran | 400 PO',
      'Potion de soin | 50 PO',
      'Potion de soin | 50 PO',
      'Totem furtif',
    ])
    expect(card.find('[data-test="item"] img').attributes('title')).toBe('Anneau de Doran')
  })
})
