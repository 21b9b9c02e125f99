// The Cut preview's lines traced in device pixels straight from the answer's
// arrays. A long job holds far more points than the drawing has pixels, so
// a point closer than a pixel (along either axis) to the last one kept is
// skipped: a line then moves by less than a pixel, while its ends and every
// turn wider than a pixel stay. Each polyline keeps both its ends, so a cut
// smaller than a pixel still shows as a dot. Measured from the last point
// kept rather than by pixel cell, a cluster astride a pixel's edge merges too.
import type { Affine, JobLines } from './cutPreviewLayout';
import { isDraw, isDrawn } from './cutPreviewLayout';

/** What a segment is drawn as; a travel short enough to fall inside the dash's first run needs no dashing. */
export const PASS = { none: 0, draw: 1, shortTravel: 2, travel: 3 } as const;

/**
 * Points per stroke: a stroke's raster cost grows with its path's extent,
 * so a long job goes out as many small strokes rather than one huge one.
 */
export const POINTS_PER_STROKE = 256;

/** The part of a canvas the tracing uses; tests record it. */
export type Pen = Pick<CanvasRenderingContext2D, 'beginPath' | 'moveTo' | 'lineTo' | 'stroke'>;

/**
 * Each segment's pass under the device map `m` (a scale with a signed swap
 * of the axes). `dashOn` is the dash's first run in device pixels: a dash
 * pattern starts afresh on every polyline, so a travel no longer than that
 * run looks the same solid, and solid strokes rasterise far faster.
 */
export function sortLines(lines: JobLines, m: Affine, dashOn: number): Uint8Array {
  const { xy, starts } = lines;
  const n = lines.flags.length;
  const pass = new Uint8Array(n);
  const k = Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]));
  for (let i = 0; i < n; i++) {
    if (!isDrawn(lines, i)) continue;
    if (isDraw(lines, i)) {
      pass[i] = PASS.draw;
      continue;
    }
    let length = 0;
    const to = starts[i + 1] * 2;
    for (let j = starts[i] * 2 + 2; j < to && length * k < dashOn; j += 2) {
      length += Math.hypot(xy[j] - xy[j - 2], xy[j + 1] - xy[j - 1]);
    }
    pass[i] = length * k < dashOn ? PASS.shortTravel : PASS.travel;
  }
  return pass;
}

/**
 * Strokes the segments of one pass with the pen's style as set, mapped by
 * `m` into device pixels; returns the number of points handed to the pen.
 */
export function traceLines(pen: Pen, lines: JobLines, pass: Uint8Array, want: number, m: Affine,
  perStroke = POINTS_PER_STROKE): number {
  const { xy, starts } = lines;
  const [a, b, c, d, e, f] = m;
  let batch = 0, traced = 0;
  pen.beginPath();
  for (let i = 0, n = pass.length; i < n; i++) {
    if (pass[i] !== want) continue;
    const from = starts[i], to = starts[i + 1];
    let x = xy[from * 2], y = xy[from * 2 + 1];
    let X = a * x + c * y + e, Y = b * x + d * y + f;
    pen.moveTo(X, Y);
    let kx = X, ky = Y;
    let kept = 1;
    for (let j = from + 1; j < to; j++) {
      x = xy[j * 2];
      y = xy[j * 2 + 1];
      X = a * x + c * y + e;
      Y = b * x + d * y + f;
      if (j < to - 1 && Math.abs(X - kx) < 1 && Math.abs(Y - ky) < 1) continue;
      pen.lineTo(X, Y);
      kx = X;
      ky = Y;
      kept++;
    }
    batch += kept;
    traced += kept;
    if (batch >= perStroke) {
      pen.stroke();
      pen.beginPath();
      batch = 0;
    }
  }
  if (batch > 0) pen.stroke();
  return traced;
}

/** The drawing area's map `t` followed by `px` device pixels per unit. */
export function deviceMap(t: Affine, px: number): Affine {
  return [t[0] * px, t[1] * px, t[2] * px, t[3] * px, t[4] * px, t[5] * px];
}
