import { join } from 'node:path'
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { installFakeShell, screenshotDir, useServedPage, type FakeShellOptions } from './browser'
import type { LcuStatus } from '../../src/types/status'

const summoner = {
  puuid: 'p-1',
  gameName: 'Aurore',
  tagLine: 'EUW',
  summonerLevel: 187,
  profileIconId: 29,
}
const base: LcuStatus = { connected: false, phase: null, summoner: null, champSelect: null, error: null }
const signedIn: LcuStatus = { ...base, connected: true, phase: 'Lobby', summoner }

const green = {
  pill: ['border-emerald-500/40', 'bg-emerald-500/10', 'text-emerald-300'],
  dot: 'bg-emerald-400',
}
const grey = { pill: ['border-slate-600', 'bg-slate-800/60', 'text-slate-400'], dot: 'bg-slate-500' }
const waitingLines = ['Lance League of Legends et connecte-toi.', 'Corvane détecte le client automatiquement.']

const served = useServedPage()

async function open(shell: FakeShellOptions | null, hash = ''): Promise<Page> {
  const page = await served.browser.newPage({ viewport: { width: 1280, height: 820 } })
  const failures: string[] = []
  page.on('pageerror', (error) => failures.push(error.message))
  if (shell) await page.addInitScript(installFakeShell, shell)
  await page.goto(served.url + hash)
  await page.locator('header h1').waitFor()
  expect(failures).toEqual([])
  return page
}

const pill = (page: Page) => page.locator('header > span')

async function pillState(page: Page) {
  return pill(page).evaluate((element) => ({
    text: element.textContent,
    classes: [...element.classList],
    dot: [...(element.firstElementChild as HTMLElement).classList],
    dotColour: getComputedStyle(element.firstElementChild as HTMLElement).backgroundColor,
  }))
}

function expectColours(state: Awaited<ReturnType<typeof pillState>>, colours: typeof green) {
  expect(state.classes).toEqual(expect.arrayContaining(['rounded-full', 'border', 'ml-auto', ...colours.pill]))
  expect(state.dot).toEqual(['size-2', 'rounded-full', colours.dot])
  expect(state.dotColour).not.toBe('rgba(0, 0, 0, 0)')
}

const panelLines = (page: Page) => page.locator('main > section p').allTextContents()

describe('frame outside the shell', () => {
  it('shows the developer hint in the waiting panel and a grey pill', async () => {
    const page = await open(null)
    await expect.poll(() => panelLines(page)).toHaveLength(3)
    const lines = await panelLines(page)
    expect(lines.slice(0, 2)).toEqual(waitingLines)
    expect(lines[2]).toMatch(/navigateur/)
    const state = await pillState(page)
    expect(state.text).toBe(' Client LoL non détecté')
    expectColours(state, grey)
    expect(await page.locator('nav').count()).toBe(0)
    await page.screenshot({ path: join(screenshotDir(), 'frame-outside-shell.png') })
    await page.close()
  })
})

