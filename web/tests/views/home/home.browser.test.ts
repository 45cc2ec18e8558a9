import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import type { Browser, Page } from 'playwright-core'
import { build } from 'vite'
import { afterAll, beforeAll, expect, test } from 'vitest'
import { launchChromium, screenshotDir, servePage, type PageServer } from '../../frame/browser'
import { startFakeCdn, type FakeCdn } from '../../fakes/fakeCdn'
import { startFakeService, type FakeService } from '../../fakes/fakeService'
import { match, participant } from '../../fixtures/matches'
import type { LcuStatus } from '../../../src/types/status'

let outDir: string
let pageServer: PageServer
let cdn: FakeCdn
let service: FakeService
let browser: Browser

const summoner = { puuid: 'client-id', gameName: 'Aurore', tagLine: 'EUW', summonerLevel: 187, profileIconId: 29 }
const status: LcuStatus = { connected: true, phase: 'Lobby', summoner, champSelect: null, error: null }

function history() {
  const now = Date.now()
  const me = (fields: object) =>
    participant({ puuid: 'svc-aurore', gameName: 'Aurore', tagLine: 'EUW', items: [1001, 3089, 0, 0, 0, 0, 3340], ...fields })
  return [
    match({ matchId: 'EUW1_9', gameCreation: now - 40 * 60_000, gameDuration: 1845, participants: [me({ win: true, kills: 9, deaths: 2, assists: 11, cs: 231, damage: 31000, visionScore: 24 })] }),
    match({ matchId: 'EUW1_8', gameCreation: now - 3 * 3_600_000, gameDuration: 1510, participants: [me({ win: false, kills: 3, deaths: 7, assists: 4, cs: 172, damage: 18000, visionScore: 19, championId: 64, championName: 'Lee Sin', spells: [4, 11] })] }),
    match({ matchId: 'EUW1_7', gameCreation: now - 26 * 3_600_000, gameDuration: 240, remake: true, participants: [me({ win: false, items: [0, 0, 0, 0, 0, 0, 0] })] }),
    match({ matchId: 'EUW1_6', queueId: 450, mapId: 12, gameCreation: now - 50 * 3_600_000, participants: [me({ win: true, kills: 12, deaths: 8, assists: 30 })] }),
    match({ matchId: 'EUW1_5', gameCreation: now - 70 * 3_600_000, participants: [me({ win: true, kills: 6, deaths: 3, assists: 8, cs: 200, damage: 25000, visionScore: 20 })] }),
  ]
}

// The shell's bridge: the status at once, and the ids of the fake service's matches.
function installShell({ status, ids }: { status: unknown; ids: string[] }) {
  const shell = {
    transformCallback: () => 1,
    invoke(command: string) {
      if (command === 'shell:event|listen') return Promise.resolve(1)
      if (command === 'lcu_status') return Promise.resolve(status)
      if (command === 'lcu_match_ids') return Promise.resolve(ids)
      return Promise.reject(`commande inconnue : ${command}`)
    },
  }
  Object.assign(window, { __CORVANE_SHELL__: shell })
}

beforeAll(async () => {
  cdn = await startFakeCdn()
  service = await startFakeService()
  service.matches = history()
  const defaultReply = service.reply
  service.reply = (request) =>
    request.url.startsWith('/profile/')
      ? {
          json: {
            ranked: [
              { queueType: 'RANKED_SOLO_5x5', tier: 'EMERALD', rank: 'II', leaguePoints: 45, wins: 52, losses: 47 },
              { queueType: 'RANKED_FLEX_SR', tier: 'MASTER', rank: 'I', leaguePoints: 120, wins: 9, losses: 12 },
            ],
          },
        }
      : defaultReply(request)
  // The origins are fixed at build time: build the page against the fakes.
  outDir = mkdtempSync(join(tmpdir(), 'corvane-home-'))
  await build({
    root: fileURLToPath(new URL('../../..', import.meta.url)),
    logLevel: 'warn',
    define: { __CDN_BASE_URL__: JSON.stringify(cdn.url), __SERVICE_BASE_URL__: JSON.stringify(service.url) },
    build: { outDir, emptyOutDir: true },
  })
  pageServer = await servePage(outDir)
  browser = await launchChromium()
})

afterAll(async () => {
  await browser?.close()
  await pageServer?.close()
  await service?.close()
  await cdn?.close()
  if (outDir) rmSync(outDir, { recursive: true, force: true })
})

