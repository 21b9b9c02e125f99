// The guided tour's small shared state (outside the editor store).
import { pageStorage, Prefs } from '../../store/prefs';

export interface TourState {
  open: boolean;
  step: number;
  autoStart: boolean;
}

const prefs = new Prefs(pageStorage);
let state: TourState = { open: false, step: 0, autoStart: prefs.flag('tourAutoStart', true) };
const listeners = new Set<() => void>();

function set(next: TourState): void {
  state = next;
  for (const l of [...listeners]) l();
}

export const tour = {
  get: (): TourState => state,
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  start: (): void => set({ ...state, open: true, step: 0 }),
  end(): void {
    prefs.write('tourAutoStart', 'false');
    set({ open: false, step: 0, autoStart: false });
  },
  goTo: (n: number): void => set({ ...state, step: Math.max(0, n) }),
  setAutoStart(on: boolean): void {
    prefs.write('tourAutoStart', String(on));
    set({ ...state, autoStart: on });
  },
};
