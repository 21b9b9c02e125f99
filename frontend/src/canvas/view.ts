// The canvas's view transform (screen = world × scale + t) and the
// arithmetic of zooming, fitting, rulers and the grid.
import type { Point, Unit } from '../engine/records';
import { PX_PER_IN, PX_PER_MM } from '../store/units';

export const MIN_SCALE = 0.05;
export const MAX_SCALE = 40;
export const FIT_MARGIN = 80;
export const ZOOM_STEP = 1.2;
export const GRID_MIN_PX = 6;
export const RULER_PX = 22;

export interface ViewTransform {
  scale: number;
  tx: number;
  ty: number;
}

export const INITIAL_VIEW: ViewTransform = { scale: 1, tx: 40, ty: 40 };

export function clampScale(s: number): number {
  if (!Number.isFinite(s)) return 1;
  return Math.min(MAX_SCALE, Math.max(MIN_SCALE, s));
}

export function toScreen(v: ViewTransform, p: Point): Point {
  return [p[0] * v.scale + v.tx, p[1] * v.scale + v.ty];
}

export function toWorld(v: ViewTransform, p: Point): Point {
  return [(p[0] - v.tx) / v.scale, (p[1] - v.ty) / v.scale];
}

/** Zoom by `factor` keeping the world point under the screen point `at` in place. */
export function zoomAbout(v: ViewTransform, factor: number, at: Point): ViewTransform {
  const scale = clampScale(v.scale * factor);
  const [wx, wy] = toWorld(v, at);
  return { scale, tx: at[0] - wx * scale, ty: at[1] - wy * scale };
}

/** The wheel's zoom factor for one event. */
export function wheelFactor(deltaY: number): number {
  return Math.exp(-deltaY * 0.0015);
}

/** Fits a world rectangle into a viewport of w × h, centred. */
export function fitRect(rect: readonly number[], w: number, h: number): ViewTransform {
  const [x0, y0, x1, y1] = rect;
  const rw = Math.max(1, x1 - x0), rh = Math.max(1, y1 - y0);
  const scale = clampScale(Math.min((w - FIT_MARGIN) / rw, (h - FIT_MARGIN) / rh));
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  return { scale, tx: w / 2 - cx * scale, ty: h / 2 - cy * scale };
}

export function unitPx(unit: Unit): number {
  return unit === 'in' ? PX_PER_IN : PX_PER_MM;
}

/** Major and minor ruler steps in document units: the major step is at least 64 screen px. */
export function rulerSteps(unit: Unit, scale: number): { major: number; minor: number } {
  const e = unitPx(unit);
  const n = 64 / (e * scale);
  const base = 10 ** Math.floor(Math.log10(n));
  const m = [1, 2, 5, 10].map((k) => k * base).find((k) => k >= n * (1 - 1e-12)) ?? 10 * base;
  const major = m * e;
  return { major, minor: major / 5 };
}

/** A ruler label: the value in user units, at most two decimals, no trailing zeros. */
export function rulerLabel(valuePx: number, unit: Unit): string {
  const v = Math.round((valuePx / unitPx(unit)) * 100) / 100;
  return String(Object.is(v, -0) ? 0 : v);
}

/** The grid step in document units: 0.5 in or 10 mm times the factor. */
export function gridStep(unit: Unit, factor: number): number {
  return (unit === 'in' ? 0.5 * PX_PER_IN : 10 * PX_PER_MM) * factor;
}

/** The readout of the grid step: up to three decimals and the unit. */
export function gridReadout(unit: Unit, factor: number): string {
  const v = gridStep(unit, factor) / unitPx(unit);
  return `${Number(v.toFixed(3))} ${unit}`;
}
