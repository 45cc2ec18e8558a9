// Helpers for the browser tests: a static server for the built page on
// 127.0.0.1, Chromium through playwright-core, and a fake shell bridge.
import { createServer } from 'node:http'
import { mkdirSync } from 'node:fs'
import { readFile } from 'node:fs/promises'
import { extname, join, resolve, sep } from 'node:path'
import { fileURLToPath } from 'node:url'
import type { AddressInfo } from 'node:net'
import { chromium, type Browser } from 'playwright-core'
import { afterAll, beforeAll, inject } from 'vitest'

const mediaTypes: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
}

export interface PageServer {
  url: string
  close(): Promise<void>
}

// Serves the files of `dir`; "/" is index.html, anything else missing is a 404.
export async function servePage(dir: string): Promise<PageServer> {
  const root = resolve(dir)
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname)
    const file = resolve(join(root, path === '/' ? 'index.html' : path))
    if (!file.startsWith(root + sep)) {
      response.writeHead(404).end()
      return
    }
    try {
      const body = await readFile(file)
      response.writeHead(200, {
        'content-type': mediaTypes[extname(file)] ?? 'application/octet-stream',
      })
      response.end(body)
    } catch {
      response.writeHead(404).end()
    }
  })
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done))
  const { port } = server.address() as AddressInfo
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections()
        server.close(() => done())
      }),
  }
}

// The folder for the browser tests' screenshots, created when missing: the one
// that ctest names in CORVANE_TEST_OUTPUT_DIR (under build/test-output), else
// web/test-results.
export function screenshotDir(): string {
  const dir = process.env.CORVANE_TEST_OUTPUT_DIR ?? fileURLToPath(new URL('../../test-results/', import.meta.url))
  mkdirSync(dir, { recursive: true })
  return dir
}

// Playwright gives every launch a fresh profile folder of its own.
export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  })
}

export interface FakeShellOptions {
  // The answer of `lcu_status`: a value, a rejection text, or held back until
  // the test calls `window.__fakeShell.answerStatus(value)`.
  lcuStatus: { value: unknown } | { reject: unknown } | 'pending'
  // When set, the subscription to events is rejected with this value.
  listenRejects?: unknown
  // Answers of other commands by name; any command not listed is rejected.
  commands?: Record<string, unknown>
}

// Runs in the page before its scripts (page.addInitScript(installFakeShell, options)).
// Defines the shell's bridge and `window.__fakeShell` for the test:
// calls (command names in order), emit(name, payload), answerStatus(value).
export function installFakeShell(options: FakeShellOptions): void {
  const callbacks = new Map<number, (value: unknown) => void>()
  const listeners: { event: string; handler: number; id: number }[] = []
  const calls: string[] = []
  let nextId = 1
  let answerStatus: (value: unknown) => void = () => {}
  const fake = {
    calls,
    emit(event: string, payload: unknown) {
      for (const listener of listeners) {
        if (listener.event === event) {
          callbacks.get(listener.handler)?.({ event, id: listener.id, payload })
        }
      }
    },
    answerStatus(value: unknown) {
      answerStatus(value)
    },
  }
  const shell = {
    transformCallback(fn: (value: unknown) => void) {
      const id = nextId++
      callbacks.set(id, fn)
      return id
    },
    invoke(command: string, args?: Record<string, unknown>): Promise<unknown> {
      calls.push(command)
      if (command === 'shell:event|listen') {
        if (options.listenRejects !== undefined) return Promise.reject(options.listenRejects)
        const id = nextId++
        listeners.push({ event: String(args?.event), handler: Number(args?.handler), id })
        return Promise.resolve(id)
      }
      if (command === 'lcu_status') {
        const answer = options.lcuStatus
        if (answer === 'pending') return new Promise((done) => (answerStatus = done))
        if ('reject' in answer) return Promise.reject(answer.reject)
        return Promise.resolve(answer.value)
      }
      if (options.commands && Object.hasOwn(options.commands, command)) {
        return Promise.resolve(options.commands[command])
      }
      return Promise.reject(`commande inconnue : ${command}`)
    },
  }
  Object.assign(window, { __CORVANE_SHELL__: shell, __fakeShell: fake })
}

export interface ServedPage {
  readonly browser: Browser
  readonly url: string
}

// For one test file: the built page served and Chromium started before its
// tests, both stopped after them.
export function useServedPage(): ServedPage {
  let browser: Browser | undefined
  let server: PageServer | undefined
  beforeAll(async () => {
    server = await servePage(inject('pageDir'))
    browser = await launchChromium()
  })
  afterAll(async () => {
    await browser?.close()
    await server?.close()
  })
  return {
    get browser() {
      if (!browser) throw new Error('Chromium has not started')
      return browser
    },
    get url() {
      if (!server) throw new Error('the page is not served')
      return server.url
    },
  }
}
