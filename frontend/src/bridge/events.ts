// Event subscription through the shell's event plugin.
import { ipc } from './ipc';
import { invokePlugin } from './invoke';

export interface KvEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type Unsubscribe = () => Promise<void>;

export async function subscribe<T = unknown>(
  event: string,
  handler: (event: KvEvent<T>) => void,
): Promise<Unsubscribe> {
  const bridge = ipc();
  const handlerId = bridge.transformCallback((message) => handler(message as KvEvent<T>));
  const eventId = await invokePlugin<number>('event', 'listen', {
    event,
    target: { kind: 'Any' },
    handler: handlerId,
  });
  return async () => {
    bridge.unregisterListener(event, eventId);
    await invokePlugin('event', 'unlisten', { event, eventId });
  };
}

/**
 * A subscription owned by a component: the returned teardown works at any
 * time. Torn down before the shell confirmed the subscription, it ends the
 * subscription the moment the confirmation arrives. `onReady` runs once the
 * subscription is confirmed and still wanted.
 */
export function subscription<T = unknown>(
  event: string,
  handler: (event: KvEvent<T>) => void,
  hooks: { onReady?: () => void; onError?: (failure: unknown) => void } = {},
): () => void {
  let unsubscribe: Unsubscribe | null = null;
  let torn = false;
  subscribe<T>(event, (e) => {
    if (!torn) handler(e);
  }).then(
    (un) => {
      if (torn) {
        un().catch(() => {});
        return;
      }
      unsubscribe = un;
      hooks.onReady?.();
    },
    (failure) => hooks.onError?.(failure),
  );
  return () => {
    if (torn) return;
    torn = true;
    unsubscribe?.().catch(() => {});
  };
}
