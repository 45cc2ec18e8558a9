// A fake static-data CDN on 127.0.0.1: the version list and the four French
// data files from tests/fixtures/cdn, a PNG for every image path except those
// ending in "missing.png" (404). Tests can replace any answer and hold the
// data files back to look at the catalog while they load.
import { readFileSync } from 'node:fs'
import type { IncomingMessage, ServerResponse } from 'node:http'
import { fileURLToPath } from 'node:url'
import { close, corsHeaders, listen } from './http'

const fixtures = fileURLToPath(new URL('../fixtures/cdn/', import.meta.url))
export const dataFiles = ['champion.json', 'runesReforged.json', 'item.json', 'summoner.json'] as const

export interface CdnReply {
  status: number
  body: string | Buffer
  contentType?: string
}

export interface FakeCdn {
  url: string
  /** Paths of every request, in arrival order. */
  requests: string[]
  /** Replaces the answer of every path that ends with the key. */
  overrides: Map<string, CdnReply>
  /** While set, data files are answered only by `release()`. */
  holdData: boolean
  /** Resolves once `count` data-file requests are being held. */
  heldRequests(count: number): Promise<void>
  release(): void
  close(): Promise<void>
}

export async function startFakeCdn(): Promise<FakeCdn> {
  const held: (() => void)[] = []
  let heldWaiters: { count: number; done: () => void }[] = []

  const send = (response: ServerResponse, reply: CdnReply) => {
    response.writeHead(reply.status, { ...corsHeaders, 'content-type': reply.contentType ?? 'application/json' })
    response.end(reply.body)
  }

  const fixtureReply = (path: string): CdnReply => {
    if (path === '/api/versions.json') return { status: 200, body: readFileSync(fixtures + 'versions.json', 'utf8') }
    const data = /^\/cdn\/[^/]+\/data\/fr_FR\/([A-Za-z]+\.json)$/.exec(path)
    if (data && (dataFiles as readonly string[]).includes(data[1])) {
      return { status: 200, body: readFileSync(fixtures + data[1], 'utf8') }
    }
    if (path.startsWith('/cdn/') && path.endsWith('.png') && !path.endsWith('missing.png')) {
      return { status: 200, body: readFileSync(fixtures + 'icon.png'), contentType: 'image/png' }
    }
    return { status: 404, body: '<h1>Not Found</h1>', contentType: 'text/html' }
  }

  const handler = (request: IncomingMessage, response: ServerResponse) => {
    const path = new URL(request.url ?? '/', 'http://cdn').pathname
    cdn.requests.push(path)
    let reply = fixtureReply(path)
    for (const [suffix, override] of cdn.overrides) if (path.endsWith(suffix)) reply = override
    if (cdn.holdData && path.includes('/data/fr_FR/')) {
      held.push(() => send(response, reply))
      const ready = heldWaiters.filter((waiter) => held.length >= waiter.count)
      heldWaiters = heldWaiters.filter((waiter) => held.length < waiter.count)
      for (const waiter of ready) waiter.done()
      return
    }
    send(response, reply)
  }

  const { server, url } = await listen(handler)
  const cdn: FakeCdn = {
    url,
    requests: [],
    overrides: new Map(),
    holdData: false,
    heldRequests: (count) =>
      new Promise((done) => (held.length >= count ? done() : heldWaiters.push({ count, done }))),
    release() {
      cdn.holdData = false
      for (const answer of held.splice(0)) answer()
    },
    close: () => close(server),
  }
  return cdn
}
