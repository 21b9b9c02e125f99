// The Box templates dialog's tables: the nine templates, their fields and
// defaults (millimetres), and the record and names built from what is typed.
import type { Unit } from '../../engine/records';
import { fromPx, PX_PER_MM, toPx } from '../../store/units';

export type Kind = 'tuck_end' | 'playing_card' | 'sleeve' | 'tray' | 'lid_and_base' | 'hinged_lid' | 'wedge' | 'pillow' | 'envelope';
export type FieldKey = 'length' | 'width' | 'height' | 'tuck' | 'dust' | 'lidHeight' | 'clearance' | 'frontHeight'
  | 'angleDeg' | 'facets' | 'curve' | 'glueTab' | 'thickness' | 'radius' | 'perfDash' | 'perfGap';
export type Fold = 'score' | 'perforate' | 'ignore';
export type Seal = 'pointed' | 'rounded' | 'straight';

interface Field { key: FieldKey; label: string }
export interface Template { kind: Kind; label: string; description: string; fields: Field[]; defaults: Partial<Record<FieldKey, number>> }

const f = (key: FieldKey, label: string): Field => ({ key, label });
const carton = [f('length', 'Width'), f('width', 'Depth'), f('height', 'Height'), f('tuck', 'Tuck flap'), f('dust', 'Dust flaps')];

export const TEMPLATES: Template[] = [
  { kind: 'tuck_end', label: 'Tuck box', description: 'A carton with a tuck-in lid at each end, glued down one side.',
    fields: carton, defaults: { length: 65, width: 20, height: 90, tuck: 0, dust: 0 } },
  { kind: 'playing_card', label: 'Playing card box', description: 'A card box with a locking rounded tuck lid (cards are 63.5 mm wide and 88.9 mm tall).',
    fields: carton, defaults: { length: 64.5, width: 20, height: 90, tuck: 0, dust: 0 } },
  { kind: 'sleeve', label: 'Sleeve', description: 'An open-ended sleeve that slides over a box or tray.',
    fields: [f('length', 'Width'), f('width', 'Depth'), f('height', 'Height')], defaults: { length: 70, width: 25, height: 100 } },
  { kind: 'tray', label: 'Tray', description: 'An open tray with glued corners and an optional lower front wall.',
    fields: [f('length', 'Length'), f('width', 'Width'), f('height', 'Height'), f('frontHeight', 'Front wall')],
    defaults: { length: 100, width: 70, height: 30, frontHeight: 0 } },
  { kind: 'lid_and_base', label: 'Lid and base', description: 'Two trays, the lid a little larger so it slips over the base.',
    fields: [f('length', 'Length'), f('width', 'Width'), f('height', 'Base height'), f('lidHeight', 'Lid height'),
      f('clearance', 'Lid clearance'), f('frontHeight', 'Base front wall')],
    defaults: { length: 100, width: 70, height: 30, lidHeight: 20, clearance: 1, frontHeight: 0 } },
  { kind: 'hinged_lid', label: 'Hinged box', description: 'A tray with a lid hinged on the back wall that tucks in at the front.',
    fields: [f('length', 'Length'), f('width', 'Width'), f('height', 'Height'), f('lidHeight', 'Lid depth'), f('tuck', 'Tuck flap'),
      f('clearance', 'Lid clearance')],
    defaults: { length: 100, width: 70, height: 30, lidHeight: 25, tuck: 0, clearance: 1 } },
  { kind: 'wedge', label: 'Wedge', description: 'A wedge like a slice of cake, its curved back made of flat panels.',
    fields: [f('length', 'Radius'), f('angleDeg', 'Angle'), f('height', 'Height'), f('facets', 'Back panels'), f('tuck', 'Lid flaps')],
    defaults: { length: 130, angleDeg: 45, height: 40, facets: 3, tuck: 0 } },
  { kind: 'pillow', label: 'Pillow box', description: 'A pillow pack closed by pushing in its curved ends.',
    fields: [f('length', 'Width'), f('height', 'Height'), f('curve', 'End curve')], defaults: { length: 80, height: 120, curve: 18 } },
  { kind: 'envelope', label: 'Envelope', description: 'An envelope with side flaps, a bottom flap and a seal flap.',
    fields: [f('length', 'Width'), f('height', 'Height'), f('tuck', 'Seal flap'), f('dust', 'Side flaps'), f('lidHeight', 'Bottom flap')],
    defaults: { length: 184.15, height: 133.35, tuck: 0, dust: 0, lidHeight: 0 } },
];

