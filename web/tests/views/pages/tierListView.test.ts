// @vitest-environment happy-dom
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { beforeEach, describe, expect, test, vi } from 'vitest'
import TierListView from '../../../src/views/TierListView.vue'
import { fetchTierList } from '../../../src/lib/serviceClient'
import type { TierEntry, TierList } from '../../../src/types/service'
import { deferred, type Deferred } from './fakes'

vi.mock('../../../src/lib/staticCatalog', async () => (await import('./fakes')).catalogModule)
vi.mock('../../../src/lib/serviceClient', () => ({ fetchTierList: vi.fn() }))

// Every request waits for the test; `asked` holds them in order.
let asked: { role: string; answer: Deferred<TierList> }[]

beforeEach(() => {
  asked = []
  vi.mocked(fetchTierList).mockReset()
  vi.mocked(fetchTierList).mockImplementation((role: string) => {
    const answer = deferred<TierList>()
    asked.push({ role, answer })
    return answer.promise
  })
})

const footer = 'Tier calculé sur le winrate, lissé vers 50 % pour les champions peu joués.'
const emptyText = 'Pas encore assez de parties à ce poste (minimum 200 par champion).'

function entry(fields: Partial<TierEntry>): TierEntry {
  return { championId: 103, tier: 'S', wins: 523, games: 1000, pickRate: 0.084, ...fields }
}

const buttons = (wrapper: VueWrapper) => wrapper.findAll('button')
const selected = (wrapper: VueWrapper) => buttons(wrapper).filter((button) => button.classes().includes('border-gold'))
const rows = (wrapper: VueWrapper) => wrapper.findAll('tbody tr')
const clickRole = async (wrapper: VueWrapper, label: string) => {
  await buttons(wrapper).find((button) => button.text() === label)!.trigger('click')
  await flushPromises()
}

async function settle(index: number, outcome: TierList | Error) {
  const { answer } = asked[index]
  if (outcome instanceof Error) answer.reject(outcome)
  else answer.resolve(outcome)
  await flushPromises()
}

test('starts on "middle", loading, with the role buttons in order and the footer', async () => {
  const wrapper = mount(TierListView)
  expect(asked.map((request) => request.role)).toEqual(['middle'])
  expect(buttons(wrapper).map((button) => button.text())).toEqual(['Haut', 'Jungle', 'Milieu', 'Bas', 'Support'])
  expect(selected(wrapper).map((button) => button.text())).toEqual(['Milieu'])
  expect(selected(wrapper)[0].classes()).toContain('text-gold')
  expect(wrapper.text()).toContain('Chargement…')
  expect(wrapper.text()).not.toContain('Patch')
  expect(wrapper.text()).toContain(footer)
})

test('a list: patch line and one row per entry in the order received', async () => {
  const wrapper = mount(TierListView)
  await settle(0, {
    patch: '15.1',
    entries: [
      entry({ championId: 999, tier: 'D', wins: 6172, games: 12345, pickRate: 0.005 }),
      entry({ championId: 103, tier: 'S', wins: 6173, games: 12345, pickRate: 0.156 }),
    ],
  })
  expect(wrapper.text()).toContain('Patch 15.1 · classées Émeraude et plus · EUW')
  expect(wrapper.text()).not.toContain('Chargement…')
  expect(wrapper.findAll('thead th').map((th) => th.text())).toEqual([
    'Tier',
    'Champion',
    'Victoires',
    'Popularité',
    'Parties',
  ])
  const cells = rows(wrapper).map((row) => row.findAll('td').map((cell) => cell.text()))
  expect(cells).toEqual([
    ['D', '#999', '50,0 %', '1 %', '12\u202f345'],
    ['S', 'Ahri (catalogue)', '50,0 %', '16 %', '12\u202f345'],
  ])
  // Both read 50,0 %, but the colour follows the unrounded ratio: 6172/12345 is
  // just below one half (red), 6173/12345 just above (emerald).
  expect(rows(wrapper)[0].findAll('td')[2].classes()).toContain('text-red-300')
  expect(rows(wrapper)[1].findAll('td')[2].classes()).toContain('text-emerald-300')
  expect(rows(wrapper)[1].find('img').attributes('src')).toMatch(/\/champion\/Ahri\.png$/)
  expect(rows(wrapper)[0].find('span.size-8').attributes('title')).toBe('#999')
})

