// The page at real sizes in Chromium on the real engine, each figure beside
// its floor: the same render items painted by a bare page with Path2D and
// no React, the still part kept in a bitmap where a drag allows it. Pointer
// events are dispatched on the canvas and the frame they ask for is painted
// at once (`kv.flush`), so a figure is the handler with its frame.
//
//   KV_BENCH_PROJECT=/tmp/mixed.kv KV_BENCH_PROJECT_5000=/tmp/mixed5000.kv \
//     npx vitest run -c vitest.bench.config.ts bench/frontend/smooth_chromium.ts
//
// (the projects: the render benchmarks' mixed objects, 2,000 and 5,000 of
// them, written by any program that saves `mixed_document(n)`). Reports
// p50 and p95; asserts nothing. KV_BENCH_PROFILE=1 adds the top entries of
// a sampling profile of the drag of 500, the click and the edit.
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { it } from 'vitest';
import { openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1400, height: 1000 };

const quantiles = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(2);
  return `p50 ${q(0.5)} ms, p95 ${q(0.95)} ms (${s.length} runs)`;
};
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const report = (what: string, page: number[], floor: number[]) =>
  console.log(`${what}: ${quantiles(page)}; floor ${quantiles(floor)}; ratio of medians ${(median(page) / median(floor)).toFixed(1)}x`);

type Kv = {
  editor: Record<string, (...a: unknown[]) => unknown>;
  store: Record<string, (...a: unknown[]) => unknown>;
  view: { scale: number; tx: number; ty: number };
  flush(): void;
};

async function openMixed(file: string): Promise<{ page: Page; ids: number[] }> {
  const text = fs.readFileSync(file, 'utf8');
  const doc = JSON.parse(text) as { sheets: { doc: { layers: { objects: { id: number }[] }[] } }[] };
  const ids = doc.sheets[0].doc.layers.flatMap((l) => l.objects.map((o) => o.id));
  const page = await openWithProject(suite, text, { viewport: VIEWPORT });
  await page.waitForFunction((n) => {
    const kv = (window as unknown as { __kv: Kv }).__kv;
    return (kv.editor.objectSummaries() as unknown[]).length === n;
  }, ids.length);
  await page.waitForTimeout(500);
  await page.evaluate((list) => { (window as unknown as { __ids: number[] }).__ids = list; }, ids);
  return { page, ids };
}

/** Page-side: pointer events at document points, each followed by the frame it asked for. */
const INSTALL = () => {
  const w = window as unknown as { __kv: Kv; __fire: (type: string, x: number, y: number) => void };
  const canvas = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
  w.__fire = (type, x, y) => {
    const r = canvas.getBoundingClientRect(), v = w.__kv.view;
    canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 1, pointerType: 'mouse', button: 0,
      buttons: type === 'pointerup' ? 0 : 1, clientX: r.left + x * v.scale + v.tx, clientY: r.top + y * v.scale + v.ty,
      isPrimary: true }));
    w.__kv.flush();
    // Chromium rasterises a canvas lazily: reading a pixel makes the frame's painting part of the figure.
    canvas.getContext('2d')!.getImageData(0, 0, 1, 1);
  };
  (w as unknown as { __settle: () => void }).__settle = () => canvas.getContext('2d')!.getImageData(0, 0, 1, 1);
};

/**
 * With KV_BENCH_PROFILE set, `run` under Chromium's sampling profiler, and
 * the functions that took the most of its time by their own code printed.
 */
