// The Cut preview's wait in Chromium on the real engine: a 100,000-segment
// answer (the packed toolpath) drawn after it arrives, to its pixels read
// back, beside a floor in the same run: the same answer read in place and
// every point stroked in the preview's styles on a bare canvas of the same
// size. Reports, asserts nothing.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { it } from 'vitest';
import { openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';
import { doc, list, machines, median } from './plotSetup';

const suite = pageSuite({ mode: 'e2e' });

const ROUNDS = 5;

it('a 100,000-segment Cut preview drawn after its answer', async () => {
  const page = await openWithProject(suite, doc, { viewport: { width: 1280, height: 900 }, prefs: { machines },
    fake: { native: ['machine_catalog'], hold: ['plot_preview'],
      answers: { list_cutters: [], list_printers: [], list_serial_ports: [] } } });
  // The answer as the bridge hands it over: the packed bytes, a fresh copy for every round.
  await page.evaluate(() => {
    const segments = [];
    for (let i = 0; i < 100_000; i++) {
      const x = (i % 400) * 0.6, y = Math.floor(i / 400) * 1;
      segments.push({ pen: i % 2 ? 'down' : 'up', points: [[x, y], [x + 0.5, y + 0.5]], tool_change: null });
    }
    const w = window as unknown as { __answer: Uint8Array; __kv: { toolpath: { pack(r: unknown): Uint8Array } } };
    w.__answer = w.__kv.toolpath.pack({ page: [[0, 0], [254, 0], [254, 254], [0, 254]], tools: [], segments });
  });
  const cdp = process.env.KV_PROFILE ? await page.context().newCDPSession(page) : null;
  const shown: number[] = [];
  const drawn: number[] = [];
  const floor: number[] = [];
  let size = '';
  for (let round = 0; round < ROUNDS; round++) {
    await page.getByRole('button', { name: 'Plot', exact: true }).click();
    await page.getByRole('dialog', { name: 'Plotter' }).waitFor();
    const profiling = cdp && round === ROUNDS - 1;
    if (profiling) { await cdp.send('Profiler.enable'); await cdp.send('Profiler.start'); }
    const tracing = process.env.KV_TRACE && round === ROUNDS - 1;
    if (tracing) await page.context().browser()!.startTracing(page, { categories: ['devtools.timeline', 'v8', 'v8.gc', 'blink', 'cc', 'disabled-by-default-devtools.timeline'] });
    const [toCounts, toFrame] = await page.evaluate(async () => {
      const w = window as unknown as { __answer: Uint8Array; __KV_FAKE__: { pending(): { id: number; cmd: string }[];
        settle(id: number, ok: boolean, v: unknown): boolean; log: unknown[] } };
      const fake = w.__KV_FAKE__;
      while (!fake.pending().some((p) => p.cmd === 'plot_preview')) await new Promise((r) => setTimeout(r, 10));
      const counts = () => document.querySelector('[data-testid="cut-preview-counts"]')?.textContent ?? '';
      // A request superseded while held is dropped when answered; the newest one then goes out.
      let t = 0;
      while (!counts().startsWith('50000 draws')) {
        const held = fake.pending().find((p) => p.cmd === 'plot_preview');
        if (held) {
          const answer = w.__answer.slice();
          t = performance.now();
          console.timeStamp('answer');
          fake.settle(held.id, true, answer);
          // The page tests' bridge logs every answer; the product's keeps none alive.
          fake.log.length = 0;
        }
        await new Promise((r) => setTimeout(r, 1));
      }
      const c = performance.now() - t;
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      // The lines' pixels as a reader gets them: whatever raster is still owed is paid here.
      const lines = document.querySelector<HTMLCanvasElement>('.pm-cut-preview-lines')!;
      lines.getContext('2d')!.getImageData(0, 0, lines.width, lines.height);
      return [c, performance.now() - t];
    });
    floor.push(await page.evaluate(bareCanvasFloor));
    size ||= await page.evaluate(() => {
      const c = document.querySelector<HTMLCanvasElement>('.pm-cut-preview-lines')!;
      return `${c.width} × ${c.height}`;
    });
    if (profiling) await printProfile(page, (await cdp.send('Profiler.stop')) as { profile: Profile });
    if (tracing) printTrace(JSON.parse((await page.context().browser()!.stopTracing()).toString()));
    shown.push(toCounts);
    drawn.push(toFrame);
    if (round === ROUNDS - 1) {
      // Kept to be looked at: the picture must not change with the drawing's speed.
      await page.locator('.pm-cut-preview-box').screenshot({ path: path.join(screens(), 'cut-preview-100k.png') });
    }
    await page.getByRole('button', { name: 'Close', exact: true }).click();
    await page.getByRole('dialog', { name: 'Plotter' }).waitFor({ state: 'detached' });
  }
  console.log(`100,000-segment Cut preview, packed answer (${(await page.evaluate(() =>
    (window as unknown as { __answer: Uint8Array }).__answer.length / 1e6)).toFixed(1)} MB) to drawn pixels read back: ` +
    `median ${median(drawn).toFixed(1)} ms (${list(drawn)}); floor, the answer read in place and stroked on a bare ` +
    `canvas: median ${median(floor).toFixed(1)} ms (${list(floor)}); ratio ${(median(drawn) / median(floor)).toFixed(2)}`);
  console.log(`  answer to counts shown: median ${median(shown).toFixed(1)} ms (${list(shown)}); lines canvas ${size} px`);
  await page.close();
});

/**
 * The floor, run in the page: the held answer's bytes read as views, fitted
 * as the preview fits them, every drawn point stroked in the preview's
 * styles on a bare canvas the size of the preview's, its pixels read back.
 */
async function bareCanvasFloor(): Promise<number> {
  const w = window as unknown as { __answer: Uint8Array; __kv: { toolpath: { read(b: Uint8Array): {
    xy: Float64Array; starts: Uint32Array; flags: Uint8Array } } } };
  const size = document.querySelector<HTMLCanvasElement>('.pm-cut-preview-lines')!;
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  document.body.append(canvas);
  const bytes = w.__answer.slice();
  const t = performance.now();
  const { xy, starts, flags } = w.__kv.toolpath.read(bytes);
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (let j = 0; j < xy.length; j += 2) {
    x0 = Math.min(x0, xy[j]); x1 = Math.max(x1, xy[j]); y0 = Math.min(y0, xy[j + 1]); y1 = Math.max(y1, xy[j + 1]);
  }
  const px = canvas.width / 680;
  const k = Math.min(608 / (x1 - x0), 408 / (y1 - y0)) * px;
  const e = canvas.width / 2 - ((x0 + x1) / 2) * k, f = canvas.height / 2 - ((y0 + y1) / 2) * k;
  const ctx = canvas.getContext('2d')!;
  const stroke = (down: number) => {
    ctx.beginPath();
    let batch = 0;
    for (let i = 0; i < flags.length; i++) {
      if ((flags[i] & 1) !== down || starts[i + 1] - starts[i] < 2) continue;
      ctx.moveTo(xy[starts[i] * 2] * k + e, xy[starts[i] * 2 + 1] * k + f);
      for (let j = starts[i] + 1; j < starts[i + 1]; j++) ctx.lineTo(xy[j * 2] * k + e, xy[j * 2 + 1] * k + f);
      // The same batches as the preview's strokes.
      batch += starts[i + 1] - starts[i];
      if (batch >= 256) { ctx.stroke(); ctx.beginPath(); batch = 0; }
    }
    ctx.stroke();
  };
  ctx.strokeStyle = '#e6785a99';
  ctx.lineWidth = px;
  ctx.setLineDash([3 * px, 3 * px]);
  stroke(0);
  ctx.setLineDash([]);
  ctx.strokeStyle = '#22c55e';
  ctx.lineWidth = 1.5 * px;
  stroke(1);
  await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  ctx.getImageData(0, 0, canvas.width, canvas.height);
  const ms = performance.now() - t;
  canvas.remove();
  return ms;
}

function screens(): string {
  const dir = path.join(import.meta.dirname, '../../build/screens');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

interface Profile {
  nodes: { id: number; callFrame: { functionName: string; url: string; lineNumber: number; columnNumber: number } }[];
  samples: number[];
  timeDeltas: number[];
}

/** The functions with the most self time, each with the start of its source (the bundle is minified). */
async function printProfile(page: Page, { profile }: { profile: Profile }): Promise<void> {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map<string, { ms: number; url: string; line: number; column: number; name: string }>();
  profile.samples.forEach((id, i) => {
    const { functionName, url, lineNumber, columnNumber } = byId.get(id)!.callFrame;
    const k = `${functionName}|${url}|${lineNumber}|${columnNumber}`;
    const e = self.get(k) ?? { ms: 0, url, line: lineNumber, column: columnNumber, name: functionName || '(anon)' };
    e.ms += profile.timeDeltas[i] / 1000;
    self.set(k, e);
  });
  const sources = new Map<string, string[]>();
  for (const e of [...self.values()].sort((a, b) => b.ms - a.ms).slice(0, 15)) {
    if (e.url.startsWith('http') && !sources.has(e.url)) {
      sources.set(e.url, (await page.evaluate((u) => fetch(u).then((r) => r.text()), e.url)).split('\n'));
    }
    const text = sources.get(e.url)?.[e.line]?.slice(e.column, e.column + 70) ?? '';
    console.log(`${e.ms.toFixed(1).padStart(8)} ${e.name} ${e.url.split('/').pop()} ${text}`);
  }
}

interface TraceEvent { name: string; ph: string; dur?: number; tid: number; pid: number; ts: number; args?: { name?: string } }

/** Main-thread time by trace event name (top-level complete events only), for what a profile calls "(program)". */
function printTrace(trace: { traceEvents: TraceEvent[] }): void {
  const ev = trace.traceEvents;
  const main = ev.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  if (!main) return;
  // From the last answer handed over (the bench's own parsing comes before it).
  const from = Math.max(0, ...ev.filter((e) => e.name === 'TimeStamp').map((e) => e.ts));
  const mine = ev.filter((e) => e.tid === main.tid && e.pid === main.pid && e.ph === 'X' && e.dur && e.ts >= from)
    .sort((a, b) => a.ts - b.ts);
  const total = new Map<string, number>();
  let end = 0;
  for (const e of mine) {
    // Nested events are counted in their parent; only top-level spans add up.
    const nested = e.ts < end;
    total.set(e.name, (total.get(e.name) ?? 0) + e.dur! / 1000);
    if (!nested) end = e.ts + e.dur!;
  }
  for (const [k, v] of [...total].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`${v.toFixed(1).padStart(8)} ${k}`);
}
