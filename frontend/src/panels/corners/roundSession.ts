// The Round corners session: which corners of one object are picked, the
// style and the size, and how a change is put on the object (always from the
// path the session started with, so scrubbing never compounds).
import type { Editor } from '../../engine/editor';
import type { Unit } from '../../engine/records';
import { fromPx, toPx } from '../../store/units';
import { readNodes } from '../../canvas/tools/nodes';

export type CornerStyle = 'round' | 'chamfer';

/** A corner's address and its anchor in the object's own frame. */
export interface Corner { si: number; ai: number; x: number; y: number }

export interface RoundSession {
  id: number;
  /** The object's path data when the session began. */
  d: string;
  corners: Corner[];
  /** Indices into `corners`. */
  picked: number[];
  style: CornerStyle;
  /** In the document unit. */
  size: number;
}

/** A session with every corner picked and size 0, or null when the object has no path or no corner. */
export function beginRoundSession(editor: Editor, id: number, style: CornerStyle): RoundSession | null {
  const item = editor.objectRenderItem(id) as { d?: unknown } | undefined;
  if (typeof item?.d !== 'string' || !item.d) return null;
  const flat = Array.from(editor.cornerList(id));
  const nodes = readNodes(editor, id);
  const corners: Corner[] = [];
  for (let i = 0; i + 1 < flat.length; i += 2) {
    const point = nodes[flat[i]]?.anchors[flat[i + 1]]?.point;
    if (point) corners.push({ si: flat[i], ai: flat[i + 1], x: point[0], y: point[1] });
  }
  if (!corners.length) return null;
  return { id, d: item.d, corners, picked: corners.map((_, i) => i), style, size: 0 };
}

/** Restores the starting path, then rounds or chamfers the picked corners when the size is above 0. */
export function applyRoundSession(editor: Editor, s: RoundSession, unit: Unit): void {
  editor.setPathD(s.id, s.d);
  const size = toPx(s.size, unit);
  if (!(size > 0) || !s.picked.length) return;
  const pairs = s.picked.flatMap((i) => [s.corners[i].si, s.corners[i].ai]);
  if (s.style === 'chamfer') editor.chamferCorners(s.id, pairs, size);
  else editor.filletCorners(s.id, pairs, size);
}

export function pickedLine(s: RoundSession): string {
  const n = s.corners.length;
  return s.picked.length === n ? `All ${n} corners` : `${s.picked.length} of ${n} corners`;
}

export function sizeStep(unit: Unit): number {
  return unit === 'mm' ? 0.5 : 0.02;
}


/** A click on corner `index`: with Shift it joins or leaves the picked set, otherwise it is picked alone. */
export function pickCorner(s: RoundSession, index: number, shift: boolean): number[] {
  if (!shift) return [index];
  return s.picked.includes(index) ? s.picked.filter((i) => i !== index) : [...s.picked, index].sort((a, b) => a - b);
}

/**
 * The size a vertical scrub gives, upward growing, never below 0: 1.6 screen
 * pixels per artboard pixel of size at any zoom, read in the document unit.
 */
export function scrubbedSize(sizeAtPress: number, pressY: number, pointerY: number, scale: number, unit: Unit): number {
  return Math.max(0, sizeAtPress + fromPx((pressY - pointerY) / (1.6 * scale), unit));
}
