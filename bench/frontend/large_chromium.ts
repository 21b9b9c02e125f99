// The page with a large drawing in Chromium on the real engine: many small
// objects, each in a layer of its own, from an SVG the page imports (the
// squares or hatching of bench/zarvik-wasm/large_files.mjs) or from a
// project file the engine saved of one. For each file it reports the time
// from an input to the frame painted after it (React's renders, the canvas
// frame and its rasterising included), and the main thread's long tasks
// until the page is idle again:
//   select all (Ctrl+A), a move of all by arrow key (and the nudge's commit),
//   a drag of all with the mouse (each move and the release), delete, undo,
//   and pan and zoom as frames per second (a large scene's frames while its
//   view moves; the full frame it paints once the view rests is timed too).
//
//   node bench/zarvik-wasm/large_files.mjs /tmp/large
//   KV_BENCH_LARGE=/tmp/large/squares.svg,/tmp/large/hatching.svg \
//     npx vitest run -c vitest.bench.config.ts bench/frontend/large_chromium.ts
//
// KV_BENCH_PROFILE=DIR writes a CPU profile of each input to DIR (as
// Chromium's DevTools reads them), KV_BENCH_SHOTS=DIR pictures of the page. Keys and the mouse go through Playwright,
// so they arrive as a user's do; the clock starts at the event's own time
// stamp. Asserts nothing.
import fs from 'node:fs';
import path from 'node:path';
import type { CDPSession, Page } from 'playwright-core';
import { it } from 'vitest';
import { openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1400, height: 1000 };
const FILES = (process.env.KV_BENCH_LARGE ?? '/tmp/large/squares.svg').split(',').filter(Boolean);
const PROFILE_DIR = process.env.KV_BENCH_PROFILE;
const SHOT_DIR = process.env.KV_BENCH_SHOTS;

/** With KV_BENCH_SHOTS=DIR, a picture of the page at this step, to look at. */
async function shot(page: Page, file: string, name: string): Promise<void> {
  if (!SHOT_DIR) return;
  fs.mkdirSync(SHOT_DIR, { recursive: true });
  await page.screenshot({ path: path.join(SHOT_DIR, `${path.basename(file, path.extname(file))}-${name}.png`) });
}

type Kv = {
  editor: Record<string, (...a: unknown[]) => unknown>;
  store: Record<string, (...a: unknown[]) => unknown> & { getState(): { selectedIds: number[] } };
  view: { scale: number; tx: number; ty: number };
  flush(): void;
  frames: number;
};

/**
 * Page-side: `__next(kind, key)` resolves with the time from the next event
 * of that kind (of that key, for keys; its time stamp) to the end of the frame after it, the canvas
 * read back so that its painting is in the figure; `__idle()` resolves with
 * the long tasks since the last `__next`, once the page has been idle.
 */
const INSTALL = () => {
  const w = window as unknown as Record<string, unknown>;
  const canvas = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
  let long: number[] = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) long.push(e.duration);
  }).observe({ entryTypes: ['longtask'] });
  const afterFrame = (start: number, resolve: (ms: number) => void) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      canvas.getContext('2d')!.getImageData(0, 0, 1, 1);
      resolve(performance.now() - start);
    };
    channel.port2.postMessage(0);
  });
  w.__next = (kind: string, key?: string) => new Promise<number>((resolve) => {
    long = [];
    const on = (e: Event) => {
      if (key && (e as KeyboardEvent).key.toLowerCase() !== key.toLowerCase()) return;
      window.removeEventListener(kind, on, true);
      afterFrame(e.timeStamp, resolve);
    };
    window.addEventListener(kind, on, true);
  });
  w.__idle = () => new Promise<number[]>((resolve) => {
    // Past the nudge's commit (400 ms after the key), then the first idle moment.
    setTimeout(() => requestIdleCallback(() => resolve(long.slice()), { timeout: 20_000 }), 500);
  });
};

const nextEvent = (page: Page, kind: string, key?: string) => page.evaluate(([k, name]) =>
  (window as unknown as { __next(k: string, name?: string): Promise<number> }).__next(k, name), [kind, key] as const);
const idle = (page: Page) => page.evaluate(() => (window as unknown as { __idle(): Promise<number[]> }).__idle());
const selected = (page: Page) => page.evaluate(() =>
  (window as unknown as { __kv: Kv }).__kv.store.getState().selectedIds.length);

