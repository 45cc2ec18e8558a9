// The page's copy of the native status snapshot, kept current by "lcu-status".

import { ref, shallowRef, type Ref } from 'vue'
import { shellBridge } from '../shell/bridge'
import type { LcuStatus } from '../types/status'

export const initialStatus: Readonly<LcuStatus> = Object.freeze({
  connected: false,
  phase: null,
  summoner: null,
  champSelect: null,
  error: null,
})

export const outsideShellHint =
  'Lance Corvane avec sa commande de développement de bureau, car le navigateur seul ne peut pas joindre le client League of Legends.'

const status: Ref<LcuStatus> = shallowRef<LcuStatus>({ ...initialStatus })
const loading = ref(true)
let started = false

// A rejected command gives its error text unchanged.
export function failureText(failure: unknown): string {
  if (typeof failure === 'string') return failure
  if (failure instanceof Error) return failure.message
  try {
    return JSON.stringify(failure) ?? String(failure)
  } catch {
    return String(failure)
  }
}

export async function startStatus(): Promise<void> {
  if (!shellBridge.insideShell()) {
    status.value = { ...initialStatus, error: outsideShellHint }
    loading.value = false
    return
  }
  let eventSeen = false
  try {
    // Subscribe first: an event that arrives while `lcu_status` is pending is
    // newer than the answer, since the native side stores before it emits.
    await shellBridge.listenEvent<LcuStatus>('lcu-status', (event) => {
      eventSeen = true
      status.value = event.payload
      loading.value = false
    })
    const answer = await shellBridge.invokeCommand<LcuStatus>('lcu_status')
    if (!eventSeen) status.value = answer
  } catch (failure) {
    status.value = { ...initialStatus, error: failureText(failure) }
  } finally {
    loading.value = false
  }
}

export function useStatus(): { status: Ref<LcuStatus>; loading: Ref<boolean> } {
  if (!started) {
    started = true
    void startStatus()
  }
  return { status, loading }
}
