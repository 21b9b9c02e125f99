// The 3D Model panel's values: the view and slicing choices, the record the
// worker renders from, the orbit pad's drag and the labels of the sliders.
import type { DrawingSubpath } from '../../engine/modelMessages';

export type SliceKind = 'height' | 'width' | 'depth' | 'view' | 'custom';

export interface ModelView {
  azimuth: number;
  elevation: number;
  roll: number;
}

export interface ModelControls extends ModelView {
  lines: number;
  slice: SliceKind;
  customAzimuth: number;
  customElevation: number;
  ease: number;
  perspective: number;
  hiddenLines: boolean;
  silhouette: boolean;
  smooth: boolean;
  /** The drawing box's side in page pixels. */
  sizePx: number;
  up: 'z' | 'y';
}

export const DEFAULT_CONTROLS: ModelControls = {
  azimuth: 35, elevation: 24, roll: 0, lines: 40, slice: 'height', customAzimuth: 35, customElevation: 90,
  ease: 0, perspective: 0, hiddenLines: true, silhouette: true, smooth: true, sizePx: 384, up: 'z',
};

export const SLICE_CHOICES: { kind: SliceKind; label: string }[] = [
  { kind: 'height', label: 'Height (horizontal slices)' },
  { kind: 'width', label: 'Width (model X)' },
  { kind: 'depth', label: 'Depth (model Y)' },
  { kind: 'view', label: 'View depth (parallel to the page)' },
  { kind: 'custom', label: 'Custom direction' },
];

export const VIEW_BUTTONS: { label: string; view: ModelView }[] = [
  { label: 'Front', view: { azimuth: 0, elevation: 0, roll: 0 } },
  { label: 'Side', view: { azimuth: 90, elevation: 0, roll: 0 } },
  { label: 'Top', view: { azimuth: 0, elevation: 90, roll: 0 } },
  { label: 'Iso', view: { azimuth: 45, elevation: 35.264, roll: 0 } },
];

/** A typed number: unparsable text counts as 0, so no NaN reaches a record. */
export function numberOf(text: string): number {
  const v = Number(text.trim());
  return text.trim() !== '' && Number.isFinite(v) ? v : 0;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** Degrees wrapped to -180..180. */
export function wrapAngle(deg: number): number {
  if (!Number.isFinite(deg)) return 0;
  const r = ((deg + 180) % 360 + 360) % 360 - 180;
  return r === -180 && deg > 0 ? 180 : r;
}

/** The pad's drag: half a degree per pixel; with Shift the picture rolls instead. */
export function orbit(view: ModelView, dx: number, dy: number, shift: boolean): ModelView {
  if (shift) return { ...view, roll: wrapAngle(view.roll + dx * 0.5) };
  return { ...view, azimuth: wrapAngle(view.azimuth - dx * 0.5), elevation: clamp(view.elevation + dy * 0.5, -90, 90) };
}

export function spacingLabel(ease: number): string {
  if (Math.abs(ease) < 1e-9) return 'even';
  return `${ease > 0 ? 'top' : 'base'} ${Math.round(Math.abs(ease) * 100)}%`;
}

export function perspectiveLabel(p: number): string {
  return p <= 0 ? 'off' : `${Math.round(p * 100)}%`;
}

/** The worker's render record; every number finite. */
export function renderParams(c: ModelControls, quick: boolean): Record<string, unknown> {
  const fin = (v: number, fallback = 0) => (Number.isFinite(v) ? v : fallback);
  const field = c.slice === 'custom'
    ? { kind: 'custom', azimuth: fin(c.customAzimuth), elevation: fin(c.customElevation) }
    : { kind: c.slice };
  return {
    azimuth: fin(c.azimuth), elevation: clamp(fin(c.elevation), -90, 90), roll: fin(c.roll),
    perspective: clamp(fin(c.perspective), 0, 1), lines: clamp(Math.round(fin(c.lines, 1)), 1, 200), field,
    ease: clamp(fin(c.ease), -1, 1), hiddenLines: c.hiddenLines, silhouette: c.silhouette, smooth: c.smooth,
    size: fin(c.sizePx) > 0 ? c.sizePx : 384, up: c.up, quick,
  };
}

export function nodeCount(paths: DrawingSubpath[][]): number {
  let n = 0;
  for (const p of paths) for (const sp of p) n += sp.anchors.length;
  return n;
}

/** The file's format from its extension, if it is one the slicer reads. */
export function modelFormat(path: string): 'stl' | 'obj' | 'ply' | null {
  const ext = path.split(/[\\/]/).pop()?.split('.').pop()?.toLowerCase() ?? '';
  return ext === 'stl' || ext === 'obj' || ext === 'ply' ? ext : null;
}
