// The Cut preview's lines as a user sees them: the preview's canvas against
// a plain stroke of every point of the same job on a canvas of the same
// size. Points that fall in one pixel are merged, so the preview hands the
// canvas far fewer points; the picture must not change for it.
import path from 'node:path';
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { openWithProject, pageSuite, settled } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const doc = project(960, 960, [[{ id: 1, x: 100, y: 100, w: 200, h: 100 }]]);
const catalog = [{ id: 'generic-hpgl', brand: 'Generic', model: 'HPGL cutter', language_kind: 'hpgl',
  verification: { status: 'unverified', note: '' }, capabilities: { heads: [], print_and_cut: null }, defaults: {} }];
// Neither turned nor flipped: the job's millimetres map straight onto the drawing.
const machines = JSON.stringify({ machines: [{ profileId: 'generic-hpgl', label: 'HPGL cutter',
  options: { units: 'mm', scale: 1, rotate: 'none', flip_y: false, profile_id: 'generic-hpgl' }, transport: 'wifi' }],
activeId: 'generic-hpgl' });

type P = [number, number];
type Segment = { pen: 'up' | 'down'; points: P[]; tool_change: null };
const down = (points: P[]): Segment => ({ pen: 'down', points, tool_change: null });
const up = (points: P[]): Segment => ({ pen: 'up', points, tool_change: null });
/** `count` points scattered inside a square of side `side` millimetres at (x, y). */
const cluster = (x: number, y: number, count: number, side: number): P[] =>
  Array.from({ length: count }, (_, i) => [x + ((i * 7919) % 101) / 100 * side, y + ((i * 104729) % 97) / 96 * side]);
const circle = (x: number, y: number, r: number, count: number): P[] =>
  Array.from({ length: count + 1 }, (_, i) => [x + r * Math.cos((i / count) * 2 * Math.PI), y + r * Math.sin((i / count) * 2 * Math.PI)]);
// A frame of 100 × 60 mm sets the scale: about 4.3 device pixels a millimetre in the preview's column.
const frame = down([[0, 0], [100, 0], [100, 60], [0, 60], [0, 0]]);

async function openPreview(segments: Segment[]): Promise<Page> {
  const page = await openWithProject(suite, doc, {
    viewport: { width: 1280, height: 900 }, prefs: { machines },
    fake: { answers: { machine_catalog: catalog, list_cutters: [], list_serial_ports: [], list_printers: [],
      plot_preview: { page: [], tools: [], segments } } },
  });
  await page.getByRole('button', { name: 'Plot', exact: true }).click();
  await page.getByRole('dialog', { name: 'Plotter' }).waitFor();
  const draws = segments.filter((s) => s.pen === 'down').length;
  await expect.poll(() => page.getByTestId('cut-preview-counts').textContent())
    .toBe(`${draws} draws · ${segments.length - draws} travels`);
  return page;
}

interface Comparison {
  /** Pixels the plain stroke inks (alpha at least 128) with nothing within a pixel on the preview, and the reverse. */
  missing: number;
  extra: number;
  /** Pixels the plain stroke inks at all. */
  inked: number;
  /** Summed alpha difference over the plain stroke's summed alpha. */
  difference: number;
  /**
   * The ink within a pixel of each probe (millimetres): the preview's over
   * the plain stroke's. Half or more shows the detail; a plain stroke of a
   * scribble inside one pixel inks a blob a little wider than the merged line.
   */
  probes: number[];
}

/**
 * In the page: the preview's lines against every point of the job stroked
 * plainly at the fit the drawing's rules give, in the preview's styles.
 */
function compareWithPlainStroke(page: Page, segments: Segment[], probes: P[] = []): Promise<Comparison> {
  return page.evaluate(({ segments, probes }) => {
    const lines = document.querySelector<HTMLCanvasElement>('.pm-cut-preview-lines')!;
    const px = (lines.parentElement!.getBoundingClientRect().width * devicePixelRatio) / 680;
    const drawn = segments.filter((s) => s.points.length >= 2);
    let x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const s of drawn) for (const [x, y] of s.points) {
      x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
    }
    const scale = Math.min(608 / Math.max(x1 - x0, 1e-6), 408 / Math.max(y1 - y0, 1e-6));
    const map = ([x, y]: [number, number]): [number, number] =>
      [(340 + (x - (x0 + x1) / 2) * scale) * px, (240 + (y - (y0 + y1) / 2) * scale) * px];
    const plain = document.createElement('canvas');
    plain.width = lines.width;
    plain.height = lines.height;
    // Round joins: mitred, a jitter finer than a pixel grows spikes the cut does not have.
    const stroke = (ctx: CanvasRenderingContext2D, pen: string) => {
      ctx.lineJoin = 'round';
      ctx.beginPath();
      for (const s of drawn) {
        if (s.pen !== pen) continue;
        s.points.forEach((p, i) => (i ? ctx.lineTo(...map(p)) : ctx.moveTo(...map(p))));
      }
      ctx.stroke();
    };
    const ctx = plain.getContext('2d')!;
    const travels = document.createElement('canvas');
    travels.width = plain.width;
    travels.height = plain.height;
    const tctx = travels.getContext('2d')!;
    tctx.strokeStyle = '#e6785a';
    tctx.lineWidth = px;
    tctx.setLineDash([3 * px, 3 * px]);
    stroke(tctx, 'up');
    ctx.globalAlpha = 0x99 / 255;
    ctx.drawImage(travels, 0, 0);
    ctx.globalAlpha = 1;
    ctx.strokeStyle = '#22c55e';
    ctx.lineWidth = 1.5 * px;
    stroke(ctx, 'down');
    const { width, height } = plain;
    const want = ctx.getImageData(0, 0, width, height).data;
    const got = lines.getContext('2d')!.getImageData(0, 0, width, height).data;
    const near = (data: Uint8ClampedArray, x: number, y: number, min: number) => {
      for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) {
        const u = x + dx, v = y + dy;
        if (u >= 0 && v >= 0 && u < width && v < height && data[(v * width + u) * 4 + 3] >= min) return true;
      }
      return false;
    };
    let missing = 0, extra = 0, inked = 0, diff = 0, total = 0;
    for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4 + 3;
      if (want[i] > 0) inked++;
      if (want[i] >= 128 && !near(got, x, y, 32)) missing++;
      if (got[i] >= 128 && !near(want, x, y, 32)) extra++;
      diff += Math.abs(got[i] - want[i]);
      total += want[i];
    }
    const alphaAt = (data: Uint8ClampedArray, p: [number, number]) => {
      const [x, y] = map(p).map(Math.floor);
      let sum = 0;
      for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) sum += data[((y + dy) * width + x + dx) * 4 + 3];
      return sum;
    };
    return { missing, extra, inked, difference: diff / total,
      probes: probes.map((p) => Math.round((alphaAt(got, p) / Math.max(1, alphaAt(want, p))) * 100) / 100) };
  }, { segments, probes });
}

