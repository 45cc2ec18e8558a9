import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest'
import { startFakeService, type FakeService, type ServiceReply } from '../fakes/fakeService'
import { unreachableUrl } from '../fakes/http'
import { match } from '../fixtures/matches'

let service: FakeService
let client: typeof import('../../src/lib/serviceClient')
let defaultReply: FakeService['reply']

beforeAll(async () => {
  service = await startFakeService()
  defaultReply = service.reply
  vi.stubGlobal('__SERVICE_BASE_URL__', service.url)
  vi.resetModules()
  client = await import('../../src/lib/serviceClient')
})
afterAll(async () => {
  await service.close()
})
beforeEach(() => {
  service.requests.length = 0
  service.reply = defaultReply
})

function answerWith(reply: ServiceReply) {
  service.reply = () => reply
}

describe('serviceRequest failure forms', () => {
  test.each([
    ['the service error text', { status: 404, json: { error: 'Joueur introuvable' } }, 'Joueur introuvable'],
    ['an empty error text', { status: 400, json: { error: '' } }, ''],
    ['an error that is not a text', { status: 429, json: { error: 42 } }, '42'],
    ['error null', { status: 400, json: { error: null } }, 'Erreur 400'],
    ['no error field', { status: 503, json: { message: 'maintenance' } }, 'Erreur 503'],
    ['a JSON body that is not an object', { status: 500, json: 'boom' }, 'Erreur 500'],
    ['an HTML body', { status: 500, raw: '<h1>Internal Server Error</h1>' }, 'Erreur 500'],
    ['an empty body', { status: 502, raw: '' }, 'Erreur 502'],
  ])('a non-2xx answer with %s', async (_name, reply, message) => {
    answerWith(reply)
    await expect(client.serviceRequest('/anything')).rejects.toThrow(new Error(message))
  })

  test('a 2xx body that is not JSON fails with the JSON reader error', async () => {
    answerWith({ status: 200, raw: '<html>hello</html>' })
    const failure = await client.serviceRequest('/anything').catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(SyntaxError)
  })

  test('a 2xx answer resolves with its JSON, whatever the exact status', async () => {
    answerWith({ status: 201, json: { ok: [1, 2] } })
    await expect(client.serviceRequest('/anything')).resolves.toEqual({ ok: [1, 2] })
  })
})

describe('an unreachable service', () => {
  let offline: typeof import('../../src/lib/serviceClient')
  beforeAll(async () => {
    vi.stubGlobal('__SERVICE_BASE_URL__', await unreachableUrl())
    vi.resetModules()
    offline = await import('../../src/lib/serviceClient')
    vi.stubGlobal('__SERVICE_BASE_URL__', service.url)
  })

  test.each([
    ['fetchProfile', () => offline.fetchProfile('a', 'b')],
    ['fetchMatches', () => offline.fetchMatches(['EUW1_1'])],
    ['fetchMatch', () => offline.fetchMatch('EUW1_1')],
    ['fetchTierList', () => offline.fetchTierList('top')],
  ])('%s fails with the hint', async (_name, call) => {
    const failure = (await call().catch((error: unknown) => error)) as Error
    expect(failure).toBeInstanceOf(Error)
    expect(failure.message).toMatch(/^Backend injoignable\. \S.*\?/)
    expect(failure.message).toContain('(')
  })

  test('fetchBuilds gives null', async () => {
    await expect(offline.fetchBuilds(103)).resolves.toBeNull()
  })
})

describe('requests sent', () => {
  test.each([
    ['a space in the name', 'Le Renard', 'EUW', '/profile/Le%20Renard/EUW'],
    ['a slash and a number sign in the tag', 'Élodie', 'a/b#c', '/profile/%C3%89lodie/a%2Fb%23c'],
    ['characters left as they are', "x-_.!~*'()", '1', "/profile/x-_.!~*'()/1"],
    ['a question mark and a percent sign', 'who?', '100%', '/profile/who%3F/100%25'],
  ])('fetchProfile escapes %s', async (_name, gameName, tagLine, path) => {
    await client.fetchProfile(gameName, tagLine)
    expect(service.requests.map((request) => `${request.method} ${request.url}`)).toEqual([`GET ${path}`])
  })

  test('nameTagPath keeps each part one segment', () => {
    expect(client.nameTagPath('a/b', 'c d')).toBe('a%2Fb/c%20d')
  })

  test.each([
    ['EUW1_7012345678', '/match/EUW1_7012345678'],
    ['EUW1_1/../x?y', '/match/EUW1_1%2F..%2Fx%3Fy'],
  ])('fetchMatch of %s requests %s', async (id, path) => {
    await client.fetchMatch(id).catch(() => undefined)
    expect(service.requests.map((request) => request.url)).toEqual([path])
  })

  test('fetchMatches posts the ids in order and returns the answer unchanged', async () => {
    const answer = [match({ matchId: 'EUW1_3' }), match({ matchId: 'EUW1_1' })]
    answerWith({ json: answer })
    const result = await client.fetchMatches(['EUW1_3', 'EUW1_2', 'EUW1_1'])
    expect(result).toEqual(answer)
    const [request] = service.requests
    expect(request.method).toBe('POST')
    expect(request.url).toBe('/matches')
    expect(request.headers['content-type']).toBe('application/json')
    expect(JSON.parse(request.body)).toEqual({ ids: ['EUW1_3', 'EUW1_2', 'EUW1_1'] })
  })

  test('fetchTierList sends the role unencoded', async () => {
    await expect(client.fetchTierList('utility')).resolves.toEqual({ patch: '15.1', entries: [] })
    expect(service.requests[0].url).toBe('/tierlist?role=utility')
  })

  test('a failure reaches the caller as an error with the service message', async () => {
    answerWith({ status: 404, json: { error: 'Partie introuvable' } })
    await expect(client.fetchMatch('EUW1_9')).rejects.toThrow('Partie introuvable')
  })
})

describe('fetchBuilds', () => {
  const build = {
    role: 'middle',
    title: 'Mage burst',
    author: 'Corvane',
    patch: '15.1',
    runes: { primaryStyleId: 8100, subStyleId: 8200, perks: [8112, 8126, 8138, 8135, 8226, 8210, 5008, 5008, 5011] },
    spells: [4, 14],
    items: [{ title: 'Départ', ids: [1056, 2003, 2003] }],
  }

  test('requests the champion id in decimal and gives the list', async () => {
    answerWith({ json: { builds: [build] } })
    await expect(client.fetchBuilds(103)).resolves.toEqual({ builds: [build] })
    expect(service.requests[0].url).toBe('/builds/103')
  })

  test.each([
    ['a missing list', { json: {} }, { builds: [] }],
    ['an error status', { status: 500, json: { error: 'panne' } }, null],
    ['a body that is not JSON', { status: 200, raw: 'nope' }, null],
    ['a JSON value that is not an object', { status: 200, json: 3 }, null],
  ])('%s', async (_name, reply, expected) => {
    answerWith(reply)
    await expect(client.fetchBuilds(1)).resolves.toEqual(expected)
  })
})
