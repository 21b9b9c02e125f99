// The job option record every preview, export and send takes: the active
// machine's stored options (or the built-in defaults) with four keys replaced.
import { nativeRecord } from '../../bridge/nativeRecord';
import type { RegMarkSettings } from '../../engine/records';
import { REG_MARK_DEFAULTS } from '../../store/prefs';

export type Json = Record<string, unknown>;
export type Transport = 'usb' | 'serial' | 'queue' | 'wifi';
export const TRANSPORTS: readonly { value: Transport; label: string }[] = [
  { value: 'usb', label: 'USB (direct)' },
  { value: 'serial', label: 'Serial (ttyUSB / ttyACM)' },
  { value: 'queue', label: 'Printer/driver queue' },
  { value: 'wifi', label: 'Wi-Fi (network)' },
];

export interface ToolHolder {
  id: string;
  name: string;
  offset: [number, number];
  alignedAt?: string;
}

export interface MachineEntry {
  profileId: string;
  label: string;
  options: Json;
  transport?: Transport;
  wifiHost?: string;
  wifiPort?: number;
  holders?: ToolHolder[];
  penHolder?: string | null;
  penHolders?: Record<string, string | null>;
}

export interface CatalogEntry {
  id: string;
  brand: string;
  model: string;
  language_kind?: string;
  verification?: { status?: string; note?: string };
  capabilities?: { heads?: string[]; print_and_cut?: unknown; end_action_choice?: boolean; [k: string]: unknown };
  defaults?: { units?: string | null; rotate?: string | null; cut_mode?: string | null;
    flip_y?: boolean | null; flip_x?: boolean | null };
  transport?: { preferred?: string | null; port?: number | null };
  limits?: { force?: { min: number; max: number } | null; speed?: { min: number; max: number } | null };
  [k: string]: unknown;
}

export interface ToolOffset {
  label: string;
  color: string | null;
  offset: [number, number];
}

/** Built-in job defaults, in the order the native reader lists them. */
export function defaultOptions(): Json {
  return {
    units: 'mm', profile_id: null, dialect: 'generic', reg_marks: { ...REG_MARK_DEFAULTS },
    rotate: 'none', cut_mode: 'artboard', blade_offset: 0, overcut: 0, scale: 1,
    offset_x: 0, offset_y: 0, flip_y: true, flip_x: false, end_action: 'return_home',
    up_speed: null, tool_offsets: [], feed_rate: 1500, travel_rate: 3000, use_z_axis: true,
    pen_up_z: 5, pen_down_z: 0, pen_up_command: 'M5', pen_down_command: 'M3', tolerance: 0.1,
    optimize_order: true, draw_force: null, draw_speed: null, cut_head: null, draw_head: null,
    prompt_tool_change: false, passes: 1,
  };
}

const DEFAULTS = defaultOptions();
const INCH_SPELLINGS = new Set(['inch', 'in', 'inches']);

export function isInch(units: unknown): boolean {
  return typeof units === 'string' && INCH_SPELLINGS.has(units.trim().toLowerCase());
}

/** Every inch spelling the reader accepts becomes "inch", anything else "mm". */
export function normalizeUnits(units: unknown): 'mm' | 'inch' {
  return isInch(units) ? 'inch' : 'mm';
}

/**
 * Stored options made safe for the fields: a missing or non-finite number
 * takes the built-in default (a null default stays absent), and units are
 * one of the two the dialog offers.
 */
export function normalizeOptions(stored: Json): Json {
  const out: Json = { ...stored };
  for (const [key, def] of Object.entries(DEFAULTS)) {
    const v = out[key];
    if (typeof def === 'number' && !(typeof v === 'number' && Number.isFinite(v))) out[key] = def;
    if (def === null && typeof v === 'number' && !Number.isFinite(v)) delete out[key];
  }
  for (const key of ['force', 'speed']) {
    const v = out[key];
    if (v !== undefined && !(typeof v === 'number' && Number.isFinite(v))) delete out[key];
  }
  out.units = normalizeUnits(out.units);
  return out;
}

export function isSingleHead(entry: CatalogEntry | null | undefined): boolean {
  return !!entry && (entry.capabilities?.heads?.length ?? 0) <= 1;
}

export function jobLanguage(entry: CatalogEntry | null | undefined): 'gcode' | 'hpgl' {
  return entry?.language_kind === 'gcode' ? 'gcode' : 'hpgl';
}