test('an entry without games shows no win rate: "—", in red, and the rest of its row', async () => {
  const wrapper = mount(TierListView)
  await settle(0, { patch: '15.1', entries: [entry({ wins: 0, games: 0, pickRate: 0 })] })
  const cells = rows(wrapper)[0].findAll('td')
  expect(cells.map((cell) => cell.text())).toEqual(['S', 'Ahri (catalogue)', '—', '0 %', '0'])
  expect(cells[2].classes()).toContain('text-red-300')
})

test.each([
  { tier: 'S', classes: ['bg-gold', 'text-ink'] },
  { tier: 'A', classes: ['bg-emerald-400/80', 'text-ink'] },
  { tier: 'B', classes: ['bg-sky-400/70', 'text-ink'] },
  { tier: 'C', classes: ['bg-slate-500', 'text-white'] },
  { tier: 'D', classes: ['bg-red-400/70', 'text-ink'] },
  { tier: 'E', classes: [] },
])('tier badge $tier', async ({ tier, classes }) => {
  const wrapper = mount(TierListView)
  await settle(0, { patch: '15.1', entries: [entry({ tier })] })
  const badge = rows(wrapper)[0].find('td span')
  expect(badge.text()).toBe(tier)
  expect(badge.classes()).toEqual(expect.arrayContaining(['size-7', 'font-bold', ...classes]))
  expect(badge.classes().filter((name) => /^(bg|text)-/.test(name))).toEqual(classes)
})

test('a list without entries keeps its patch in the header', async () => {
  const wrapper = mount(TierListView)
  await settle(0, { patch: '15.2', entries: [] })
  expect(wrapper.text()).toContain(emptyText)
  expect(wrapper.text()).toContain('Patch 15.2 · classées Émeraude et plus · EUW')
  expect(wrapper.find('table').exists()).toBe(false)
})

describe('changing the role', () => {
  test('keeps the previous list until the new answer, which replaces it', async () => {
    const wrapper = mount(TierListView)
    await settle(0, { patch: '15.1', entries: [entry({ championId: 103 })] })
    await clickRole(wrapper, 'Haut')
    expect(asked.map((request) => request.role)).toEqual(['middle', 'top'])
    expect(selected(wrapper).map((button) => button.text())).toEqual(['Haut'])
    expect(wrapper.text()).not.toContain('Chargement…')
    expect(rows(wrapper)).toHaveLength(1)

    await settle(1, { patch: '15.1', entries: [entry({ championId: 86 }), entry({ championId: 999 })] })
    expect(rows(wrapper).map((row) => row.findAll('td')[1].text())).toEqual(['#86', '#999'])
  })

  test('a failure removes the list and shows its message in muted text; the buttons still work', async () => {
    const wrapper = mount(TierListView)
    await settle(0, { patch: '15.1', entries: [entry({})] })
    await clickRole(wrapper, 'Jungle')
    await settle(1, new Error('Backend injoignable. Démarré ?'))
    expect(wrapper.find('table').exists()).toBe(false)
    expect(wrapper.text()).not.toContain('Patch')
    const message = wrapper.findAll('p').find((p) => p.text() === 'Backend injoignable. Démarré ?')!
    expect(message.classes()).toContain('text-slate-400')
    expect(message.classes().some((name) => name.includes('red'))).toBe(false)

    await clickRole(wrapper, 'Support')
    expect(asked.map((request) => request.role)).toEqual(['middle', 'jungle', 'utility'])
    // The error is cleared at once; with no list the view says it is loading.
    expect(wrapper.text()).not.toContain('Backend injoignable.')
    expect(wrapper.text()).toContain('Chargement…')
    await settle(2, { patch: '15.1', entries: [entry({})] })
    expect(rows(wrapper)).toHaveLength(1)
  })

  test('a late answer for an earlier role is dropped', async () => {
    const wrapper = mount(TierListView)
    await clickRole(wrapper, 'Bas')
    await settle(1, { patch: 'bas', entries: [entry({ championId: 86 })] })
    await settle(0, { patch: 'milieu', entries: [] })
    expect(wrapper.text()).toContain('Patch bas')
    expect(rows(wrapper)).toHaveLength(1)
  })

  test('each showing starts again on "middle"', async () => {
    mount(TierListView).unmount()
    await clickRole(mount(TierListView), 'Haut')
    mount(TierListView)
    expect(asked.map((request) => request.role)).toEqual(['middle', 'middle', 'top', 'middle'])
  })
})
