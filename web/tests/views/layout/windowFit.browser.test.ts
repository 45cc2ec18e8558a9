// The built page in Chromium at the window's minimum size and at a common
// larger one, with real-looking data and long French names: the page never
// scrolls sideways, no card's content runs past the card, and a name cut in
// its box carries its full text as a tooltip. Screenshots of every view are
// kept for a look.
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import type { Page, Route } from 'playwright-core'
import { expect, test } from 'vitest'
import { installFakeShell, screenshotDir, useServedPage } from '../../frame/browser'
import { match, participant } from '../../fixtures/matches'
import type { ChampSelect, LcuStatus } from '../../../src/types/status'
import type { Build, Match, Participant, TierList } from '../../../src/types/service'

const version = '15.24.1'
const icon = readFileSync(fileURLToPath(new URL('../../fixtures/cdn/icon.png', import.meta.url)))

const champions: Record<number, [string, string]> = {
  103: ['Ahri', 'Ahri'],
  74: ['Heimerdinger', 'Heimerdinger'],
  9: ['Fiddlesticks', 'Fiddlesticks'],
  11: ['MasterYi', 'Maître Yi'],
  136: ['AurelionSol', 'Aurelion Sol'],
  20: ['Nunu', 'Nunu et Willump'],
  200: ['Belveth', "Bel'Veth"],
  82: ['Mordekaiser', 'Mordekaiser'],
  897: ['KSante', "K'Santé"],
  223: ['TahmKench', 'Tahm Kench'],
  4: ['TwistedFate', 'Twisted Fate'],
  64: ['LeeSin', 'Lee Sin'],
}

const items: Record<number, string> = {
  1056: 'Anneau de Doran',
  2003: 'Potion de soin',
  3020: 'Chaussures de sorcier',
  3089: 'Coiffe de Rabadon',
  3102: 'Voile de la banshee',
  3135: 'Bâton du vide',
  3157: 'Sablier de Zhonya',
  3165: 'Morellonomicon',
  3340: 'Totem furtif',
  3363: 'Altération : Longue-vue',
  4645: 'Ombreflamme',
  4646: 'Tempête-de-Lucidité',
  6653: 'Tourment de Liandry',
  3116: 'Sceptre de cristal de Rylai',
}

const spells: Record<number, [string, string]> = {
  4: ['SummonerFlash', 'Saut éclair'],
  14: ['SummonerDot', 'Embrasement'],
  11: ['SummonerSmite', 'Châtiment'],
  12: ['SummonerTeleport', 'Téléportation'],
  7: ['SummonerHeal', 'Soins'],
}

const runeStyles = [
  {
    id: 8100,
    name: 'Domination',
    runes: [
      [8112, 'Électrocution'],
      [8143, 'Impact soudain'],
      [8140, 'Chasseur de trésors'],
      [8106, 'Chasseur ultime'],
    ],
  },
  {
    id: 8200,
    name: 'Sorcellerie',
    runes: [
      [8226, 'Flux de mana'],
      [8210, 'Transcendance'],
      [8229, 'Comète arcanique'],
    ],
  },
]

const cdnFiles: Record<string, unknown> = {
  'champion.json': {
    data: Object.fromEntries(
      Object.entries(champions).map(([key, [id, name]]) => [id, { key, id, name }]),
    ),
  },
  'item.json': {
    data: Object.fromEntries(Object.entries(items).map(([key, name]) => [key, { name, gold: { total: 3100 } }])),
  },
  'summoner.json': {
    data: Object.fromEntries(Object.entries(spells).map(([key, [id, name]]) => [id, { key, id, name }])),
  },
  'runesReforged.json': runeStyles.map((style) => ({
    id: style.id,
    name: style.name,
    icon: `perk-images/${style.id}.png`,
    slots: [{ runes: style.runes.map(([id, name]) => ({ id, name, icon: `perk-images/${id}.png` })) }],
  })),
}

const summoner = {
  puuid: 'client-id',
  gameName: 'Chevalier de l’Aube',
  tagLine: 'EUW',
  summonerLevel: 412,
  profileIconId: 29,
}

const fullItems = [3020, 4645, 4646, 3089, 3157, 6653, 3363]

function player(puuid: string, championId: number, teamId: number, fields: Partial<Participant> = {}): Participant {
  return participant({
    puuid,
    gameName: `Un joueur au nom bien trop long ${puuid}`,
    tagLine: 'EUW',
    championId,
    championName: champions[championId][0],
    teamId,
    kills: 12,
    deaths: 10,
    assists: 30,
    cs: 231,
    damage: 31_456,
    visionScore: 24,
    spells: [4, 12],
    keystone: 8112,
    subStyle: 8200,
    items: fullItems,
    position: 'UTILITY',
    ...fields,
  })
}

