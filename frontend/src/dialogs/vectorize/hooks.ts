// The tracing dialogs' browser-side helpers: results shown as image files
// (never as page markup), the seconds counter, and the hint line's key.
import { type FocusEvent, type MouseEvent, useEffect, useRef, useState } from 'react';
import { type KeyedResult, NewestRequest } from '../../store/latestRequest';

/** A blob address for SVG text, revoked when the text changes or the caller goes. */
export function useSvgUrl(svg: string | null): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (svg === null) {
      setUrl(null);
      return;
    }
    const made = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [svg]);
  return url;
}

/** Whole seconds since `running` turned on, ticking once a second; 0 while off. */
export function useSeconds(running: boolean): number {
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    setSeconds(0);
    if (!running) return;
    const timer = setInterval(() => setSeconds((s) => s + 1), 1000);
    return () => clearInterval(timer);
  }, [running]);
  return seconds;
}

const hintOf = (target: EventTarget | null): string | null =>
  target instanceof Element ? target.closest('[data-hint]')?.getAttribute('data-hint') ?? null : null;

/**
 * The key of the control under the mouse, else of the one with the keyboard
 * focus; spread the handlers on the element that holds the controls, each
 * control (or its label) carrying `data-hint`.
 */
export function useHintKey<K extends string>() {
  const [hovered, setHovered] = useState<K | null>(null);
  const [focused, setFocused] = useState<K | null>(null);
  const handlers = {
    onMouseOver: (e: MouseEvent) => setHovered(hintOf(e.target) as K | null),
    onMouseLeave: () => setHovered(null),
    onFocus: (e: FocusEvent) => setFocused(hintOf(e.target) as K | null),
    onBlur: () => setFocused(null),
  };
  return { current: hovered ?? focused, handlers };
}

/**
 * A NewestRequest held by a component: `running` as state, the answer handed
 * to the latest `onDone` the component rendered with.
 */
export function useNewestRequest<T>(onDone: (result: KeyedResult<T>) => void) {
  const done = useRef(onDone);
  done.current = onDone;
  const [running, setRunning] = useState(false);
  const [requests] = useState(() => new NewestRequest<T>((r) => {
    setRunning(false);
    done.current(r);
  }));
  return {
    running,
    due: (key: string) => requests.due(key),
    start(key: string, run: () => Promise<T>) {
      setRunning(true);
      requests.start(key, run);
    },
    /** Stops waiting: the answer in flight is dropped. */
    disown() {
      requests.disown();
      setRunning(false);
    },
  };
}

/** Calls `start` once `ready` has held for 300 ms with the same key. */
export function useAutoStart(ready: boolean, key: string | null, start: () => void): void {
  const latest = useRef(start);
  latest.current = start;
  useEffect(() => {
    if (!ready) return;
    const timer = setTimeout(() => latest.current(), AUTO_START_MS);
    return () => clearTimeout(timer);
  }, [ready, key]);
}

const AUTO_START_MS = 300;
