import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import vue from '@vitejs/plugin-vue'
import type { Browser, Page } from 'playwright-core'
import { build } from 'vite'
import { afterAll, beforeAll, expect, test } from 'vitest'
import { launchChromium, servePage, type PageServer } from '../frame/browser'
import { startFakeCdn, type FakeCdn } from '../fakes/fakeCdn'

let outDir: string
let pageServer: PageServer
let cdn: FakeCdn
let browser: Browser
let page: Page

beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), 'corvane-game-icon-'))
  await build({
    configFile: false,
    root: fileURLToPath(new URL('../fixtures/game-icon', import.meta.url)),
    logLevel: 'warn',
    plugins: [vue()],
    build: { outDir, emptyOutDir: true },
  })
  pageServer = await servePage(outDir)
  cdn = await startFakeCdn()
  browser = await launchChromium()
  page = await browser.newPage()
  await page.goto(pageServer.url)
})

afterAll(async () => {
  await browser?.close()
  await cdn?.close()
  await pageServer?.close()
  if (outDir) rmSync(outDir, { recursive: true, force: true })
})

function setSrc(src: string | null) {
  return page.evaluate((value) => (window as unknown as { setIconSrc(v: string | null): void }).setIconSrc(value), src)
}

const placeholder = () => page.locator('#app > span.icon')
const image = () => page.locator('#app > img.icon')

async function expectLoadedImage(src: string) {
  await expect.poll(() => image().getAttribute('src')).toBe(src)
  await expect.poll(() => image().evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(4)
  expect(await image().getAttribute('title')).toBe('Ahri')
  expect(await image().getAttribute('alt')).toBe('')
  expect(await placeholder().count()).toBe(0)
}

async function expectPlaceholder() {
  await expect.poll(() => placeholder().count()).toBe(1)
  expect(await image().count()).toBe(0)
  const classes = (await placeholder().getAttribute('class'))?.split(' ')
  expect(classes).toEqual(expect.arrayContaining(['inline-block', 'bg-ink/60', 'size-12', 'rounded-md']))
  expect(await placeholder().getAttribute('title')).toBe('Ahri')
}

test('placeholder without a source, on a failing image, and the image back on a new source', async () => {
  await expectPlaceholder()

  await setSrc(`${cdn.url}/cdn/15.1.1/img/champion/Ahri.png`)
  await expectLoadedImage(`${cdn.url}/cdn/15.1.1/img/champion/Ahri.png`)

  await setSrc(`${cdn.url}/cdn/15.1.1/img/champion/missing.png`)
  await expectPlaceholder()

  // Another failing source is tried too, then falls back again.
  await setSrc(`${cdn.url}/cdn/15.1.1/img/item/missing.png`)
  await expect.poll(() => cdn.requests.includes('/cdn/15.1.1/img/item/missing.png')).toBe(true)
  await expectPlaceholder()

  await setSrc(`${cdn.url}/cdn/15.1.1/img/item/3089.png`)
  await expectLoadedImage(`${cdn.url}/cdn/15.1.1/img/item/3089.png`)

  await setSrc(null)
  await expectPlaceholder()
})