async function profiled<T>(cdp: CDPSession, name: string, run: () => Promise<T>): Promise<T> {
  if (!PROFILE_DIR) return run();
  await cdp.send('Profiler.start');
  const out = await run();
  const { profile } = await cdp.send('Profiler.stop');
  fs.mkdirSync(PROFILE_DIR, { recursive: true });
  fs.writeFileSync(path.join(PROFILE_DIR, `${name}.cpuprofile`), JSON.stringify(profile));
  return out;
}

const ms = (x: number) => `${x.toFixed(0)} ms`;
const tasks = (xs: number[]) => (xs.length ? `long tasks ${xs.map((x) => x.toFixed(0)).join(' + ')} ms` : 'no long task');
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** A key (Playwright's name of it) timed to its frame, then the page's long tasks until idle. */
async function key(page: Page, cdp: CDPSession, name: string, keys: string): Promise<string> {
  return profiled(cdp, name, async () => {
    const frame = nextEvent(page, 'keydown', keys.split('+').pop());
    await page.keyboard.press(keys);
    const t = await frame;
    return `${ms(t)} to the frame; ${tasks(await idle(page))}`;
  });
}

/** Pointer moves dispatched on the canvas at screen offsets from `at`, each with its frame painted at once. */
function moves(page: Page, at: [number, number], button: number, steps: [number, number][]): Promise<number[]> {
  return page.evaluate(([p, b, list]) => {
    const w = window as unknown as { __kv: Kv };
    const canvas = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
    const r = canvas.getBoundingClientRect();
    const fire = (type: string, dx: number, dy: number) => canvas.dispatchEvent(new PointerEvent(type, {
      bubbles: true, pointerId: 1, pointerType: 'mouse', button: b, buttons: type === 'pointerup' ? 0 : 1 << (b === 1 ? 2 : 0),
      clientX: r.left + p[0] + dx, clientY: r.top + p[1] + dy, isPrimary: true }));
    const out: number[] = [];
    fire('pointerdown', 0, 0);
    for (const [dx, dy] of list) {
      const t = performance.now();
      fire('pointermove', dx, dy);
      w.__kv.flush();
      canvas.getContext('2d')!.getImageData(0, 0, 1, 1);
      out.push(performance.now() - t);
    }
    return out;
  }, [at, button, steps] as const);
}

/**
 * Opens the file as the shell hands it over at start: a project, or an SVG
 * the page imports (one object per shape: each `<rect>` or `<polyline>`).
 */
async function open(file: string): Promise<{ page: Page; count: number }> {
  const text = fs.readFileSync(file, 'utf8');
  if (!file.endsWith('.svg')) {
    const count = (JSON.parse(text) as { sheets: { doc: { layers: { objects: unknown[] }[] } }[] }).sheets[0].doc.layers
      .reduce((n, l) => n + l.objects.length, 0);
    return { page: await openWithProject(suite, text, { viewport: VIEWPORT }), count };
  }
  const page = await suite.open({ viewport: VIEWPORT, prefs: { tourAutoStart: 'false' },
    fake: { answers: { take_pending_open_files: [`/work/${path.basename(file)}`], read_text_file: text } } });
  await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 2, undefined,
    { timeout: 600_000, polling: 500 });
  return { page, count: (text.match(/<(rect|polyline)\b/g) ?? []).length };
}

