// Overlays drawn from data others hand to the canvas: the planned toolpath
// (`plot_preview`), printer margins and registration marks. Each draws
// nothing for data it cannot read.
import { type PackedToolpath, roleOf } from '../bridge/packedToolpath';
import type { Point } from '../engine/records';
import { PX_PER_MM } from '../store/units';
import { type JobTool, shortName, stepNumber } from './toolNames';

type Ctx = CanvasRenderingContext2D;
type ToScreen = (p: Point) => Point;

const isPoint = (p: unknown): p is Point =>
  Array.isArray(p) && p.length >= 2 && Number.isFinite(p[0]) && Number.isFinite(p[1]);

/** Maps job coordinates onto the artboard through the page corners p0, p1 and p3; null when degenerate. */
export function pageMapper(page: readonly unknown[], width: number, height: number): ((q: Point) => Point) | null {
  if (!Array.isArray(page) || page.length < 4 || ![0, 1, 3].every((k) => isPoint(page[k]))) return null;
  const [p0, p1, , p3] = page as Point[];
  const u: Point = [p1[0] - p0[0], p1[1] - p0[1]];
  const v: Point = [p3[0] - p0[0], p3[1] - p0[1]];
  const uu = u[0] * u[0] + u[1] * u[1], vv = v[0] * v[0] + v[1] * v[1];
  if (!(uu >= 1e-18) || !(vv >= 1e-18)) return null;
  return (q) => {
    const dx = q[0] - p0[0], dy = q[1] - p0[1];
    return [((dx * u[0] + dy * u[1]) / uu) * width, ((dx * v[0] + dy * v[1]) / vv) * height];
  };
}

export function drawToolpath(ctx: Ctx, data: unknown, width: number, height: number, toScreen: ToScreen): void {
  const tp = data as PackedToolpath | null;
  if (!tp || !(tp.xy instanceof Float64Array)) return;
  const map = pageMapper(tp.page, width, height);
  if (!map) return;
  const tools = Array.isArray(tp.tools) ? tp.tools : [];
  const changeAt = new Map(tp.changes.map((c) => [c.segment, c.tool]));
  const marks = new Map<string, { at: Point; tools: JobTool[] }>();
  const { xy, starts, flags } = tp;
  ctx.save();
  for (let i = 0; i < flags.length; i++) {
    const pts: Point[] = [];
    for (let j = starts[i]; j < starts[i + 1]; j++) {
      const q: Point = [xy[j * 2], xy[j * 2 + 1]];
      if (Number.isFinite(q[0]) && Number.isFinite(q[1])) pts.push(toScreen(map(q)));
    }
    if (pts.length === 0) continue;
    ctx.beginPath();
    ctx.moveTo(pts[0][0], pts[0][1]);
    for (let k = 1; k < pts.length; k++) ctx.lineTo(pts[k][0], pts[k][1]);
    if ((flags[i] & 1) === 1) {
      ctx.setLineDash([]);
      ctx.lineWidth = 1.5;
      ctx.strokeStyle = roleOf(tp, i) === 'draw' ? '#3b82f6' : '#22c55e';
    } else {
      ctx.setLineDash([3, 3]);
      ctx.lineWidth = 1;
      ctx.strokeStyle = 'rgba(230,120,90,0.7)';
      const change = changeAt.get(i);
      if (change) {
        const last = pts[pts.length - 1];
        const key = `${Math.round(last[0])},${Math.round(last[1])}`;
        const mark = marks.get(key) ?? { at: last, tools: [] };
        mark.tools.push(change);
        marks.set(key, mark);
      }
    }
    ctx.stroke();
  }
  ctx.setLineDash([]);
  ctx.font = '11px sans-serif';
  for (const { at, tools: changes } of marks.values()) {
    ctx.strokeStyle = '#f59e0b';
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    ctx.arc(at[0], at[1], 5, 0, Math.PI * 2);
    ctx.stroke();
    changes.forEach((tool, i) => {
      const x = at[0] + 9, y = at[1] + 4 + i * 14;
      let textX = x;
      if (tool.color) {
        ctx.fillStyle = tool.color;
        ctx.fillRect(x, y - 8, 8, 8);
        textX += 11;
      }
      ctx.fillStyle = '#f59e0b';
      ctx.fillText(toolMarkText(tools, tool), textX, y);
    });
  }
  const origin = map([0, 0]);
  const [bx, by] = toScreen(origin);
  ctx.strokeStyle = '#2f7bff';
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(bx - 8, by);
  ctx.lineTo(bx + 8, by);
  ctx.moveTo(bx, by - 8);
  ctx.lineTo(bx, by + 8);
  ctx.stroke();
  ctx.fillStyle = '#8ab4ff';
  ctx.fillText('Blade', bx + 10, by - 8);
  ctx.restore();
}

