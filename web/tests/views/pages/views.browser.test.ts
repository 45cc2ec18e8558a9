// The built page in Chromium: the lazily-loaded view chunks behind the real
// router, and what only a browser shows (responsive columns, highlight colour,
// ellipsis, badge size). The web service and the CDN are answered by routing
// every request that leaves the page's own server.
import type { Page, Route } from 'playwright-core'
import { expect, test } from 'vitest'
import { installFakeShell, useServedPage } from '../../frame/browser'
import { match, participant } from '../../fixtures/matches'
import type { LcuStatus } from '../../../src/types/status'

const signedIn: LcuStatus = {
  connected: true,
  phase: 'Lobby',
  summoner: { puuid: 'p-1', gameName: 'Élodie', tagLine: 'EUW', summonerLevel: 30, profileIconId: 1 },
  champSelect: null,
  error: null,
}

const game = match({
  matchId: 'EUW1_42',
  teams: [
    { teamId: 100, win: true, kills: 20 },
    { teamId: 200, win: false, kills: 10 },
  ],
  participants: [
    participant({ puuid: 'a', gameName: 'élodie', tagLine: 'euw', damage: 23456 }),
    participant({ puuid: 'b', gameName: 'Un nom de joueur bien trop long pour la colonne', teamId: 200 }),
  ],
})

const served = useServedPage()

async function answerOutside(route: Route) {
  const url = new URL(route.request().url())
  const json = (status: number, body: unknown) =>
    route.fulfill({
      status,
      headers: { 'access-control-allow-origin': '*' },
      contentType: 'application/json',
      body: JSON.stringify(body),
    })
  if (url.pathname === '/api/versions.json') return json(200, [])
  if (url.pathname === `/match/${game.matchId}`) return json(200, game)
  if (url.pathname === '/tierlist') {
    const role = url.searchParams.get('role')
    return json(200, { patch: `15.${role === 'top' ? 2 : 1}`, entries: [{ championId: 1, tier: 'S', wins: 60, games: 100, pickRate: 0.1 }] })
  }
  if (url.pathname.startsWith('/profile/')) return json(200, { ranked: [] })
  return json(404, { error: 'inconnu' })
}

async function open(hash: string, width = 1280): Promise<{ page: Page; scripts: string[]; failures: string[] }> {
  const page = await served.browser.newPage({ viewport: { width, height: 820 } })
  const scripts: string[] = []
  const failures: string[] = []
  page.on('pageerror', (error) => failures.push(error.message))
  page.on('request', (request) => {
    const name = new URL(request.url()).pathname.split('/').pop() ?? ''
    // "<module>-<hash>.js"; the hash may hold dashes too.
    if (name.endsWith('.js')) scripts.push(name.split('-')[0])
  })
  await page.route((url) => !url.href.startsWith(served.url), answerOutside)
  await page.addInitScript(installFakeShell, { lcuStatus: { value: signedIn } })
  await page.goto(served.url + hash)
  return { page, scripts, failures }
}

test('the match view opens from the fragment in its own chunk, with the columns of its width', async () => {
  const { page, scripts, failures } = await open('#/partie/EUW1_42')
  await page.getByText('Victoire · Équipe bleue · 20 kills').waitFor()
  expect(scripts).toEqual(['index', 'GameIcon', 'MatchView'])

  const damage = page.locator('th', { hasText: 'Dégâts' }).first()
  expect(await damage.isVisible()).toBe(true)
  expect(await page.locator('td', { hasText: '23\u202f456' }).isVisible()).toBe(true)

  // The user's row (name and tag in other letter case) on gold at 10 %.
  const rows = page.locator('tbody tr')
  const background = (index: number) => rows.nth(index).evaluate((row) => getComputedStyle(row).backgroundColor)
  const goldTenth = await page.evaluate(() => {
    const probe = document.createElement('div')
    probe.style.backgroundColor = 'color-mix(in oklab, #d8b45a 10%, transparent)'
    document.body.append(probe)
    const colour = getComputedStyle(probe).backgroundColor
    probe.remove()
    return colour
  })
  expect(await background(0)).toBe(goldTenth)
  expect(await background(1)).toBe('rgba(0, 0, 0, 0)')

  const longName = rows.nth(1).locator('.truncate')
  const box = await longName.evaluate((element) => ({
    width: element.getBoundingClientRect().width,
    overflow: getComputedStyle(element).textOverflow,
    cut: element.scrollWidth > element.clientWidth,
  }))
  expect(box).toEqual({ width: 144, overflow: 'ellipsis', cut: true })

  // Back to the profile through the link; its chunk loads only now.
  await page.getByText('← Historique').click()
  await page.waitForURL(/#\/profil$/)
  await page.getByText('Classé').waitFor()
  expect(scripts).toContain('ProfileView')
  expect(scripts).not.toContain('TierListView')
  expect(failures).toEqual([])
  await page.close()

  const narrow = await open('#/partie/EUW1_42', 700)
  await narrow.page.getByText('Victoire · Équipe bleue · 20 kills').waitFor()
  expect(await narrow.page.locator('th', { hasText: 'Dégâts' }).first().isVisible()).toBe(false)
  expect(await narrow.page.locator('th', { hasText: 'Vision' }).first().isVisible()).toBe(false)
  expect(await narrow.page.locator('th', { hasText: 'Objets' }).first().isVisible()).toBe(true)
  await narrow.page.close()
})

test('the tier list: badge size, the selected role in gold, a click loads another role', async () => {
  const { page, failures } = await open('#/tier-list')
  await page.getByText('Patch 15.1 · classées Émeraude et plus · EUW').waitFor()

  const badge = page.locator('tbody td span').first()
  expect(await badge.evaluate((element) => {
    const rect = element.getBoundingClientRect()
    return [rect.width, rect.height, getComputedStyle(element).fontWeight]
  })).toEqual([28, 28, '700'])

  const goldText = (label: string) =>
    page.getByRole('button', { name: label }).evaluate((element) => getComputedStyle(element).color)
  expect(await goldText('Milieu')).toBe('rgb(216, 180, 90)')
  expect(await goldText('Haut')).not.toBe('rgb(216, 180, 90)')

  await page.getByRole('button', { name: 'Haut' }).click()
  await page.getByText('Patch 15.2 · classées Émeraude et plus · EUW').waitFor()
  expect(await goldText('Haut')).toBe('rgb(216, 180, 90)')
  expect(failures).toEqual([])
  await page.close()
})