async function measure(file: string): Promise<void> {
  const opened = performance.now();
  const { page, count } = await open(file);
  await page.waitForFunction((n) => {
    const kv = (window as unknown as { __kv: Kv }).__kv;
    return (kv.editor.objectCenters() as Float64Array).length === 5 * n && kv.frames > 0;
  }, count, { timeout: 600_000, polling: 500 });
  await page.evaluate(INSTALL);
  await idle(page);
  const cdp = await suite.context.newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  const lines = [`${path.basename(file)}: ${count} objects, opened in ${ms(performance.now() - opened)}`];
  await page.locator('.pm-canvas').hover({ position: { x: 5, y: 5 } });
  await shot(page, file, 'opened');

  lines.push(`select all: ${await key(page, cdp, 'select-all', 'Control+a')} (${await selected(page)} selected)`);
  lines.push(`arrow right: ${await key(page, cdp, 'arrow', 'ArrowRight')}`);
  lines.push(`second arrow: ${await key(page, cdp, 'arrow-2', 'ArrowRight')}`);

  // A drag of the whole selection, pressed on the object nearest the middle of it (away from the box's handles).
  const v = await page.evaluate(() => (window as unknown as { __kv: Kv }).__kv.view);
  const b = await page.evaluate(() => {
    const c = (window as unknown as { __kv: Kv }).__kv.editor.objectCenters() as Float64Array;
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (let k = 0; k + 4 < c.length; k += 5) {
      x0 = Math.min(x0, c[k + 1]), y0 = Math.min(y0, c[k + 2]), x1 = Math.max(x1, c[k + 1]), y1 = Math.max(y1, c[k + 2]);
    }
    const mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    let best = 0;
    for (let k = 0; k + 4 < c.length; k += 5) {
      if (Math.hypot(c[k + 1] - mx, c[k + 2] - my) < Math.hypot(c[best + 1] - mx, c[best + 2] - my)) best = k;
    }
    return [c[best + 1], c[best + 2]];
  });
  const at: [number, number] = [b[0] * v.scale + v.tx, b[1] * v.scale + v.ty];
  const drag = await profiled(cdp, 'drag', () => moves(page, at, 0, Array.from({ length: 30 }, (_, i) => [6 + 2 * i, i])));
  lines.push(`drag of all, pointer move with its frame: median ${ms(median(drag.slice(1)))}, first ${ms(drag[0])}`);
  await shot(page, file, 'dragging');
  const release = await profiled(cdp, 'drag-release', async () => {
    const frame = nextEvent(page, 'pointerup');
    await page.evaluate(([x, y]) => {
      const canvas = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
      const r = canvas.getBoundingClientRect();
      canvas.dispatchEvent(new PointerEvent('pointerup', { bubbles: true, pointerId: 1, pointerType: 'mouse', button: 0,
        buttons: 0, clientX: r.left + x, clientY: r.top + y, isPrimary: true }));
    }, [at[0] + 64, at[1] + 29]);
    const t = await frame;
    return `${ms(t)} to the frame; ${tasks(await idle(page))}`;
  });
  lines.push(`drag release: ${release}`);

  lines.push(`delete: ${await key(page, cdp, 'delete', 'Delete')} (${await selected(page)} selected)`);
  lines.push(`undo: ${await key(page, cdp, 'undo', 'Control+z')}`);

  // Pan with the middle button, from the middle of the canvas.
  const mid: [number, number] = [VIEWPORT.width / 2 - 200, VIEWPORT.height / 2];
  const pan = await profiled(cdp, 'pan', () => moves(page, mid, 1, Array.from({ length: 40 }, (_, i) => [3 * i, 2 * i])));
  await page.evaluate(() => document.querySelector('.pm-canvas')!.dispatchEvent(
    new PointerEvent('pointerup', { bubbles: true, pointerId: 1, button: 1, buttons: 0 })));
  lines.push(`pan: ${(1000 / median(pan.slice(1))).toFixed(1)} frames/s (median ${ms(median(pan.slice(1)))})`);

  const zoom = await profiled(cdp, 'zoom', () => page.evaluate((p) => {
    const w = window as unknown as { __kv: Kv };
    const canvas = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
    const r = canvas.getBoundingClientRect();
    const out: number[] = [];
    for (let i = 0; i < 30; i++) {
      const t = performance.now();
      canvas.dispatchEvent(new WheelEvent('wheel', { bubbles: true, cancelable: true, deltaY: i < 15 ? -40 : 40,
        clientX: r.left + p[0], clientY: r.top + p[1] }));
      w.__kv.flush();
      canvas.getContext('2d')!.getImageData(0, 0, 1, 1);
      out.push(performance.now() - t);
    }
    return out;
  }, mid));
  lines.push(`zoom by wheel: ${(1000 / median(zoom)).toFixed(1)} frames/s (median ${ms(median(zoom))})`);
  await shot(page, file, 'zooming');
  // What a large scene's frame costs once the view rests: every item painted afresh.
  const full = await profiled(cdp, 'full-frame', () => page.evaluate(() => {
    const w = window as unknown as { __kv: Kv & { redraw(): void } };
    const canvas = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
    const out: number[] = [];
    for (let i = 0; i < 5; i++) {
      const t = performance.now();
      w.__kv.redraw();
      canvas.getContext('2d')!.getImageData(0, 0, 1, 1);
      out.push(performance.now() - t);
    }
    return out;
  }));
  lines.push(`full frame (every item painted): median ${ms(median(full))}`);
  await shot(page, file, 'zoomed');
  console.log(lines.join('\n  '));
  await cdp.detach();
  await page.close();
}

it('the page with a large drawing', async () => {
  for (const file of FILES) await measure(file);
}, 3_600_000);