async function open(width: number): Promise<Page> {
  const page = await browser.newPage({ viewport: { width, height: 900 } })
  const failures: string[] = []
  page.on('pageerror', (error) => failures.push(error.message))
  await page.addInitScript(installShell, { status, ids: service.matches.map((game) => game.matchId) })
  await page.goto(pageServer.url)
  await page.getByText('Dernières parties').waitFor()
  // Every icon of the rows has loaded from the CDN.
  await expect
    .poll(() => page.locator('a[href^="#/partie/"] img').evaluateAll((images) => images.every((image) => (image as HTMLImageElement).naturalWidth > 0)))
    .toBe(true)
  expect(failures).toEqual([])
  return page
}

test('home view with player, standing, recent form and games', async () => {
  const page = await open(1280)
  const grid = page.locator('main > div').first()
  const columns = await grid.evaluate((element) => getComputedStyle(element).gridTemplateColumns)
  expect(columns.split(' ')[0]).toBe('340px')

  expect(await page.getByText('Aurore', { exact: true }).getAttribute('title')).toBe('Aurore #EUW')
  expect(await page.getByText('Émeraude II · 45 LP').isVisible()).toBe(true)
  expect(await page.getByText('Maître · 120 LP').isVisible()).toBe(true)
  // The left column is narrower than 28rem: one ranked block per row.
  const blocks = await page.locator('[data-test="ranked-entry"]').evaluateAll((elements) =>
    elements.map((element) => element.getBoundingClientRect().left),
  )
  expect(new Set(blocks).size).toBe(1)

  const rows = page.locator('a[href^="#/partie/"]')
  expect(await rows.count()).toBe(5)
  expect(await rows.nth(2).locator('[data-test="result"]').textContent()).toBe('Remake')
  // The trinket is round, the others square-ish.
  const radii = await rows.first().locator('[data-slot]').evaluateAll((elements) =>
    elements.map((element) => getComputedStyle(element).borderRadius),
  )
  expect(radii[6]).not.toBe(radii[0])
  // The trinket stands 4 px from the slot before it, further than the others.
  const lefts = await rows.first().locator('[data-slot]').evaluateAll((elements) =>
    elements.map((element) => {
      const box = element.getBoundingClientRect()
      return { left: box.left, right: box.right }
    }),
  )
  expect(lefts[6].left - lefts[5].right).toBe(4)
  expect(lefts[1].left - lefts[0].right).toBeLessThan(4)
  expect(await rows.first().locator('[data-test="farm"]').isVisible()).toBe(true)
  // Two Rift games that count and one more: EUW1_9 win, EUW1_8 loss, EUW1_5 win.
  expect(await page.getByText('3 parties en Faille, hors remakes').isVisible()).toBe(true)
  await page.screenshot({ path: join(screenshotDir(), 'home-view.png'), fullPage: true })
  await page.close()
})

test('narrow window: one column, and no farm block below 48rem', async () => {
  const page = await open(700)
  const columns = await page.locator('main > div').first().evaluate((element) => getComputedStyle(element).gridTemplateColumns)
  expect(columns.split(' ')).toHaveLength(1)
  expect(await page.locator('a[href^="#/partie/"]').first().locator('[data-test="farm"]').isVisible()).toBe(false)
  // The ranked card is wider than 28rem now: two blocks side by side.
  const tops = await page.locator('[data-test="ranked-entry"]').evaluateAll((elements) =>
    elements.map((element) => element.getBoundingClientRect().top),
  )
  expect(new Set(tops).size).toBe(1)
  await page.close()
})

test('the ranked blocks go two per row from a card width of 28rem, padding and border included', async () => {
  const page = await open(1280)
  const card = page.locator('section:has([data-test="ranked-entry"])')
  const blockTops = () =>
    page.locator('[data-test="ranked-entry"]').evaluateAll((elements) => elements.map((element) => element.getBoundingClientRect().top))
  for (const { width, perRow } of [
    { width: 448, perRow: 2 },
    { width: 447, perRow: 1 },
  ]) {
    // The card fills its column: give the column the width under test.
    await page.locator('[data-test="left-column"]').evaluate((column, px) => {
      ;(column as HTMLElement).style.width = `${px}px`
    }, width)
    await expect.poll(() => card.evaluate((element) => element.getBoundingClientRect().width)).toBe(width)
    expect(new Set(await blockTops()).size).toBe(perRow === 2 ? 1 : 2)
  }
  await page.close()
})
