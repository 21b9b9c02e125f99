// The user's machine list: kept in the preferences, migrated from the single
// settings record of older versions, and edited by the Plotter dialog.
import {
  type CatalogEntry, defaultOptions, type Json, type MachineEntry, normalizeOptions,
} from '../dialogs/plot/options';
import type { Prefs } from './prefs';
import type { MachinesState } from './state';

export const MACHINES_PREF = 'machines';
export const LEGACY_PREF = 'plotSettings';

export interface MachineList {
  machines: MachineEntry[];
  activeId: string | null;
}

export function machineName(entry: Pick<CatalogEntry, 'brand' | 'model'>): string {
  return entry.model ? `${entry.brand} ${entry.model}` : entry.brand;
}

/** Fresh options for a catalogue machine: built-in defaults with the machine's own defaults. */
export function newEntry(cat: CatalogEntry): MachineEntry {
  const options: Json = { ...defaultOptions(), profile_id: cat.id };
  for (const key of ['units', 'rotate', 'cut_mode', 'flip_y', 'flip_x'] as const) {
    const v = cat.defaults?.[key];
    if (v !== null && v !== undefined) options[key] = v;
  }
  return { profileId: cat.id, label: machineName(cat), options: normalizeOptions(options) };
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function readEntry(raw: unknown): MachineEntry | null {
  if (!isRecord(raw) || typeof raw.profileId !== 'string') return null;
  const options = isRecord(raw.options) ? raw.options : {};
  return {
    ...(raw as unknown as MachineEntry),
    label: typeof raw.label === 'string' ? raw.label : raw.profileId,
    options: normalizeOptions({ ...options, profile_id: raw.profileId }),
  };
}

function migrate(prefs: Prefs, catalog: readonly CatalogEntry[]): MachineList {
  const legacy = prefs.json(LEGACY_PREF);
  if (!isRecord(legacy)) return { machines: [], activeId: null };
  const old = isRecord(legacy.options) ? legacy.options : {};
  const byId = (id: string) => catalog.find((c) => c.id === id);
  const cat = (old.dialect === 'skycut' ? byId('skycut-c') : undefined) ?? byId('generic-hpgl');
  if (!cat) return { machines: [], activeId: null };
  const fresh = newEntry(cat);
  const entry = { ...fresh, options: normalizeOptions({ ...fresh.options, ...old, profile_id: cat.id }) };
  return { machines: [entry], activeId: entry.profileId };
}

export interface LoadResult {
  list: MachineList;
  /** The stored text must be replaced (a migration, or machines dropped). */
  write: boolean;
}

/** The stored list against a non-empty catalogue, or null when the catalogue is empty. */
export function loadMachines(prefs: Prefs, catalog: readonly CatalogEntry[]): LoadResult | null {
  if (!Array.isArray(catalog) || catalog.length === 0) return null;
  const text = prefs.text(MACHINES_PREF);
  if (text === null) {
    const list = migrate(prefs, catalog);
    return { list, write: list.machines.length > 0 };
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { list: { machines: [], activeId: null }, write: false };
  }
  const raw = isRecord(parsed) && Array.isArray(parsed.machines) ? parsed.machines : [];
  const known = new Set(catalog.map((c) => c.id));
  const machines: MachineEntry[] = [];
  for (const item of raw) {
    const e = readEntry(item);
    if (e && known.has(e.profileId) && !machines.some((m) => m.profileId === e.profileId)) machines.push(e);
  }
  const storedActive = isRecord(parsed) ? parsed.activeId : null;
  const activeId = machines.some((m) => m.profileId === storedActive)
    ? (storedActive as string) : machines[0]?.profileId ?? null;
  return { list: { machines, activeId }, write: machines.length !== raw.length };
}

export function addMachine(list: MachineList, cat: CatalogEntry): MachineList {
  const entry = newEntry(cat);
  return { machines: [...list.machines.filter((m) => m.profileId !== cat.id), entry], activeId: entry.profileId };
}

export function removeMachine(list: MachineList, id: string): MachineList {
  const machines = list.machines.filter((m) => m.profileId !== id);
  const activeId = list.activeId === id || !machines.some((m) => m.profileId === list.activeId)
    ? machines[0]?.profileId ?? null : list.activeId;
  return { machines, activeId };
}

export function chooseMachine(list: MachineList, id: string): MachineList {
  return list.machines.some((m) => m.profileId === id) ? { ...list, activeId: id } : list;
}

export function activeEntry(list: MachinesState | MachineList): MachineEntry | null {
  const machines = list.machines as MachineEntry[];
  return machines.find((m) => m?.profileId === list.activeId) ?? null;
}

export function updateActive(list: MachineList, fields: Partial<MachineEntry>): MachineList {
  return {
    ...list,
    machines: list.machines.map((m) => (m.profileId === list.activeId ? { ...m, ...fields } : m)),
  };
}

/**
 * Binds the list to the store and the preference. Writing starts only after
 * a load from the Plotter dialog, so the empty list the store starts with
 * never replaces the stored one.
 */
export class MachineKeeper {
  private writable = false;

  constructor(private readonly prefs: Prefs, private readonly get: () => MachinesState,
    private readonly set: (m: MachinesState) => void) {}

  /** Loads the list; `writable` turns saving on (the dialog's load), off for the read-only boot load. */
  load(catalog: readonly CatalogEntry[], writable: boolean): boolean {
    const result = loadMachines(this.prefs, catalog);
    if (!result) return false;
    this.writable = this.writable || writable;
    this.set(result.list);
    if (result.write && this.writable) this.save(result.list);
    return true;
  }

  /** Ends an opening of the dialog: the next one loads again before writing. */
  close(): void {
    this.writable = false;
  }

  get list(): MachineList {
    return this.get() as MachineList;
  }

  change(next: MachineList): void {
    this.set(next);
    if (this.writable) this.save(next);
  }

  private save(list: MachineList): void {
    this.prefs.write(MACHINES_PREF, JSON.stringify(list));
  }
}