async function profiled<T>(page: Page, what: string, run: () => Promise<T>): Promise<T> {
  if (!process.env.KV_BENCH_PROFILE) return run();
  const cdp = await suite.context.newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  // And the time spent in each engine method, called by the page or the benchmark.
  await page.evaluate(() => {
    const w = window as unknown as { __kv: Kv; __spent: Map<string, number> };
    const spent = (w.__spent = new Map());
    const editor = w.__kv.editor;
    for (const name of Object.keys(editor)) {
      const inner = editor[name];
      if (typeof inner !== 'function') continue;
      editor[name] = (...a: unknown[]) => {
        const t = performance.now();
        try { return inner(...a); } finally { spent.set(name, (spent.get(name) ?? 0) + performance.now() - t); }
      };
    }
  });
  const result = await run();
  const { profile } = await cdp.send('Profiler.stop');
  const spent = await page.evaluate(() => {
    const w = window as unknown as { __spent: Map<string, number> };
    return [...w.__spent].sort((a, b) => b[1] - a[1]).slice(0, 8).map(([k, t]) => `${k} ${t.toFixed(1)} ms`);
  });
  console.log(`${what}, engine methods (all runs): ${spent.join(', ')}`);
  const frames = new Map(profile.nodes.map((n) => [n.id, n.callFrame]));
  const self = new Map<string, number>();
  let total = 0;
  profile.samples?.forEach((id, i) => {
    const f = frames.get(id)!;
    const dt = profile.timeDeltas?.[i] ?? 0;
    total += dt;
    const key = `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}`;
    self.set(key, (self.get(key) ?? 0) + dt);
  });
  console.log(`${what}, the most time by own code:`);
  for (const [key, t] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 14))
    console.log(`  ${(100 * t / total).toFixed(1)} %  ${key}`);
  // And with what they call: which part of the page (a panel, the canvas, the store) the time goes to.
  const parent = new Map<number, number>();
  for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  const whole = new Map<string, number>();
  const keyOf = (id: number) => {
    const f = frames.get(id)!;
    return `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}`;
  };
  profile.samples?.forEach((id, i) => {
    const dt = profile.timeDeltas?.[i] ?? 0;
    const seen = new Set<string>();
    for (let at: number | undefined = id; at !== undefined; at = parent.get(at)) {
      const key = keyOf(at);
      if (seen.has(key)) continue;
      seen.add(key);
      whole.set(key, (whole.get(key) ?? 0) + dt);
    }
  });
  console.log(`${what}, the most time with callees (page code):`);
  for (const [key, t] of [...whole].filter(([k]) => /index-.*\.js/.test(k) && !/^(\(anonymous\)|[a-z]\w*\$?\d*|\w\.<computed>) /.test(k))
    .sort((a, b) => b[1] - a[1]).slice(0, 40))
    console.log(`  ${(100 * t / total).toFixed(1)} %  ${key}`);
  await cdp.detach();
  return result;
}

/** A drag of the objects `selected` (indices into the ids) pressed at the middle of object `at`, 60 moves. */
function dragTimes(page: Page, selected: number, at: number): Promise<number[]> {
  return page.evaluate(([n, k]) => {
    const w = window as unknown as { __kv: Kv; __ids: number[]; __fire: (t: string, x: number, y: number) => void };
    w.__kv.store.setSelection(w.__ids.slice(0, n));
    w.__kv.flush();
    const b = Array.from(w.__kv.editor.objectBounds(w.__ids[k]) as ArrayLike<number>);
    const x = (b[0] + b[2]) / 2, y = (b[1] + b[3]) / 2;
    w.__fire('pointerdown', x, y);
    const out: number[] = [];
    for (let i = 1; i <= 60; i++) {
      const t = performance.now();
      w.__fire('pointermove', x + 6 + i, y + i / 2);
      out.push(performance.now() - t);
    }
    w.__fire('pointerup', x + 66, y + 30);
    return out;
  }, [selected, at]);
}

/** The bare page: the same items, a minimal painter, Path2D kept per item, nothing else. */
async function floorPage(items: unknown[], view: Kv['view']): Promise<Page> {
  const page = await suite.context.newPage();
  await page.setViewportSize(VIEWPORT);
  await page.setContent('<body style="margin:0"><canvas id="c"></canvas></body>');
  await page.evaluate(([list, v, size]) => {
    type Item = { id: number; transform: number[]; d: string; fill?: string; fill_d?: string; opacity: number;
      stroke?: { color: string; width: number; cap: CanvasLineCap; join: CanvasLineJoin; dash?: number[] };
      stroke_d?: string; stroke_band?: string; shadow?: { d: string; fill: string }[];
      hatch?: { d: string; color: string; width: number } };
    const c = document.getElementById('c') as HTMLCanvasElement;
    const dpr = window.devicePixelRatio || 1;
    c.width = Math.round(size.width * dpr);
    c.height = Math.round(size.height * dpr);
    c.style.width = `${size.width}px`;
    const ctx = c.getContext('2d')!;
    const paths = new Map<string, Path2D>();
    const path = (d: string) => { let p = paths.get(d); if (!p) { p = new Path2D(d); paths.set(d, p); } return p; };
    const doc = [v.scale * dpr, 0, 0, v.scale * dpr, v.tx * dpr, v.ty * dpr];
    const mul = (a: number[], b: number[]) => [a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
      a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3], a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5]];
    const paint = (g: CanvasRenderingContext2D, it: Item, m: number[]) => {
      const t = mul(m, it.transform);
      g.setTransform(t[0], t[1], t[2], t[3], t[4], t[5]);
      g.globalAlpha = it.opacity;
      for (const s of it.shadow ?? []) { g.fillStyle = s.fill; g.fill(path(s.d)); }
      if (it.fill) { g.fillStyle = it.fill; g.fill(path(it.fill_d ?? it.d)); }
      if (it.hatch) { g.strokeStyle = it.hatch.color; g.lineWidth = it.hatch.width; g.stroke(path(it.hatch.d)); }
      if (it.stroke_band) { g.fillStyle = it.stroke?.color ?? '#000'; g.fill(path(it.stroke_band)); } else if (it.stroke) {
        g.strokeStyle = it.stroke.color; g.lineWidth = it.stroke.width; g.lineCap = it.stroke.cap;
        g.lineJoin = it.stroke.join; g.setLineDash(it.stroke.dash ?? []); g.stroke(path(it.stroke_d ?? it.d)); g.setLineDash([]);
      }
    };
    const board = (g: CanvasRenderingContext2D) => {
      g.setTransform(doc[0], 0, 0, doc[3], doc[4], doc[5]);
      g.globalAlpha = 1;
      g.fillStyle = '#fff';
      g.fillRect(0, 0, 1152, 1152);
    };
    const items = list as Item[];
    const full = (moved?: Set<number>, m?: number[]) => {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, c.width, c.height);
      board(ctx);
      for (const it of items) paint(ctx, it, moved?.has(it.id) ? mul(doc, m!) : doc);
    };
    const layer = (from: number, to: number, withBoard: boolean) => {
      const l = document.createElement('canvas');
      l.width = c.width;
      l.height = c.height;
      const g = l.getContext('2d')!;
      if (withBoard) board(g);
      for (let i = from; i < to; i++) paint(g, items[i], doc);
      return l;
    };
    const blit = (l: HTMLCanvasElement) => { ctx.setTransform(1, 0, 0, 1, 0, 0); ctx.globalAlpha = 1; ctx.drawImage(l, 0, 0); };
    (window as unknown as Record<string, unknown>).__floor = { items, full, layer, blit, paint, doc, ctx, mul, path };
  }, [items, view, VIEWPORT] as const);
  return page;
}