function game(matchId: string, queueId: number, hoursAgo: number, win: boolean, championId: number): Match {
  const me = player('svc-me', championId, 100, { gameName: summoner.gameName, win })
  const allies = [74, 9, 136, 20].map((id, index) => player(`ally-${index}`, id, 100, { win }))
  const enemies = [11, 200, 82, 897, 223].map((id, index) => player(`enemy-${index}`, id, 200, { win: !win }))
  return match({
    matchId,
    queueId,
    gameCreation: Date.now() - hoursAgo * 3_600_000,
    gameDuration: 1845,
    teams: [
      { teamId: 100, win, kills: 48 },
      { teamId: 200, win: !win, kills: 39 },
    ],
    participants: [me, ...allies, ...enemies],
  })
}

// Five games with full item strips; queue labels and relative times of every length.
const history = [
  game('EUW1_9', 2400, 23.4, true, 103),
  game('EUW1_8', 430, 0.9, false, 4),
  game('EUW1_7', 420, 36, true, 74),
  game('EUW1_6', 1700, 70, false, 9),
  game('EUW1_5', 440, 5, true, 136),
]

const serviceBuild: Build = {
  role: 'middle',
  title: 'Mid · Électrocution et Ombreflamme pour les longues parties',
  author: 'Corvane',
  patch: '15.24',
  runes: { primaryStyleId: 8100, subStyleId: 8200, perks: [8112, 8143, 8140, 8106, 8226, 8210, 5008, 5010, 5013] },
  spells: [4, 14],
  items: [
    { title: 'Départ', ids: [1056, 2003, 2003] },
    { title: 'Cœur du build', ids: [3020, 4645, 4646, 6653, 3116, 3165] },
    { title: 'Situationnel', ids: [3157, 3135, 3102, 3089] },
  ],
  skills: 'Q > W > E',
  stats: { wins: 52_341, games: 100_234, pickRate: 0.123, runes: { wins: 1200, games: 2300 }, core: { wins: 800, games: 1500 } },
}

const tierList: TierList = {
  patch: '15.24',
  entries: [
    { championId: 103, tier: 'S', wins: 5234, games: 10_023, pickRate: 0.12 },
    { championId: 74, tier: 'A', wins: 2100, games: 4100, pickRate: 0.04 },
    { championId: 136, tier: 'B', wins: 900, games: 1850, pickRate: 0.02 },
    { championId: 4, tier: 'C', wins: 1020, games: 2200, pickRate: 0.03 },
    { championId: 20, tier: 'D', wins: 0, games: 0, pickRate: 0 },
  ],
}

const members = (ids: number[], positions: string[], me = -1) =>
  ids.map((championId, index) => ({ championId, position: positions[index], isMe: index === me }))

const champSelect: ChampSelect = {
  championId: 103,
  locked: true,
  assignedPosition: 'middle',
  myTeam: members([74, 9, 103, 136, 20], ['top', 'jungle', 'middle', 'bottom', 'utility'], 2),
  theirTeam: members([11, 200, 82, 897, 223], ['jungle', 'top', 'middle', 'bottom', 'utility']),
  bans: [11, 74, 9, 200, 82, 897, 223, 4, 64, 20],
}

const lobby: LcuStatus = { connected: true, phase: 'Lobby', summoner, champSelect: null, error: null }
const inChampSelect: LcuStatus = { ...lobby, phase: 'ChampSelect', champSelect }

const commands = {
  lcu_match_ids: history.map((entry) => entry.matchId),
  lcu_recommended_pages: [
    { position: 'middle', primaryStyleId: 8100, subStyleId: 8200, perks: serviceBuild.runes.perks, spells: [4, 12] },
  ],
  import_build: [
    { label: 'Runes', error: null },
    { label: 'Sorts', error: null },
    { label: 'Objets', error: 'Erreur 500 : le client a refusé le jeu d’objets' },
  ],
}

async function answerOutside(route: Route) {
  const url = new URL(route.request().url())
  const path = url.pathname
  const json = (body: unknown) =>
    route.fulfill({ headers: { 'access-control-allow-origin': '*' }, contentType: 'application/json', body: JSON.stringify(body) })
  if (path === '/api/versions.json') return json([version])
  const data = /^\/cdn\/[^/]+\/data\/fr_FR\/(\w+\.json)$/.exec(path)
  if (data && data[1] in cdnFiles) return json(cdnFiles[data[1]])
  if (path.endsWith('.png')) return route.fulfill({ contentType: 'image/png', body: icon })
  if (path.startsWith('/profile/')) {
    return json({
      ranked: [
        { queueType: 'RANKED_SOLO_5x5', tier: 'GRANDMASTER', rank: 'I', leaguePoints: 1234, wins: 352, losses: 347 },
        { queueType: 'RANKED_FLEX_SR', tier: 'EMERALD', rank: 'II', leaguePoints: 45, wins: 52, losses: 47 },
      ],
    })
  }
  if (path === '/matches') return json(history)
  const one = /^\/match\/(.+)$/.exec(path)
  if (one) return json(history.find((entry) => entry.matchId === decodeURIComponent(one[1])))
  if (path === '/builds/103') return json({ builds: [serviceBuild] })
  if (path === '/tierlist') return json(tierList)
  return route.fulfill({ status: 404, contentType: 'application/json', body: '{"error":"inconnu"}' })
}

const served = useServedPage()

