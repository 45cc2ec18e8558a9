// A fake Corvane web service on 127.0.0.1. It records every request and
// answers through `reply`, which tests replace; by default it serves the
// matches it is given (in the order of the ids asked for) and empty answers
// for the other calls.
import type { IncomingMessage, ServerResponse } from 'node:http'
import type { Match } from '../../src/types/service'
import { close, corsHeaders, listen } from './http'

export interface RecordedRequest {
  method: string
  /** Path and query exactly as sent. */
  url: string
  headers: IncomingMessage['headers']
  body: string
}

export interface ServiceReply {
  status?: number
  /** Sent as JSON unless `raw` is given. */
  json?: unknown
  raw?: string
  contentType?: string
}

export interface FakeService {
  url: string
  requests: RecordedRequest[]
  matches: Match[]
  reply: (request: RecordedRequest) => ServiceReply
  close(): Promise<void>
}

export async function startFakeService(): Promise<FakeService> {
  const defaultReply = (request: RecordedRequest): ServiceReply => {
    if (request.method === 'POST' && request.url === '/matches') {
      const ids = (JSON.parse(request.body) as { ids: string[] }).ids
      return { json: ids.flatMap((id) => service.matches.filter((match) => match.matchId === id)) }
    }
    const one = /^\/match\/(.+)$/.exec(request.url)
    if (one) {
      const match = service.matches.find((candidate) => candidate.matchId === decodeURIComponent(one[1]))
      return match ? { json: match } : { status: 404, json: { error: 'Partie introuvable' } }
    }
    if (request.url.startsWith('/profile/')) return { json: { ranked: [] } }
    if (request.url.startsWith('/builds/')) return { json: { builds: [] } }
    if (request.url.startsWith('/tierlist?')) return { json: { patch: '15.1', entries: [] } }
    return { status: 404, json: { error: 'Route inconnue' } }
  }

  const handler = (request: IncomingMessage, response: ServerResponse) => {
    const chunks: Buffer[] = []
    request.on('data', (chunk: Buffer) => chunks.push(chunk))
    request.on('end', () => {
      if (request.method === 'OPTIONS') {
        response.writeHead(204, corsHeaders).end()
        return
      }
      const recorded: RecordedRequest = {
        method: request.method ?? '',
        url: request.url ?? '',
        headers: request.headers,
        body: Buffer.concat(chunks).toString('utf8'),
      }
      service.requests.push(recorded)
      const reply = service.reply(recorded)
      const body = reply.raw ?? JSON.stringify(reply.json ?? null)
      response.writeHead(reply.status ?? 200, {
        ...corsHeaders,
        'content-type': reply.contentType ?? (reply.raw === undefined ? 'application/json' : 'text/html'),
      })
      response.end(body)
    })
  }

  const { server, url } = await listen(handler)
  const service: FakeService = { url, requests: [], matches: [], reply: defaultReply, close: () => close(server) }
  return service
}