export const COMMON_DEFAULTS: Partial<Record<FieldKey, number>> = { glueTab: 10, thickness: 0.4, radius: 3, perfDash: 2, perfGap: 2 };
/** Counts and angles are not lengths. */
const PLAIN: FieldKey[] = ['angleDeg', 'facets'];
const FINE: FieldKey[] = ['thickness', 'clearance', 'perfDash', 'perfGap'];

export function template(kind: Kind): Template {
  return TEMPLATES.find((t) => t.kind === kind)!;
}

export function commonFields(kind: Kind): Field[] {
  return kind === 'envelope' ? [f('radius', 'Corner radius')]
    : [f('glueTab', 'Glue tab'), f('thickness', 'Material'), f('radius', 'Corner radius')];
}

export function fieldLabel(field: Field, unit: Unit): string {
  if (field.key === 'facets') return field.label;
  return field.key === 'angleDeg' ? `${field.label} (°)` : `${field.label} (${unit})`;
}

export function fieldStep(key: FieldKey, unit: Unit): number {
  if (PLAIN.includes(key)) return 1;
  if (FINE.includes(key)) return unit === 'in' ? 0.01 : 0.1;
  return unit === 'in' ? 0.05 : 1;
}

/** A default as typed text in the document unit, to 3 decimals. */
export function defaultText(key: FieldKey, mm: number, unit: Unit): string {
  if (PLAIN.includes(key)) return String(mm);
  return String(+fromPx(mm * PX_PER_MM, unit).toFixed(3));
}

export function defaultValues(kind: Kind, unit: Unit): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [k, v] of Object.entries(template(kind).defaults)) out[k] = defaultText(k as FieldKey, v, unit);
  return out;
}

export function commonValues(unit: Unit): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [k, v] of Object.entries(COMMON_DEFAULTS)) out[k] = defaultText(k as FieldKey, v, unit);
  return out;
}

/** A field that does not parse is 0. */
export function num(text: string | undefined): number {
  const v = Number(text);
  return text !== undefined && text.trim() !== '' && Number.isFinite(v) ? v : 0;
}

export interface Choices { notch: boolean; reverse: boolean; seal: Seal; fold: Fold }

/** The engine's record: lengths in pixels, counts and angles as typed. */
export function packagingRecord(kind: Kind, values: Record<string, string>, choices: Choices, unit: Unit): Record<string, unknown> {
  const keys: FieldKey[] = ['length', 'width', 'height', 'tuck', 'dust', 'lidHeight', 'clearance', 'frontHeight', 'curve',
    'glueTab', 'thickness', 'radius', 'perfDash', 'perfGap'];
  const rec: Record<string, unknown> = { kind };
  for (const k of keys) rec[k] = toPx(num(values[k]), unit);
  rec.angleDeg = num(values.angleDeg);
  rec.facets = Math.max(1, Math.round(num(values.facets)));
  rec.sealFlap = choices.seal;
  rec.reverse = kind === 'tuck_end' && choices.reverse;
  rec.notch = !['wedge', 'pillow', 'envelope'].includes(kind) && choices.notch;
  rec.fold = choices.fold;
  return rec;
}

/** The size part of a placed group's name, from the typed values. */
export function sizeText(kind: Kind, values: Record<string, string>, unit: Unit): string {
  const v = (k: FieldKey) => String(num(values[k]));
  if (kind === 'wedge') return `R${v('length')} ${v('angleDeg')}° × ${v('height')} ${unit}`;
  if (kind === 'pillow' || kind === 'envelope') return `${v('length')} × ${v('height')} ${unit}`;
  return `${v('length')} × ${v('width')} × ${v('height')} ${unit}`;
}

export function notchLabel(kind: Kind): string | null {
  if (kind === 'wedge' || kind === 'pillow' || kind === 'envelope') return null;
  if (kind === 'sleeve') return 'Thumb notches at the open ends';
  if (kind === 'tuck_end' || kind === 'playing_card') return 'Thumb notch where the flap tucks in';
  if (kind === 'lid_and_base') return 'Thumb notch on the lid';
  return 'Thumb notch on the front';
}

export interface Placement { x: number; y: number; grow: [number, number] | null }

/** Centred when the net fits; else at the margin, the artboard grown to hold it when asked. */
export function placement(net: { width: number; height: number }, board: { width: number; height: number },
  unit: Unit, enlarge: boolean): Placement {
  if (net.width <= board.width && net.height <= board.height) {
    return { x: (board.width - net.width) / 2, y: (board.height - net.height) / 2, grow: null };
  }
  const m = unit === 'in' ? 0.25 * 96 : 6 * PX_PER_MM;
  return { x: m, y: m, grow: enlarge ? [Math.max(board.width, net.width + 2 * m), Math.max(board.height, net.height + 2 * m)] : null };
}