/** One line of a tool-change marker: step, full stop, space and the tool's short name with three objects. */
export function toolMarkText(tools: readonly JobTool[], tool: JobTool): string {
  return `${stepNumber(tools, tool)}. ${shortName(tool, 3)}`;
}

/** A printer's insets in mm (left, top, right, bottom) from its margins answer; null unless all four are numbers. */
export function printableInsets(data: unknown): [number, number, number, number] | null {
  const m = data as { left?: number; top?: number; right?: number; bottom?: number } | null;
  if (!m || typeof m !== 'object') return null;
  const vals = [m.left, m.top, m.right, m.bottom];
  return vals.every((v) => Number.isFinite(v)) ? vals as [number, number, number, number] : null;
}

export function drawMargins(ctx: Ctx, data: unknown, width: number, height: number, toScreen: ToScreen): void {
  const insets = printableInsets(data);
  if (!insets) return;
  const [l, t, r, b] = insets.map((v) => v * PX_PER_MM);
  const a = toScreen([l, t]), z = toScreen([width - r, height - b]);
  ctx.save();
  ctx.setLineDash([6, 4]);
  ctx.strokeStyle = 'rgba(59,130,246,0.55)';
  ctx.lineWidth = 1;
  ctx.strokeRect(a[0], a[1], z[0] - a[0], z[1] - a[1]);
  ctx.restore();
}

export function drawRegMarks(ctx: Ctx, data: unknown, scale: number, toScreen: ToScreen): void {
  const o = data as { marks?: { points?: unknown[] }[]; rect?: { x: number; y: number; width: number; height: number };
    thickness?: number; origin?: unknown } | null;
  if (!o || typeof o !== 'object') return;
  ctx.save();
  if (o.rect && [o.rect.x, o.rect.y, o.rect.width, o.rect.height].every(Number.isFinite)) {
    const a = toScreen([o.rect.x, o.rect.y]);
    ctx.setLineDash([5, 4]);
    ctx.strokeStyle = 'rgba(168,85,247,0.5)';
    ctx.lineWidth = 1;
    ctx.strokeRect(a[0], a[1], o.rect.width * scale, o.rect.height * scale);
    ctx.setLineDash([]);
  }
  ctx.strokeStyle = '#111827';
  ctx.lineWidth = Math.max(1.5, (Number.isFinite(o.thickness) ? (o.thickness as number) : 0) * scale);
  ctx.lineCap = 'butt';
  ctx.lineJoin = 'miter';
  for (const mark of o.marks ?? []) {
    const pts = (mark.points ?? []).filter(isPoint).map(toScreen);
    if (pts.length < 2) continue;
    ctx.beginPath();
    ctx.moveTo(pts[0][0], pts[0][1]);
    for (const p of pts.slice(1)) ctx.lineTo(p[0], p[1]);
    ctx.stroke();
  }
  const origin = Array.isArray(o.origin) ? o.origin : o.origin && typeof o.origin === 'object'
    ? [(o.origin as { x?: number }).x, (o.origin as { y?: number }).y] : null;
  if (isPoint(origin)) {
    const p = toScreen(origin);
    ctx.fillStyle = 'rgba(168,85,247,0.95)';
    ctx.beginPath();
    ctx.arc(p[0], p[1], 4, 0, Math.PI * 2);
    ctx.fill();
  }
  ctx.restore();
}
