// The Inspector stays mounted from one selection to the next, so what its
// fields hold of their own (a half-typed number, an open disclosure) must
// belong to the selection it was made for. The Inspector names each
// selection by a serial number; fields below it keep such state per serial.
import { createContext, useContext, useRef, useState } from 'react';

/** The serial of the selection the Inspector shows; null outside it. */
export const SelectionSubject = createContext<number | null>(null);

/** A serial that moves whenever the selection (its list or its primary object) is another. */
export function useSelectionSerial(ids: readonly number[], primary: number | null): number {
  const seen = useRef({ ids, primary, serial: 0 });
  if (seen.current.ids !== ids || seen.current.primary !== primary) {
    seen.current = { ids, primary, serial: seen.current.serial + 1 };
  }
  return seen.current.serial;
}

/** Component state that starts again at `initial` for each selection, as a freshly mounted field's would. */
export function usePerSelection<T>(initial: T): [T, (value: T) => void] {
  const subject = useContext(SelectionSubject);
  const [held, setHeld] = useState({ subject, value: initial });
  const value = held.subject === subject ? held.value : initial;
  return [value, (v: T) => setHeld({ subject, value: v })];
}