function holderOffset(holders: readonly ToolHolder[], id: string | null | undefined): [number, number] | null {
  if (id === null || id === undefined) return null;
  const h = holders.find((x) => x.id === id);
  return h ? [h.offset[0], h.offset[1]] : null;
}

/** Pen offsets from the holders: per colour in key order, then the default holder. */
export function holderOffsets(machine: Pick<MachineEntry, 'holders' | 'penHolder' | 'penHolders'>): ToolOffset[] {
  const holders = machine.holders ?? [];
  const list: ToolOffset[] = [];
  for (const [color, id] of Object.entries(machine.penHolders ?? {})) {
    list.push({ label: 'Pen', color, offset: holderOffset(holders, id) ?? [0, 0] });
  }
  const def = holderOffset(holders, machine.penHolder);
  if (def) list.push({ label: 'Pen', color: null, offset: def });
  return list.filter((t) => t.offset[0] !== 0 || t.offset[1] !== 0 || t.color !== null);
}

export interface BuildInput {
  machine: MachineEntry | null;
  catalog: CatalogEntry | null;
  regMarks: RegMarkSettings;
  preview?: boolean;
}

/** The option record for a preview, export or job, ready for the native readers. */
export function buildOptions({ machine, catalog, regMarks, preview = false }: BuildInput): Json {
  const stored = normalizeOptions(machine ? machine.options : DEFAULTS);
  const prompt = stored.prompt_tool_change === true;
  const perUnit = isInch(stored.units) ? 96 : 96 / 25.4;
  const marks: Json = { ...regMarks };
  // The native job refuses marks on a machine without a camera; such a job
  // runs as a plain cut.
  if (catalog && jobLanguage(catalog) === 'hpgl' && catalog.capabilities?.print_and_cut == null) {
    marks.enabled = false;
  }
  const options: Json = {
    ...stored,
    reg_marks: marks,
    prompt_tool_change: prompt,
    scale: (stored.scale as number) / perUnit,
    tool_offsets: prompt && machine && isSingleHead(catalog) ? holderOffsets(machine) : [],
  };
  if (preview) {
    options.blade_offset = 0;
    options.overcut = 0;
    options.tool_offsets = [];
  }
  return nativeRecord(options, ['passes', 'cut_head', 'draw_head']);
}

/** Marks placed around objects: the selection cannot be cut on its own. */
export function marksAroundObjects(regMarks: RegMarkSettings): boolean {
  return regMarks.enabled && regMarks.placement !== 'page';
}

/** The `only` list for previews, export and job. */
export function onlyIds(selectedIds: readonly number[], selectedOnlyPref: boolean,
  regMarks: RegMarkSettings, catalog: CatalogEntry | null): number[] | null {
  const marksOff = catalog && jobLanguage(catalog) === 'hpgl' && catalog.capabilities?.print_and_cut == null;
  const around = !marksOff && marksAroundObjects(regMarks);
  const enabled = selectedIds.length > 0 && !around;
  return selectedOnlyPref && enabled ? [...selectedIds] : null;
}

export function selectionHint(count: number, around: boolean): string {
  if (around) {
    return 'Not available with registration marks placed around objects: the printed marks were measured from the whole design. Set Placement to Relative to page to cut a selection.';
  }
  if (count === 0) return 'Select objects on the canvas first. With nothing selected, the whole artboard is cut.';
  if (count === 1) {
    return 'Only the selected object goes into the job, the export and the previews, whichever cut mode is set. In Artboard mode it is cut where it sits.';
  }
  return `Only the ${count} selected objects go into the job, the export and the previews, whichever cut mode is set. In Artboard mode they are cut where they sit.`;
}

/** Stored transport when it is one of the four, else the catalogue's preference, else USB. */
export function shownTransport(machine: MachineEntry | null, catalog: CatalogEntry | null): Transport {
  const known = (t: unknown): t is Transport => TRANSPORTS.some((x) => x.value === t);
  if (machine && known(machine.transport)) return machine.transport;
  const preferred = catalog?.transport?.preferred;
  return known(preferred) ? preferred : 'usb';
}

export function shownWifiPort(machine: MachineEntry | null, catalog: CatalogEntry | null): number {
  return machine?.wifiPort ?? catalog?.transport?.port ?? 8080;
}

/** A typed Wi-Fi port, or null when it is not a whole number from 1 to 65,535. */
export function parseWifiPort(text: string): number | null {
  if (!/^\s*\d+\s*$/.test(text)) return null;
  const n = Number(text);
  return Number.isInteger(n) && n >= 1 && n <= 65535 ? n : null;
}
