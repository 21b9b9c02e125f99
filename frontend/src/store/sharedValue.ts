// One small value outside the store (a dialog's open flag) that several
// places read and change, with subscribers for useSyncExternalStore.
export interface SharedValue<T> {
  get(): T;
  set(next: T): void;
  /** Tells the subscribers again without a new value (state held elsewhere changed). */
  notify(): void;
  subscribe(listener: () => void): () => void;
}

export function sharedValue<T>(initial: T): SharedValue<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  const notify = () => {
    for (const l of [...listeners]) l();
  };
  return {
    get: () => value,
    set(next) {
      value = next;
      notify();
    },
    notify,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