/** The points the preview hands its canvas in one paint (a change of cut mode paints it again). */
async function pointsOnRepaint(page: Page): Promise<number> {
  await page.evaluate(() => {
    const w = window as unknown as { __points: number; __strokes: number; __paints: number };
    w.__points = 0;
    w.__strokes = 0;
    w.__paints = 0;
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, ...a: Parameters<typeof getContext>) {
      if (this.classList.contains('pm-cut-preview-lines')) w.__paints++;
      return getContext.apply(this, a);
    } as typeof getContext;
    const proto = CanvasRenderingContext2D.prototype;
    const count = (name: 'moveTo' | 'lineTo' | 'stroke', key: '__points' | '__strokes') => {
      const original = proto[name] as (...a: number[]) => void;
      (proto as unknown as Record<string, unknown>)[name] = function (this: CanvasRenderingContext2D, ...a: number[]) {
        if (this.canvas.classList?.contains('pm-cut-preview-lines')) w[key]++;
        original.apply(this, a);
      };
    };
    count('moveTo', '__points');
    count('lineTo', '__points');
    count('stroke', '__strokes');
  });
  await page.getByLabel('Cut mode').selectOption('center');
  await page.waitForFunction(() => (window as unknown as { __strokes: number }).__strokes > 0);
  await settled(page);
  return page.evaluate(() => {
    const w = window as unknown as { __points: number; __paints: number };
    return w.__points / w.__paints;
  });
}

function shotDir(): string {
  const dir = path.join(import.meta.dirname, '../../../build/screens');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

describe('the Cut preview against a plain stroke of its points', () => {
  it('forty thousand points in two pixels are drawn as a handful, and look the same', async () => {
    const segments = [frame, down([...cluster(30, 30, 20_000, 0.1), [60, 30], ...cluster(60, 30, 20_000, 0.1), [60, 40]])];
    const page = await openPreview(segments);
    const seen = await compareWithPlainStroke(page, segments, [[30.05, 30.05], [45, 30], [60, 35]]);
    await page.locator('.pm-cut-preview-box').screenshot({ path: path.join(shotDir(), 'cut-preview-clusters.png') });
    expect(seen.inked).toBeGreaterThan(500);
    expect(seen).toMatchObject({ missing: 0, extra: 0 });
    expect(seen.difference).toBeLessThan(0.1);
    expect(seen.probes.every((k) => k >= 0.5), `${seen.probes}`).toBe(true);
    // The frame's five points, then the scribble's start, the corner at (60, 30) and its end.
    const points = await pointsOnRepaint(page);
    expect(points).toBeGreaterThanOrEqual(8);
    expect(points).toBeLessThan(40);
    await page.close();
  });

  it('detail smaller than a pixel and travels short and long still show as a plain stroke shows them', async () => {
    const zigzag = Array.from({ length: 41 }, (_, i): P => [10 + i * 0.5, 45 + (i % 2) * 1]);
    const segments = [frame,
      // A ring 4 pixels across, a dot of a third of a pixel, a zigzag whose turns are 4 pixels apart.
      down(circle(20, 20, 0.5, 400)), down([[50, 20], [50.07, 20.05]]), down(zigzag),
      // A travel within the dash's first run, and one long enough to show its dashes.
      up([[70, 10], [70.3, 10]]), up([[0, 52], [100, 52]])];
    const page = await openPreview(segments);
    const seen = await compareWithPlainStroke(page, segments, [[20.5, 20], [19.5, 20], [50.03, 20.02], [10, 45], [10.5, 46]]);
    await page.locator('.pm-cut-preview-box').screenshot({ path: path.join(shotDir(), 'cut-preview-detail.png') });
    expect(seen).toMatchObject({ missing: 0, extra: 0 });
    expect(seen.difference).toBeLessThan(0.1);
    expect(seen.probes.every((k) => k >= 0.5), `${seen.probes}`).toBe(true);
    await page.close();
  });
});