it('smooth at 2,000 and 5,000 mixed objects, beside the floor', async () => {
  const { page, ids } = await openMixed(process.env.KV_BENCH_PROJECT ?? '/tmp/mixed.kv');
  await page.evaluate(INSTALL);
  const many = await profiled(page, 'pointer move dragging 500 of 2,000', () => dragTimes(page, 500, 275));
  await page.evaluate(() => (window as unknown as { __kv: Kv }).__kv.store.setSelection([]));
  const one = await dragTimes(page, 0, 275);
  const items = await page.evaluate(() => (window as unknown as { __kv: Kv }).__kv.editor.renderItems());
  const view = await page.evaluate(() => (window as unknown as { __kv: Kv }).__kv.view);
  const floor = await floorPage(items as unknown[], view);
  const floors = await floor.evaluate((n) => {
    type F = { items: { id: number }[]; full(moved?: Set<number>, m?: number[]): void;
      layer(a: number, b: number, board: boolean): HTMLCanvasElement; blit(l: HTMLCanvasElement): void;
      paint(g: CanvasRenderingContext2D, it: unknown, m: number[]): void; doc: number[];
      ctx: CanvasRenderingContext2D; mul(a: number[], b: number[]): number[] };
    const f = (window as unknown as { __floor: F }).__floor;
    const time = (k: number, step: (i: number) => void) => {
      const out: number[] = [];
      for (let i = 0; i < k; i++) {
        const t = performance.now();
        step(i);
        f.ctx.getImageData(0, 0, 1, 1);
        out.push(performance.now() - t);
      }
      return out;
    };
    const full = time(40, () => f.full());
    // A drag of the first `count` items with the rest kept as a bitmap over them.
    const drag = (count: number) => {
      const under = f.layer(0, 0, true), over = f.layer(count, f.items.length, false);
      return time(60, (i) => {
        f.blit(under);
        for (let k = 0; k < count; k++) f.paint(f.ctx, f.items[k], f.mul(f.doc, [1, 0, 0, 1, 6 + i, i / 2]));
        f.blit(over);
      });
    };
    const scene = f.layer(0, f.items.length, true);
    const overlay = time(40, (i) => {
      f.blit(scene);
      f.ctx.setTransform(1, 0, 0, 1, 0, 0);
      f.ctx.strokeStyle = '#2f7bff';
      f.ctx.strokeRect(10 + (i % 30) * 20, 10, 16, 12);
    });
    return { full, many: drag(n), one: drag(1), overlay };
  }, 500);
  console.log(`objects: ${ids.length}`);
  report('pointer move dragging 500 of 2,000', many, floors.many);
  report('pointer move dragging 1 of 2,000', one, floors.one);
  await floor.close();
  await page.close();

  const big = await openMixed(process.env.KV_BENCH_PROJECT_5000 ?? '/tmp/mixed5000.kv');
  await big.page.evaluate(INSTALL);
  // A click on an object with the select tool, pressed and let go at its middle, to the frame that shows
  // the new selection (and the Inspector with it).
  const select = await profiled(big.page, 'selection change by a click', () => big.page.evaluate(async () => {
    const w = window as unknown as { __kv: Kv; __ids: number[]; __fire: (t: string, x: number, y: number) => void };
    w.__kv.store.setSelection([]);
    w.__kv.flush();
    const out: number[] = [], layout: number[] = [];
    for (let i = 0; i < 40; i++) {
      const b = Array.from(w.__kv.editor.objectBounds(w.__ids[(i * 37) % w.__ids.length]) as ArrayLike<number>);
      const x = (b[0] + b[2]) / 2, y = (b[1] + b[3]) / 2;
      const t = performance.now();
      w.__fire('pointerdown', x, y);
      w.__fire('pointerup', x, y);
      // React renders what follows the selection in a microtask; then the frame.
      await Promise.resolve();
      w.__kv.flush();
      (w as unknown as { __settle: () => void }).__settle();
      // The style and layout of what the panels changed, which the next event's read of a box would force.
      const l = performance.now();
      void document.body.getBoundingClientRect();
      layout.push(performance.now() - l);
      out.push(performance.now() - t);
    }
    return { out, layout };
  }));
  // A committed fill edit of the one selected object, as the colour controls make it, to its frame.
  const edit = await profiled(big.page, 'one-object fill edit', () => big.page.evaluate(async () => {
    const w = window as unknown as { __kv: Kv; __ids: number[] };
    w.__kv.store.setSelection([w.__ids[2600]]);
    await Promise.resolve();
    w.__kv.flush();
    const out: number[] = [];
    for (let i = 0; i < 40; i++) {
      const t = performance.now();
      w.__kv.store.setPaint('fill', i % 2 ? '#1f6feb' : '#d4a017', true);
      await Promise.resolve();
      w.__kv.flush();
      (w as unknown as { __settle: () => void }).__settle();
      out.push(performance.now() - t);
    }
    const undo = w.__kv.editor.canUndo() as boolean;
    return { out, undo };
  }));
  if (!edit.undo) throw new Error('the fill edit did not commit');
  const bigItems = await big.page.evaluate(() => (window as unknown as { __kv: Kv }).__kv.editor.renderItems());
  const bigFloor = await floorPage(bigItems as unknown[], await big.page.evaluate(() =>
    (window as unknown as { __kv: Kv }).__kv.view));
  const floors5000 = await bigFloor.evaluate(() => {
    type F = { items: { fill?: string }[]; layer(a: number, b: number, board: boolean): HTMLCanvasElement;
      blit(l: HTMLCanvasElement): void; ctx: CanvasRenderingContext2D; doc: number[];
      paint(g: CanvasRenderingContext2D, it: unknown, m: number[]): void };
    const f = (window as unknown as { __floor: F }).__floor;
    const scene = f.layer(0, f.items.length, true);
    const time = (step: (i: number) => void) => {
      const out: number[] = [];
      for (let i = 0; i < 40; i++) {
        const t = performance.now();
        step(i);
        f.ctx.getImageData(0, 0, 1, 1);
        out.push(performance.now() - t);
      }
      return out;
    };
    const box = (i: number) => {
      f.ctx.setTransform(1, 0, 0, 1, 0, 0);
      f.ctx.strokeStyle = '#2f7bff';
      f.ctx.strokeRect(10 + (i % 30) * 20, 10, 16, 12);
    };
    const overlay = time((i) => {
      f.blit(scene);
      box(i);
    });
    // The kept scene with the edited object painted again in its new colour, and its selection box.
    const edited = f.items[2600];
    const repaint = time((i) => {
      f.blit(scene);
      f.paint(f.ctx, { ...edited, fill: i % 2 ? '#1f6feb' : '#d4a017' }, f.doc);
      box(i);
    });
    return { overlay, repaint };
  });
  report('selection change by a click, 5,000 objects (to the frame; floor: the kept scene and a box)',
    select.out, floors5000.overlay);
  console.log(`  of which the style and layout of the panels' changes: ${quantiles(select.layout)}`);
  report('one-object fill edit, committed, 5,000 objects (to the frame; floor: the kept scene, the object repainted)',
    edit.out, floors5000.repaint);
  // Idle: ten seconds with nothing happening, as Chromium counts its own work.
  const cdp = await suite.context.newCDPSession(big.page);
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries(((await cdp.send('Performance.getMetrics')).metrics)
    .map((m: { name: string; value: number }) => [m.name, m.value])) as Record<string, number>;
  await big.page.waitForTimeout(7000);
  const before = await metrics();
  await big.page.waitForTimeout(10_000);
  const after = await metrics();
  const d = (k: string) => (after[k] ?? 0) - (before[k] ?? 0);
  console.log(`idle 10 s: ${d('RecalcStyleCount')} style recalcs, ${d('LayoutCount')} layouts, ` +
    `${(d('TaskDuration') * 1000).toFixed(1)} ms of tasks, ${(d('ScriptDuration') * 1000).toFixed(1)} ms of script`);
  await bigFloor.close();
  await big.page.close();
});
