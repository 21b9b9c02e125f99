// Line fill records: the patterns, the default fill, merging a change into
// each target's own fill and the count under the tab.
import type { EngineRecord, RenderItem, Unit } from '../../engine/records';
import type { EditorStore } from '../../store/editorStore';
import { cssToHex } from '../../store/colors';
import { PX_PER_MM } from '../../store/units';

export type Pattern = 'lines' | 'continuous' | 'concentric' | 'cross' | 'triangle' | 'wave' | 'voronoi';

export const PATTERNS: readonly { value: Pattern; label: string; title: string; short: string }[] = [
  { value: 'lines', label: 'Lines', title: 'Parallel lines in one direction.', short: 'Parallel lines in one direction.' },
  { value: 'continuous', label: 'Zigzag',
    title: 'Parallel lines joined end to end into one continuous stroke, so the pen stays down. Lifts only where a join would leave the shape.',
    short: 'Parallel lines joined end to end into one continuous stroke, so the pen stays down.' },
  { value: 'concentric', label: 'Concentric',
    title: 'Rings that follow the outline inward, one spacing apart, joined into one continuous stroke so the pen never lifts inside the shape. Ignores the angle.',
    short: 'Rings that follow the outline inward, joined into one stroke. Ignores the angle.' },
  { value: 'cross', label: 'Cross', title: 'Two sets of lines at right angles.', short: 'Two sets of lines at right angles.' },
  { value: 'triangle', label: 'Tri', title: 'Three sets, sixty degrees apart.', short: 'Three sets, sixty degrees apart.' },
  { value: 'wave', label: 'Wave', title: 'Parallel sine curves, for a softer texture.', short: 'Parallel sine curves, for a softer texture.' },
  { value: 'voronoi', label: 'Cells', title: 'A Voronoi cell network. Ignores spacing and angle. See its own settings below.',
    short: '' },
];

export const patternLabel = (p: string): string => PATTERNS.find((x) => x.value === p)?.label ?? p;
export const usesSpacing = (p: string): boolean => p !== 'voronoi';
export const usesAngle = (p: string): boolean => p !== 'voronoi' && p !== 'concentric';

export interface Voronoi {
  seeds: number; rngSeed: number; relax: number; minSize: number; maxSize: number; round: number; gap: number;
  clipToShape: boolean; draw: 'cells' | 'centres';
}

export interface Hatch {
  pattern: Pattern; spacing: number; angleDeg: number; color: string; width: number;
  role: 'draw' | 'cut' | 'ignore'; head?: number | null; voronoi: Voronoi;
}

export const DEFAULT_VORONOI: Voronoi = {
  seeds: 120, rngSeed: 1, relax: 2, minSize: 0, maxSize: 0, round: 0, gap: 0, clipToShape: true, draw: 'cells',
};

/** 0.0625 in or 1.5 mm, 45°, the stroke colour, else the fill colour, else black. */
export function defaultHatch(unit: Unit, item: RenderItem | undefined): Hatch {
  const stroke = typeof item?.stroke?.color === 'string' ? item.stroke.color : undefined;
  const paint = stroke ?? (typeof item?.fill === 'string' ? item.fill : undefined);
  return {
    pattern: 'lines', spacing: unit === 'mm' ? 1.5 * PX_PER_MM : 0.0625 * 96, angleDeg: 45,
    color: paint ? cssToHex(paint).slice(0, 7) : '#000000', width: 1, role: 'draw', head: null,
    voronoi: { ...DEFAULT_VORONOI },
  };
}

/** A change merged into a target's own fill, or into the default one; cells settings into `voronoi`. */
export function mergedHatch(own: EngineRecord | undefined, base: Hatch, patch: Partial<Hatch>,
  cells: Partial<Voronoi> = {}): EngineRecord {
  const start = (own ?? base) as EngineRecord & { voronoi?: EngineRecord };
  return { ...start, ...patch, voronoi: { ...(start.voronoi ?? DEFAULT_VORONOI), ...cells } };
}

export function applyHatch(store: EditorStore, ids: readonly number[], patch: Partial<Hatch>,
  cells: Partial<Voronoi> = {}): void {
  const editor = store.editor;
  for (const id of ids) {
    const base = defaultHatch(store.unit, editor.objectRenderItem(id));
    editor.setObjectHatch(id, mergedHatch(editor.objectHatch(id), base, patch, cells));
  }
  store.bump();
}

export const addDefaultFill = (store: EditorStore, ids: readonly number[]): void => applyHatch(store, ids, {});

/** "1 stroke, pen down once", "3 strokes", "1 line", "12 lines". */
export function hatchCountText(count: number, pattern: string): string {
  if (pattern === 'concentric' || pattern === 'continuous') {
    return count === 1 ? '1 stroke, pen down once' : `${count} strokes`;
  }
  return count === 1 ? '1 line' : `${count} lines`;
}
