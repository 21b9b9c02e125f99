// Readers of the preferences stored as JSON lists: a bad entry is dropped on
// its own, the rest kept in stored order.
import type { Unit } from '../engine/records';
import type { Prefs } from './prefs';
import type { MachinesState } from './state';

export interface DocumentSize {
  id: string;
  name: string;
  w: number;
  h: number;
  unit: Unit;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const positive = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v > 0;

/** Keeps the entries that `pick` accepts; anything but a list gives []. */
export function listOf<T>(value: unknown, pick: (entry: unknown) => T | null): T[] {
  if (!Array.isArray(value)) return [];
  const kept: T[] = [];
  for (const entry of value) {
    const t = pick(entry);
    if (t !== null) kept.push(t);
  }
  return kept;
}

export function pickDocumentSize(e: unknown): DocumentSize | null {
  if (!isRecord(e) || typeof e.id !== 'string' || e.id === '' || typeof e.name !== 'string') return null;
  if (!positive(e.w) || !positive(e.h) || (e.unit !== 'in' && e.unit !== 'mm')) return null;
  return { id: e.id, name: e.name, w: e.w, h: e.h, unit: e.unit };
}

export function readDocumentSizes(p: Prefs): DocumentSize[] {
  return listOf(p.json('documentSizes'), pickDocumentSize);
}

export interface CatalogMachine {
  id: string;
  brand?: string;
  model?: string;
  [field: string]: unknown;
}

export interface MachineEntry {
  profileId: string;
  label: string;
  options: Record<string, unknown>;
  [field: string]: unknown;
}

export function machineName(m: CatalogMachine): string {
  return m.model ? `${m.brand ?? ''} ${m.model}`.trim() : (m.brand ?? m.id);
}

/** A new machine's entry; the job defaults come from the plot dialog. */
export function newMachineEntry(m: CatalogMachine, jobDefaults: Record<string, unknown> = {}): MachineEntry {
  const defaults = isRecord(m.defaults) ? m.defaults : {};
  const options: Record<string, unknown> = { ...jobDefaults, profile_id: m.id };
  for (const key of ['units', 'rotate', 'cut_mode', 'flip_y', 'flip_x']) {
    if (defaults[key] !== undefined) options[key] = defaults[key];
  }
  return { profileId: m.id, label: machineName(m), options };
}

/**
 * The user's machines against a catalogue. Null while the catalogue is empty:
 * a catalogue that failed to load must not replace the stored list.
 */
export function readMachines(p: Prefs, catalogue: readonly CatalogMachine[],
  jobDefaults: Record<string, unknown> = {}): MachinesState | null {
  if (catalogue.length === 0) return null;
  const known = new Map(catalogue.map((m) => [m.id, m]));
  if (p.text('machines') !== null) {
    const stored = p.json('machines');
    const seen = new Set<string>();
    const machines = listOf<MachineEntry>(isRecord(stored) ? stored.machines : null, (e) => {
      if (!isRecord(e) || typeof e.profileId !== 'string' || !known.has(e.profileId) || seen.has(e.profileId)) return null;
      seen.add(e.profileId);
      return { ...e, label: typeof e.label === 'string' ? e.label : machineName(known.get(e.profileId)!),
        options: isRecord(e.options) ? e.options : {} } as MachineEntry;
    });
    const wanted = isRecord(stored) ? stored.activeId : null;
    const activeId = machines.some((m) => m.profileId === wanted) ? wanted as string : (machines[0]?.profileId ?? null);
    return { machines, activeId };
  }
  const old = p.json('plotSettings');
  if (!isRecord(old) || !isRecord(old.options)) return { machines: [], activeId: null };
  const first = old.options.dialect === 'skycut' ? 'skycut-c' : 'generic-hpgl';
  const machine = known.get(first) ?? known.get('generic-hpgl');
  if (!machine) return { machines: [], activeId: null };
  const entry = newMachineEntry(machine, jobDefaults);
  entry.options = { ...entry.options, ...old.options, profile_id: machine.id };
  return { machines: [entry], activeId: machine.id };
}
