import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { LcuStatus } from '../../src/types/status'

type Listener = { event: string; handler: number; id: number }

// A stand-in for the shell's injected bridge whose answers the test controls.
function fakeShell() {
  const callbacks = new Map<number, (value: unknown) => void>()
  const listeners: Listener[] = []
  const calls: { command: string; args: unknown }[] = []
  let nextId = 1
  const pending = new Map<string, { resolve(value: unknown): void; reject(reason: unknown): void }>()
  const shell = {
    transformCallback: vi.fn((fn: (value: unknown) => void) => {
      const id = nextId++
      callbacks.set(id, fn)
      return id
    }),
    invoke: vi.fn((command: string, args?: Record<string, unknown>) => {
      calls.push({ command, args })
      return new Promise((resolve, reject) => pending.set(command, { resolve, reject }))
    }),
  }
  return {
    shell,
    calls,
    commands: () => calls.map((call) => call.command),
    answer(command: string, value: unknown) {
      if (command === 'shell:event|listen') {
        const args = calls.find((call) => call.command === command)?.args as Record<string, unknown>
        listeners.push({ event: String(args.event), handler: Number(args.handler), id: value as number })
      }
      pending.get(command)?.resolve(value)
    },
    fail(command: string, reason: unknown) {
      pending.get(command)?.reject(reason)
    },
    emit(event: string, payload: unknown) {
      for (const listener of listeners.filter((l) => l.event === event)) {
        callbacks.get(listener.handler)?.({ event, id: listener.id, payload })
      }
    },
  }
}

const base: LcuStatus = { connected: false, phase: null, summoner: null, champSelect: null, error: null }
const summoner = { puuid: 'p', gameName: 'Aurore', tagLine: 'EUW', summonerLevel: 30, profileIconId: 1 }
const fromEvent: LcuStatus = { ...base, connected: true, phase: 'ChampSelect', summoner }
const fromCommand: LcuStatus = { ...base, connected: true, phase: 'Lobby', summoner }

const settle = () => new Promise((done) => setTimeout(done, 0))

async function loadStore() {
  vi.resetModules()
  return import('../../src/stores/status')
}

describe('status store', () => {
  let fake: ReturnType<typeof fakeShell>

  beforeEach(() => {
    fake = fakeShell()
    vi.stubGlobal('window', { __CORVANE_SHELL__: fake.shell })
  })
  afterEach(() => vi.unstubAllGlobals())

  it('settles on the developer hint outside the shell, calling nothing', async () => {
    vi.stubGlobal('window', {})
    const store = await loadStore()
    const { status, loading } = store.useStatus()
    await settle()
    expect(status.value).toEqual({ ...base, error: store.outsideShellHint })
    expect(store.outsideShellHint).toMatch(/navigateur/)
    expect(loading.value).toBe(false)
    expect(fake.shell.invoke).not.toHaveBeenCalled()
  })

  it('subscribes to "lcu-status" and waits for it before asking for the status', async () => {
    const { useStatus } = await loadStore()
    const { status, loading } = useStatus()
    await settle()
    expect(fake.commands()).toEqual(['shell:event|listen'])
    expect(fake.calls[0].args).toEqual({ event: 'lcu-status', handler: expect.any(Number) })
    expect(loading.value).toBe(true)

    fake.answer('shell:event|listen', 7)
    await settle()
    expect(fake.commands()).toEqual(['shell:event|listen', 'lcu_status'])
    expect(fake.calls[1].args).toEqual({})

    fake.answer('lcu_status', fromCommand)
    await settle()
    expect(status.value).toEqual(fromCommand)
    expect(loading.value).toBe(false)
  })

  it('keeps an event that arrives before the answer and follows later events', async () => {
    const { useStatus } = await loadStore()
    const { status, loading } = useStatus()
    await settle()
    fake.answer('shell:event|listen', 1)
    await settle()
    fake.emit('lcu-status', fromEvent)
    expect(status.value).toEqual(fromEvent)
    expect(loading.value).toBe(false)

    fake.answer('lcu_status', fromCommand)
    await settle()
    expect(status.value).toEqual(fromEvent)

    const later = { ...base, error: 'Connexion au client perdue : EOF' }
    fake.emit('lcu-status', later)
    expect(status.value).toEqual(later)
    expect(fake.commands()).toEqual(['shell:event|listen', 'lcu_status'])
  })

  it.each([
    { name: 'a rejected command text', reason: 'Client LoL non détecté', text: 'Client LoL non détecté' },
    { name: 'an Error', reason: new Error('boom'), text: 'boom' },
    { name: 'a JSON value', reason: { code: 3 }, text: '{"code":3}' },
  ])('turns a failed lcu_status ($name) into the error of the initial status', async ({ reason, text }) => {
    const { useStatus } = await loadStore()
    const { status, loading } = useStatus()
    await settle()
    fake.answer('shell:event|listen', 1)
    await settle()
    fake.emit('lcu-status', fromEvent)
    fake.fail('lcu_status', reason)
    await settle()
    expect(status.value).toEqual({ ...base, error: text })
    expect(loading.value).toBe(false)

    fake.emit('lcu-status', fromCommand)
    expect(status.value).toEqual(fromCommand)
  })

  it('reports a failed subscription and never asks for the status', async () => {
    const { useStatus } = await loadStore()
    const { status, loading } = useStatus()
    await settle()
    fake.fail('shell:event|listen', 'event.listen not allowed')
    await settle()
    expect(status.value).toEqual({ ...base, error: 'event.listen not allowed' })
    expect(loading.value).toBe(false)
    expect(fake.commands()).toEqual(['shell:event|listen'])
  })

  it('starts once and hands every caller the same references', async () => {
    const { useStatus } = await loadStore()
    const first = useStatus()
    const second = useStatus()
    await settle()
    expect(second.status).toBe(first.status)
    expect(second.loading).toBe(first.loading)
    expect(fake.shell.invoke).toHaveBeenCalledTimes(1)
  })
})

describe('shell bridge', () => {
  afterEach(() => vi.unstubAllGlobals())

  it('ends a subscription through the unsubscribe command with its event id', async () => {
    const fake = fakeShell()
    vi.stubGlobal('window', { __CORVANE_SHELL__: fake.shell })
    const { shellBridge } = await import('../../src/shell/bridge')
    const seen: unknown[] = []
    const listening = shellBridge.listenEvent('lcu-status', (event) => seen.push(event))
    fake.answer('shell:event|listen', 42)
    const unlisten = await listening
    fake.emit('lcu-status', { connected: true })
    expect(seen).toEqual([{ event: 'lcu-status', id: 42, payload: { connected: true } }])

    const ending = unlisten()
    expect(fake.calls.at(-1)).toEqual({
      command: 'shell:event|unlisten',
      args: { event: 'lcu-status', eventId: 42 },
    })
    fake.answer('shell:event|unlisten', null)
    await ending
  })

  it('rejects calls outside the shell', async () => {
    vi.stubGlobal('window', {})
    const { shellBridge } = await import('../../src/shell/bridge')
    expect(shellBridge.insideShell()).toBe(false)
    await expect(shellBridge.invokeCommand('lcu_status')).rejects.toBeTypeOf('string')
    await expect(shellBridge.listenEvent('lcu-status', () => {})).rejects.toBeTypeOf('string')
  })
})