describe('frame inside the shell', () => {
  it('keeps the main area empty while searching, then takes the event over the late answer', async () => {
    const page = await open({ lcuStatus: 'pending' })
    await expect.poll(() => page.evaluate(() => (window as any).__fakeShell.calls)).toEqual([
      'shell:event|listen',
      'lcu_status',
    ])
    let state = await pillState(page)
    expect(state.text).toBe(' Recherche du client…')
    expectColours(state, grey)
    expect(await page.locator('main').evaluate((main) => main.childElementCount)).toBe(0)

    await page.evaluate((status) => (window as any).__fakeShell.emit('lcu-status', status), signedIn)
    await expect.poll(() => pillState(page).then((s) => s.text)).toBe(' Client LoL détecté')
    await page.evaluate((status) => (window as any).__fakeShell.answerStatus(status), base)
    // A timer runs only after the answer's promise chain and Vue's re-render.
    await page.evaluate(() => new Promise((done) => setTimeout(done, 0)))
    state = await pillState(page)
    expect(state.text).toBe(' Client LoL détecté')
    expectColours(state, green)
    expect(await page.locator('nav a').allTextContents()).toEqual(['Accueil', 'Profil', 'Tier list'])
    await page.close()
  })

  it.each([
    {
      name: 'client found, player not yet known',
      status: { ...base, connected: true },
      pill: ' Client LoL détecté',
      colours: green,
      nav: false,
      panel: waitingLines,
    },
    {
      name: 'signed in',
      status: signedIn,
      pill: ' Client LoL détecté',
      colours: green,
      nav: true,
      panel: [],
    },
    {
      name: 'disconnected with a reason',
      status: { ...base, error: 'Connexion au client perdue : fermeture' },
      pill: ' Client LoL non détecté',
      colours: grey,
      nav: false,
      panel: [...waitingLines, 'Connexion au client perdue : fermeture'],
    },
    {
      name: 'disconnected with an empty reason',
      status: { ...base, error: '' },
      pill: ' Client LoL non détecté',
      colours: grey,
      nav: false,
      panel: waitingLines,
    },
    {
      name: 'player known, connection down',
      status: { ...signedIn, connected: false },
      pill: ' Client LoL non détecté',
      colours: grey,
      nav: true,
      panel: waitingLines,
    },
  ])('$name', async ({ status, pill: text, colours, nav, panel }) => {
    const page = await open({ lcuStatus: { value: status } })
    await expect.poll(() => pillState(page).then((s) => s.text)).toBe(text)
    expectColours(await pillState(page), colours)
    expect(await page.locator('nav').count()).toBe(nav ? 1 : 0)
    expect(await panelLines(page)).toEqual(panel)
    await page.close()
  })

  it('shows a failed status command in the waiting panel', async () => {
    const page = await open({ lcuStatus: { reject: 'Client LoL non détecté' } })
    await expect.poll(() => panelLines(page)).toEqual([...waitingLines, 'Client LoL non détecté'])
    await page.close()
  })

  it('drops the navigation and shows the reason when the client goes away', async () => {
    const page = await open({ lcuStatus: { value: signedIn } })
    await page.locator('nav').waitFor()
    await page.screenshot({ path: join(screenshotDir(), 'frame-signed-in.png') })
    const down = { ...base, error: 'Connexion au client perdue : EOF' }
    await page.evaluate((status) => (window as any).__fakeShell.emit('lcu-status', status), down)
    await expect.poll(() => panelLines(page)).toEqual([...waitingLines, down.error])
    expect(await page.locator('nav').count()).toBe(0)
    expectColours(await pillState(page), grey)
    await page.screenshot({ path: join(screenshotDir(), 'frame-disconnected.png') })
    await page.close()
  })

  it.each([
    { hash: '#/', active: 'Accueil' },
    { hash: '', active: 'Accueil' },
    { hash: '#/profil', active: 'Profil' },
    { hash: '#/tier-list', active: 'Tier list' },
    { hash: '#/partie/EUW1_7001', active: null },
  ])('highlights only the entry of exactly $hash', async ({ hash, active }) => {
    const page = await open({ lcuStatus: { value: signedIn } }, hash)
    await page.locator('nav').waitFor()
    const links = await page.locator('nav a').evaluateAll((elements) =>
      elements.map((element) => ({
        label: element.textContent?.trim(),
        highlighted: element.classList.contains('bg-panel'),
        background: getComputedStyle(element).backgroundColor,
        colour: getComputedStyle(element).color,
      })),
    )
    for (const link of links) {
      if (link.label === active) {
        expect(link).toMatchObject({ highlighted: true, background: 'rgb(18, 24, 38)', colour: 'rgb(255, 255, 255)' })
      } else {
        expect(link.highlighted).toBe(false)
        expect(link.colour).not.toBe('rgb(255, 255, 255)')
      }
    }
    await page.close()
  })

  it.each([
    { name: 'a match view', hash: '#/partie/EUW1_7001', view: true },
    { name: 'a fragment that matches no route', hash: '#/nulle-part', view: false },
  ])('opened on $name: empty main area until the first status, then the route as it is', async ({ hash, view }) => {
    const page = await open({ lcuStatus: 'pending' }, hash)
    await expect.poll(() => page.evaluate(() => (window as any).__fakeShell.calls)).toEqual([
      'shell:event|listen',
      'lcu_status',
    ])
    const mainChildren = () => page.locator('main').evaluate((main) => main.childElementCount)
    expect(await mainChildren()).toBe(0)

    await page.evaluate((status) => (window as any).__fakeShell.emit('lcu-status', status), signedIn)
    await page.locator('nav').waitFor()
    if (view) await expect.poll(mainChildren).toBeGreaterThan(0)
    else expect(await mainChildren()).toBe(0)
    // No redirect: the fragment is kept, and the frame around the main area stands.
    expect(new URL(page.url()).hash).toBe(hash)
    expect(await page.locator('header h1').textContent()).toBe(' Corvane')
    expect(await page.locator('footer').textContent()).toMatch(/Corvane is not endorsed/)
    await page.close()
  })

  it('draws the product name and the legal notice', async () => {
    const page = await open({ lcuStatus: { value: base } })
    const heading = page.locator('header h1')
    expect(await heading.textContent()).toBe(' Corvane')
    expect(await heading.locator('span').evaluate((span) => getComputedStyle(span).color)).toBe('rgb(216, 180, 90)')
    expect(await page.locator('footer').textContent()).toMatch(/^\s*Corvane is not endorsed by Riot Games .* Riot Games, Inc\.\s*$/)
    expect(await page.title()).toBe('Corvane')
    await page.close()
  })
})
