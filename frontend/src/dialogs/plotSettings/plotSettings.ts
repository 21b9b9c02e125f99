// The Plot settings dialog's logic: the fields shared by the targets, the
// checks of Apply, and what each target is sent.
import type { Editor } from '../../engine/editor';

export type Role = 'cut' | 'draw' | 'ignore';
export const ROLES: readonly { value: Role; label: string }[] = [
  { value: 'cut', label: 'Cut (blade)' }, { value: 'draw', label: 'Draw (pen)' }, { value: 'ignore', label: 'Ignore' },
];
export const MAX_PASSES = 10;

export interface ObjectPlot {
  role: Role;
  force?: number;
  speed?: number;
  passes?: number;
  head?: number;
}

export interface Range { min: number; max: number }

/** What the dialog needs of the active machine. */
export interface PlotMachine {
  name: string | null;
  heads: string[];
  force: Range | null;
  speed: Range | null;
}

const num = (v: unknown): number | undefined => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);

export function readPlot(rec: unknown): ObjectPlot {
  const r = (rec && typeof rec === 'object' ? rec : {}) as Record<string, unknown>;
  const role = r.role === 'draw' || r.role === 'ignore' ? r.role : 'cut';
  return { role, force: num(r.force), speed: num(r.speed), passes: num(r.passes), head: num(r.head) };
}

function range(v: unknown): Range | null {
  const r = v as { min?: unknown; max?: unknown } | null;
  const min = num(r?.min), max = num(r?.max);
  return min !== undefined && max !== undefined ? { min, max } : null;
}

/** The active machine's catalogue data, read leniently: the entry may sit on the record or under `catalog`. */
export function plotMachine(machines: { machines: unknown[]; activeId: string | null }): PlotMachine {
  const list = Array.isArray(machines.machines) ? machines.machines as Record<string, unknown>[] : [];
  const m = list.find((x) => x && x.id === machines.activeId) ?? null;
  const entry = (m && typeof m.catalog === 'object' && m.catalog ? m.catalog : m) as Record<string, unknown> | null;
  if (!entry) return { name: null, heads: [], force: null, speed: null };
  const brand = typeof entry.brand === 'string' ? entry.brand.trim() : '';
  const model = typeof entry.model === 'string' ? entry.model.trim() : '';
  const caps = (entry.capabilities ?? {}) as { heads?: unknown };
  const limits = (entry.limits ?? {}) as { force?: unknown; speed?: unknown };
  return {
    name: brand ? (model ? `${brand} ${model}` : brand) : null,
    heads: Array.isArray(caps.heads) ? caps.heads.filter((h): h is string => typeof h === 'string') : [],
    force: range(limits.force), speed: range(limits.speed),
  };
}

export const MIXED = 'mixed';

export interface PlotFields {
  role: Role | typeof MIXED;
  head: string;
  force: string;
  speed: string;
  passes: string;
}

function shared<T>(values: T[]): T | typeof MIXED {
  return values.every((v) => v === values[0]) ? values[0] : MIXED;
}

/** The fields as the dialog opens: shared values, blank or mixed where the targets differ. */
export function initialFields(plots: readonly ObjectPlot[]): PlotFields {
  const text = (vs: (number | undefined)[]) => {
    const s = shared(vs);
    return s === MIXED || s === undefined ? '' : String(s);
  };
  const head = shared(plots.map((p) => p.head));
  return {
    role: plots.length ? shared(plots.map((p) => p.role)) : 'cut',
    head: head === MIXED ? MIXED : head === undefined ? 'auto' : String(head),
    force: text(plots.map((p) => p.force)),
    speed: text(plots.map((p) => p.speed)),
    passes: text(plots.map((p) => p.passes)),
  };
}

/** A typed number: undefined for blank; NaN for anything that is not a finite number. */
function parse(text: string): number | undefined {
  const t = text.trim();
  if (t === '') return undefined;
  const n = Number(t);
  return Number.isFinite(n) ? n : Number.NaN;
}

function outside(label: string, v: number | undefined, r: Range | null, machine: PlotMachine): string | null {
  if (v === undefined || !r || (v >= r.min && v <= r.max)) return null;
  return `${label} must be between ${r.min} and ${r.max}${machine.name ? ` on ${machine.name}` : ''}.`;
}

export interface PlotValues {
  force?: number;
  speed?: number;
  passes?: number;
}

/** The typed values, or the first problem's sentence. */
export function validate(f: PlotFields, machine: PlotMachine): { values: PlotValues } | { error: string } {
  const force = parse(f.force), speed = parse(f.speed), passesRaw = parse(f.passes);
  if (Number.isNaN(force)) return { error: 'Force must be a number.' };
  if (Number.isNaN(speed)) return { error: 'Cut speed must be a number.' };
  const range = outside('Force', force, machine.force, machine) ?? outside('Cut speed', speed, machine.speed, machine);
  if (range) return { error: range };
  const passes = passesRaw === undefined ? undefined : Math.round(passesRaw);
  if (passes !== undefined && (Number.isNaN(passes) || passes < 1 || passes > MAX_PASSES)) {
    return { error: `Passes must be a whole number from 1 to ${MAX_PASSES}.` };
  }
  return { values: { force, speed, passes } };
}

/** Sends every target its settings: mixed fields keep each target's own. */
export function applyPlot(editor: Editor, targets: readonly number[], f: PlotFields, values: PlotValues,
  machine: PlotMachine): void {
  for (const id of targets) {
    const own = readPlot(editor.objectPlot(id));
    const role = f.role === MIXED ? own.role : f.role;
    const head = machine.heads.length <= 1 || f.head === MIXED ? own.head
      : f.head === 'auto' ? undefined : Number(f.head);
    editor.setObjectPlot(id, role, values.force, values.speed, values.passes, head);
  }
}

export function description(count: number): string {
  return `Cut/draw tool, force/speed and pass count for ${count === 1 ? 'this object' : `${count} objects`}. ` +
    'Blank fields use the plotter defaults; “Ignore” skips the object when plotting.';
}

export const rangeText = (r: Range | null) => (r ? ` (${r.min}–${r.max})` : '');
