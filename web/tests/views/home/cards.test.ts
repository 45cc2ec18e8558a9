// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils'
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { match, participant } from '../../fixtures/matches'
import type { Match } from '../../../src/types/service'

// The CDN's fixture files, served to the page's fetch. (The fake CDN server
// cannot be started under the DOM environment, whose URL is not Node's.)
const cdnUrl = 'http://cdn.test'
const fixtureDir = join(process.cwd(), 'tests/fixtures/cdn')

beforeAll(() => {
  vi.stubGlobal('__CDN_BASE_URL__', cdnUrl)
  vi.stubGlobal('__SERVICE_BASE_URL__', 'http://127.0.0.1:9')
  vi.stubGlobal('fetch', async (url: string) => {
    const path = String(url).slice(cdnUrl.length)
    const file = path === '/api/versions.json' ? 'versions.json' : /\/data\/fr_FR\/(\w+\.json)$/.exec(path)?.[1]
    if (!file) return new Response('', { status: 404 })
    return new Response(readFileSync(join(fixtureDir, file), 'utf8'), { headers: { 'content-type': 'application/json' } })
  })
})
afterAll(() => {
  vi.unstubAllGlobals()
})

function testRouter() {
  return createRouter({ history: createMemoryHistory(), routes: [{ path: '/:rest(.*)*', component: { render: () => null } }] })
}

// A fresh catalog per test file section; it lives for the page's life.
async function loadedCatalog() {
  const { useCatalog } = await import('../../../src/lib/staticCatalog')
  const catalog = useCatalog()
  await vi.waitFor(() => expect(catalog.item(3089)).toBeDefined())
  return catalog
}

describe('ItemRow', () => {
  test('known items show their icon and name; 0 and unknown ids are empty slots; the trinket is round and set apart', async () => {
    await loadedCatalog()
    const ItemRow = (await import('../../../src/components/ItemRow.vue')).default
    const wrapper = mount(ItemRow, { props: { items: [3089, 0, 9999, 0, 0, 0, 3340] } })
    const slots = wrapper.findAll('[data-slot]')
    expect(slots).toHaveLength(7)
    expect(slots[0].element.tagName).toBe('IMG')
    expect(slots[0].attributes('src')).toBe(`${cdnUrl}/cdn/15.1.1/img/item/3089.png`)
    expect(slots[0].attributes('title')).toBe('Coiffe de Rabadon')
    for (const index of [1, 2, 3]) expect(slots[index].element.tagName).toBe('SPAN')
    expect(slots[6].attributes('title')).toBe('Totem furtif')
    expect(slots[6].classes()).toEqual(expect.arrayContaining(['rounded-full', 'border']))
    for (const slot of slots.slice(0, 6)) {
      expect(slot.classes()).toContain('rounded-md')
      expect(slot.classes()).not.toContain('rounded-full')
      expect(slot.attributes('style')).toContain('width: 28px')
    }
  })

  test('the size applies to every slot, placeholders included', async () => {
    const ItemRow = (await import('../../../src/components/ItemRow.vue')).default
    const wrapper = mount(ItemRow, { props: { items: [0, 3089], size: 40 } })
    for (const slot of wrapper.findAll('[data-slot]')) {
      expect(slot.attributes('style')).toContain('width: 40px')
      expect(slot.attributes('style')).toContain('height: 40px')
    }
  })
})

