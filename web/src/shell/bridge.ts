// The page's side of the desktop shell's bridge. Inside the shell's web view,
// `window.__CORVANE_SHELL__` is injected before any page script runs; in a
// plain browser it is absent.

export interface ShellEvent<T = unknown> {
  event: string
  id: number
  payload: T
}

export type UnlistenFn = () => Promise<void>

interface ShellGlobal {
  invoke(command: string, args?: object | ArrayBuffer | Uint8Array): Promise<unknown>
  transformCallback(fn: (value: unknown) => void): number
}

declare global {
  interface Window {
    __CORVANE_SHELL__?: ShellGlobal
  }
}

const outsideShellText = "Pont de l'application de bureau indisponible"

function shellGlobal(): ShellGlobal | undefined {
  if (typeof window === 'undefined') return undefined
  const shell = window.__CORVANE_SHELL__
  return typeof shell === 'object' && shell !== null ? shell : undefined
}

function insideShell(): boolean {
  return shellGlobal() !== undefined
}

// Resolves with the command's JSON answer; rejects with its error value (a
// text for the program's own commands).
function invokeCommand<T = unknown>(name: string, args: object = {}): Promise<T> {
  const shell = shellGlobal()
  if (!shell) return Promise.reject(outsideShellText)
  return shell.invoke(name, args) as Promise<T>
}

// Resolves, once the subscription stands, to the function that ends it.
async function listenEvent<T = unknown>(
  name: string,
  handler: (event: ShellEvent<T>) => void,
): Promise<UnlistenFn> {
  const shell = shellGlobal()
  if (!shell) throw outsideShellText
  const callback = shell.transformCallback((value) => handler(value as ShellEvent<T>))
  const eventId = (await shell.invoke('shell:event|listen', {
    event: name,
    handler: callback,
  })) as number
  return async () => {
    await shell.invoke('shell:event|unlisten', { event: name, eventId })
  }
}

export const shellBridge = { invokeCommand, listenEvent, insideShell }
