// The shape tools as arithmetic: the box of a drag, clicks, and what each
// tool asks the engine to create.
import type { Editor } from '../../engine/editor';
import type { Point } from '../../engine/records';
import { type ArrowDefaults } from '../../store/prefs';

/** A drag is a click when both components are under this many document units. */
export const CLICK_UNITS = 3;
export const ANGLE_STEP_DEG = 15;

export interface ShapeOptions {
  polygonSides: number;
  starPoints: number;
  starInnerRatio: number;
  arrow: ArrowDefaults;
}

const sign = (v: number) => (v < 0 ? -1 : 1);

/** The drag from s to c as a box x0, y0, x1, y1, squared for the square and circle tools. */
export function dragBox(tool: string, s: Point, c: Point, fromCenter: boolean): [number, number, number, number] {
  let dx = c[0] - s[0], dy = c[1] - s[1];
  if (tool === 'square' || tool === 'circle') {
    const m = Math.max(Math.abs(dx), Math.abs(dy));
    dx = sign(dx) * m;
    dy = sign(dy) * m;
  }
  const a: Point = fromCenter ? [s[0] - dx, s[1] - dy] : s;
  const b: Point = [s[0] + dx, s[1] + dy];
  return [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[0], b[0]), Math.max(a[1], b[1])];
}

export function isClick(s: Point, c: Point): boolean {
  return Math.abs(c[0] - s[0]) < CLICK_UNITS && Math.abs(c[1] - s[1]) < CLICK_UNITS;
}

/** The direction from `from` to `to` rounded to `stepDeg`, the distance kept. */
export function roundDirection(from: Point, to: Point, stepDeg: number): Point {
  const dx = to[0] - from[0], dy = to[1] - from[1];
  const len = Math.hypot(dx, dy);
  if (len === 0) return to;
  const step = (stepDeg * Math.PI) / 180;
  const a = Math.round(Math.atan2(dy, dx) / step) * step;
  return [from[0] + len * Math.cos(a), from[1] + len * Math.sin(a)];
}

export interface ArrowPlan {
  x: number;
  y: number;
  angle: number;
  length: number;
  shaftWidth: number;
  headLength: number;
  headWidth: number;
  headAngle: number;
}

/** The arrow a drag asks for: short arrows scale shaft and head to keep their proportions. */
export function arrowPlan(s: Point, c: Point, fromCenter: boolean, shift: boolean, d: ArrowDefaults): ArrowPlan {
  const tail: Point = fromCenter ? [2 * s[0] - c[0], 2 * s[1] - c[1]] : s;
  if (isClick(s, c)) {
    return { x: s[0], y: s[1], angle: 0, length: 192, shaftWidth: d.shaftWidth, headLength: d.headLength,
      headWidth: d.headWidth, headAngle: d.headAngle };
  }
  const tip = shift ? roundDirection(tail, c, ANGLE_STEP_DEG) : c;
  const length = Math.hypot(tip[0] - tail[0], tip[1] - tail[1]);
  const k = Math.min(1, length / (2 * d.headLength));
  return { x: tail[0], y: tail[1], angle: Math.atan2(tip[1] - tail[1], tip[0] - tail[0]), length,
    shaftWidth: d.shaftWidth * k, headLength: d.headLength * k, headWidth: d.headWidth * k, headAngle: d.headAngle };
}

/** Creates the tool's shape for a drag from s to c; 0 when the engine refused. */
export function createShape(editor: Editor, tool: string, s: Point, c: Point,
  mods: { alt: boolean; shift: boolean }, o: ShapeOptions): number {
  const click = isClick(s, c);
  if (tool === 'arrow') {
    const a = arrowPlan(s, c, mods.alt, mods.shift, o.arrow);
    return editor.addArrow(a.x, a.y, a.angle, a.length, a.shaftWidth, a.headLength, a.headWidth, a.headAngle);
  }
  if (tool === 'line') {
    if (click) return editor.addLine(s[0], s[1], s[0] + 120, s[1]);
    const from: Point = mods.alt ? [2 * s[0] - c[0], 2 * s[1] - c[1]] : s;
    return editor.addLine(from[0], from[1], c[0], c[1]);
  }
  if (tool === 'polygon' || tool === 'star') {
    const r = click ? 70 : Math.hypot(c[0] - s[0], c[1] - s[1]);
    return tool === 'polygon'
      ? editor.addPolygon(s[0], s[1], o.polygonSides, r)
      : editor.addStar(s[0], s[1], o.starPoints, r, r * o.starInnerRatio);
  }
  let [x0, y0, x1, y1] = dragBox(tool, s, c, mods.alt);
  if (click) {
    const square = tool === 'square' || tool === 'circle';
    [x0, y0, x1, y1] = [s[0], s[1], s[0] + 120, s[1] + (square ? 120 : 90)];
  }
  const w = x1 - x0, h = y1 - y0;
  if (tool === 'rect' || tool === 'square') return editor.addRect(x0, y0, w, h);
  if (tool === 'ellipse' || tool === 'circle') {
    // A click centres the shape on the press point.
    if (click) return editor.addEllipse(s[0], s[1], w / 2, h / 2);
    return editor.addEllipse((x0 + x1) / 2, (y0 + y1) / 2, w / 2, h / 2);
  }
  return 0;
}
