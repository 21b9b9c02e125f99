// The desktop shell's script bridge, which the shell injects into the page as
// `window.__KV_IPC__` before any page script runs:
//  - invoke(cmd, args, options) sends one command with one argument object
//    and settles with the native answer or the native failure;
//  - transformCallback(fn, once) registers a page function and gives the
//    numeric id under which the shell calls it with each delivered event
//    ({event, id, payload});
//  - unregisterListener(event, eventId) forgets the page side of a
//    subscription.
export interface KvIpc {
  invoke(cmd: string, args: Record<string, unknown>, options?: unknown): Promise<unknown>;
  transformCallback(callback: (message: unknown) => void, once?: boolean): number;
  unregisterListener(event: string, eventId: number): void;
}

declare global {
  interface Window {
    __KV_IPC__?: KvIpc;
  }
}

const NO_SHELL = 'The desktop shell is not available.';

const missingShell: KvIpc = {
  invoke: () => Promise.reject(NO_SHELL),
  transformCallback: () => 0,
  unregisterListener: () => {},
};

let override: KvIpc | null = null;

/** Replaces the shell's bridge (tests use a scripted one). */
export function setIpc(ipc: KvIpc | null): void {
  override = ipc;
}

export function ipc(): KvIpc {
  if (override) return override;
  const injected = typeof window !== 'undefined' ? window.__KV_IPC__ : undefined;
  return injected ?? missingShell;
}