describe('MatchRow', { timeout: 30_000 }, () => {
  async function mountRow(game: Match) {
    await loadedCatalog()
    const MatchRow = (await import('../../../src/components/MatchRow.vue')).default
    const router = testRouter()
    const wrapper = mount(MatchRow, {
      props: { match: game, me: game.participants[0] },
      global: { plugins: [router] },
    })
    await flushPromises()
    return wrapper
  }

  test.each([
    { name: 'win', fields: { remake: false }, me: { win: true }, text: 'Victoire', colour: 'text-emerald-300', border: 'border-emerald-400' },
    { name: 'loss', fields: { remake: false }, me: { win: false }, text: 'Défaite', colour: 'text-red-300', border: 'border-red-400' },
    { name: 'remake of a won game', fields: { remake: true }, me: { win: true }, text: 'Remake', colour: 'text-slate-400', border: 'border-slate-500' },
    { name: 'remake of a lost game', fields: { remake: true }, me: { win: false }, text: 'Remake', colour: 'text-slate-400', border: 'border-slate-500' },
  ])('$name', async ({ fields, me, text, colour, border }) => {
    const wrapper = await mountRow(match({ ...fields, participants: [participant(me)] }))
    const result = wrapper.get('[data-test="result"]')
    expect(result.text()).toBe(text)
    expect(result.classes()).toContain(colour)
    expect(wrapper.classes()).toEqual(expect.arrayContaining(['border-l-4', border]))
  })

  test('links to the match and shows queue, time, figures, spells, runes and items', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(1_700_000_000_000 + 2 * 3_600_000)
    try {
      const game = match({
        matchId: 'EUW1_7001',
        queueId: 420,
        gameDuration: 1845,
        participants: [participant({ kills: 3, deaths: 5, assists: 7, cs: 246, teamId: 100 })],
      })
      const wrapper = await mountRow(game)
      expect(wrapper.attributes('href')).toBe('/partie/EUW1_7001')
      const text = wrapper.text().replace(/\s+/g, ' ')
      expect(text).toContain('Classée Solo/Duo')
      expect(text).toContain('il y a 2 heures · 30:45')
      // KDA (3 + 7) / 5; 246 CS over 30.75 min; 10 of the side's 20 kills.
      expect(wrapper.get('[data-test="kills"]').text().replace(/\s+/g, ' ')).toBe('3 / 5 / 7')
      expect(wrapper.get('[data-test="kills"] span').classes()).toContain('text-red-300')
      expect(text).toContain('2,00 KDA')
      expect(text).toContain('246 CS (8,0/min)')
      expect(text).toContain('50 % part. kills')
      expect(wrapper.get('[data-test="farm"]').classes()).toEqual(expect.arrayContaining(['hidden', 'md:block']))
      expect(wrapper.get('[data-test="champion"]').attributes('src')).toBe(`${cdnUrl}/cdn/15.1.1/img/champion/Ahri.png`)
      expect(wrapper.get('[data-test="champion"]').attributes('title')).toBe('Ahri')
      expect(wrapper.findAll('[data-test="spell"]').map((spell) => spell.attributes('title'))).toEqual([
        'Saut éclair',
        'Embrasement',
      ])
      const runes = wrapper.findAll('[data-test="runes"] > *')
      expect(runes.map((rune) => rune.attributes('title'))).toEqual(['Électrocution', 'Sorcellerie'])
      expect(wrapper.findAll('[data-slot]')).toHaveLength(7)
    } finally {
      vi.useRealTimers()
    }
  })

  test('a keystone the catalog does not know shows no rune block', async () => {
    const wrapper = await mountRow(match({ participants: [participant({ keystone: 9999 })] }))
    expect(wrapper.find('[data-test="runes"]').exists()).toBe(false)
  })
})

describe('StatsSummary', () => {
  async function mountSummary(matches: Match[], puuid = 'me') {
    const { aggregateStats } = await import('../../../src/lib/matchStats')
    const StatsSummary = (await import('../../../src/components/StatsSummary.vue')).default
    return mount(StatsSummary, { props: { stats: aggregateStats(matches, puuid), matches, puuid } })
  }
  const bars = (wrapper: Awaited<ReturnType<typeof mountSummary>>) =>
    wrapper.findAll('[data-test="result-strip"] > span').map((bar) => (bar.classes().includes('bg-emerald-400/80') ? 'W' : 'L'))

  test('figures and strip cover every Rift game with the user, oldest left', async () => {
    // Newest first, as the service returns them.
    const matches = [
      match({ matchId: 'n1', participants: [participant({ win: true, kills: 4, deaths: 2, assists: 6, cs: 180, damage: 27000, visionScore: 30 })] }),
      match({ matchId: 'n2', remake: true, participants: [participant({ win: false })] }),
      match({ matchId: 'n3', mapId: 12, participants: [participant({ win: false })] }),
      match({ matchId: 'n4', participants: [participant({ puuid: 'someone', win: false })] }),
      match({ matchId: 'n5', participants: [participant({ win: false, kills: 0, deaths: 2, assists: 0, cs: 120, damage: 9000, visionScore: 15 })] }),
      match({ matchId: 'n6', participants: [participant({ win: false })] }),
    ]
    const wrapper = await mountSummary(matches)
    const text = wrapper.text()
    expect(text).toContain('Forme récente')
    expect(text).toContain('3 parties en Faille, hors remakes')
    expect(wrapper.get('[data-test="win-rate"]').text()).toBe('33 %')
    expect(wrapper.get('[data-test="win-rate"]').classes()).toContain('text-red-300')
    expect(text).toContain('1 V · 2 D')
    const figures = wrapper.findAll('[data-test="figure"]').map((figure) => figure.text())
    // KDA pooled: (4 + 6) / 4; CS/min mean of 6, 4 and 0; damage/min of 900, 300, 0; vision of 1, 0.5, 0;
    // kill participation of 10/20, 0 and 0.
    expect(figures).toEqual(['2,50KDA', '3,3CS/min', '400Dégâts/min', '0,50Vision/min', '17 %Part. aux kills'])
    expect(bars(wrapper)).toEqual(['L', 'L', 'W'])
    expect(wrapper.get('[data-test="result-strip"]').attributes('title')).toBe('Plus ancienne à gauche, plus récente à droite')
  })

  test.each([
    { name: 'half the games won is emerald', wins: [true, false], rate: '50 %', colour: 'text-emerald-300' },
    { name: 'no counted game is 0 % in red, without a strip', wins: [], rate: '0 %', colour: 'text-red-300' },
  ])('$name', async ({ wins, rate, colour }) => {
    const wrapper = await mountSummary(wins.map((win, index) => match({ matchId: `m${index}`, participants: [participant({ win })] })))
    expect(wrapper.get('[data-test="win-rate"]').text()).toBe(rate)
    expect(wrapper.get('[data-test="win-rate"]').classes()).toContain(colour)
    expect(wrapper.find('[data-test="result-strip"]').exists()).toBe(wins.length > 0)
  })
})