const views = [
  { name: 'home', hash: '#/', status: lobby, ready: 'Dernières parties' },
  { name: 'champ-select', hash: '#/', status: inChampSelect, ready: 'Importé automatiquement :' },
  { name: 'profile', hash: '#/profil', status: lobby, ready: 'Par champion' },
  { name: 'match', hash: '#/partie/EUW1_9', status: lobby, ready: 'Victoire · Équipe bleue · 48 kills' },
  { name: 'tier-list', hash: '#/tier-list', status: lobby, ready: 'Patch 15.24 · classées Émeraude et plus · EUW' },
]

async function open(view: (typeof views)[number], width: number, height: number): Promise<Page> {
  const page = await served.browser.newPage({ viewport: { width, height } })
  const failures: string[] = []
  page.on('pageerror', (error) => failures.push(error.message))
  await page.route((url) => !url.href.startsWith(served.url), answerOutside)
  await page.addInitScript(installFakeShell, { lcuStatus: { value: view.status }, commands })
  await page.goto(served.url + view.hash)
  await page.getByText(view.ready, { exact: true }).first().waitFor()
  // The catalog has arrived (champion icons are shown) and every icon has loaded.
  await page.locator('img[src*="/img/champion/"]').first().waitFor()
  await page.waitForFunction(() => [...document.images].every((image) => image.complete && image.naturalWidth > 0))
  expect(failures).toEqual([])
  return page
}

// Everything that runs past its place, as readable lines; none is the goal.
function overflows(): string[] {
  const problems: string[] = []
  const name = (element: Element) => {
    const text = (element.textContent ?? '').trim().replace(/\s+/g, ' ').slice(0, 40)
    return `<${element.tagName.toLowerCase()} class="${element.getAttribute('class') ?? ''}">${text}`
  }
  const page = document.scrollingElement as Element
  if (page.scrollWidth !== window.innerWidth) {
    problems.push(`the page is ${page.scrollWidth} px wide in a ${window.innerWidth} px window`)
  }
  const main = document.querySelector('main') as HTMLElement
  if (main.scrollWidth > main.clientWidth) {
    problems.push(`the main area scrolls sideways: ${main.scrollWidth} px in ${main.clientWidth} px`)
  }
  // A match row keeps its whole item strip, at full size, wherever it stands.
  for (const row of main.querySelectorAll('a[href^="#/partie/"]')) {
    const slots = [...row.querySelectorAll('[data-slot]')].map((slot) => slot.getBoundingClientRect())
    if (slots.length !== 7 || slots.some((slot) => slot.width !== 28 || slot.height !== 28)) {
      problems.push(`${name(row)} does not show its seven item slots at 28 px`)
    }
  }
  const cards = main.querySelectorAll('section, a[href^="#/partie/"]')
  if (cards.length === 0) problems.push('no card found')
  for (const card of cards) {
    const box = card.getBoundingClientRect()
    for (const element of card.querySelectorAll('*')) {
      const inner = element.getBoundingClientRect()
      if (inner.width === 0 && inner.height === 0) continue
      if (
        inner.left < box.left - 0.5 ||
        inner.right > box.right + 0.5 ||
        inner.top < box.top - 0.5 ||
        inner.bottom > box.bottom + 0.5
      ) {
        problems.push(`${name(element)} runs past its card ${name(card)}`)
      }
      // Text or children wider than their own box: shown over the neighbours,
      // or clipped; clipped names need an ellipsis and their full text as tooltip.
      const html = element as HTMLElement
      if (html.clientWidth === 0 || html.scrollWidth <= html.clientWidth) continue
      const style = getComputedStyle(html)
      if (style.overflowX === 'visible') problems.push(`${name(element)} spills over its own box`)
      else if (style.textOverflow !== 'ellipsis') problems.push(`${name(element)} is clipped without an ellipsis`)
      else if (!html.title.includes((html.textContent ?? '').trim())) problems.push(`${name(element)} is cut without its full text as title`)
    }
  }
  return problems
}

// The window as the user sees it, then each further screenful of the main area.
async function screenshots(page: Page, file: string) {
  const dir = screenshotDir()
  const main = page.locator('main')
  for (let part = 1; ; part++) {
    await page.screenshot({ path: join(dir, `${file}-${part}.png`) })
    const more = await main.evaluate((element) => {
      if (element.scrollTop + element.clientHeight >= element.scrollHeight - 1) return false
      element.scrollTop += element.clientHeight
      return true
    })
    if (!more) break
  }
}

test.each([
  [1024, 700],
  [1280, 820],
])('at %i×%i every view fits its window and every card holds its content', async (width, height) => {
  const problems: string[] = []
  for (const view of views) {
    const page = await open(view, width, height)
    problems.push(...(await page.evaluate(overflows)).map((problem) => `${view.name}: ${problem}`))
    // The tier list holds an entry without games: no ratio reads "NaN".
    if ((await page.locator('main').innerText()).includes('NaN')) problems.push(`${view.name}: shows "NaN"`)
    await screenshots(page, `window-fit-${view.name}-${width}x${height}`)
    await page.close()
  }
  expect(problems).toEqual([])
})
