// The Warp to path session: the object's path and transform as they were when
// the panel opened, the guide picked on the canvas and the warp settings.
import type { Editor } from '../../engine/editor';

export type WarpPosition = 'start' | 'center' | 'end';

export interface WarpSession {
  id: number;
  d: string;
  transform: number[];
  pathId: number | null;
  /** 0 to 1. */
  amount: number;
  fit: boolean;
  position: WarpPosition;
  reverse: boolean;
  flip: boolean;
  /** True once a warp changed the object. */
  applied: boolean;
}

export const POSITIONS: { position: WarpPosition; label: string }[] = [
  { position: 'start', label: 'Start' }, { position: 'center', label: 'Middle' }, { position: 'end', label: 'End' },
];

/** Puts the object back as it was when the session began. */
export function restoreWarp(editor: Editor, s: WarpSession): void {
  editor.setPathD(s.id, s.d);
  if (s.transform.length === 6) {
    const [a, b, c, d, e, f] = s.transform;
    editor.setObjectTransform(s.id, a, b, c, d, e, f);
  }
}

/** Restores, then warps along the guide; true when the object changed. */
export function rewarp(editor: Editor, s: WarpSession): boolean {
  restoreWarp(editor, s);
  if (s.pathId === null) return false;
  return editor.warpToPath(s.id, s.pathId, s.amount, s.fit, s.position, s.reverse, s.flip);
}

export function guideLabel(guideName: string | undefined, pathId: number): string {
  return guideName ? `Path: ${guideName}` : `Object ${pathId}`;
}
