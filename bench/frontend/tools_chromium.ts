// Drawing-tool costs in Chromium on the real engine, beside the canvas frame
// benchmark: the node tool on one traced path of 60,000 anchors (goals: a
// press's hit test within 2 ms, node-move frames within 16 ms at p95), an
// Array preview of 1,000 copies rebuilt (goal: within its 140 ms delay) and a
// 2,000-point marker stroke from release to its frame (goal 50 ms). Pointer
// events are dispatched on the canvas, so each figure is the page's own
// handler with the frame it draws. Reports figures; asserts nothing.
import { it } from 'vitest';
import { openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';
import { project } from '../../frontend/tests/e2e/fixtures/projects';
import { tracedRings } from '../../frontend/tests/e2e/fixtures/traced';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1400, height: 1000 };

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const quantiles = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(2);
  return `p50 ${q(0.5)} ms, p95 ${q(0.95)} ms (${s.length} runs)`;
};

/** One path of `rings` closed cubic contours with `perRing` anchors each, as a trace of a scan gives. */
function tracedPath(rings: number, perRing: number): string {
  const d = tracedRings(rings, perRing, 60);
  return `<svg xmlns="http://www.w3.org/2000/svg" width="1152" height="1152"><path fill="#222" d="${d}"/></svg>`;
}

/** The functions with the most samples of their own, as "ms  name (file:line)". */
function topEntries(profile: { nodes: { id: number; callFrame: { functionName: string; url: string; lineNumber: number } }[];
  samples?: number[]; timeDeltas?: number[] }, n: number): string[] {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const own = new Map<string, number>();
  const samples = profile.samples ?? [], deltas = profile.timeDeltas ?? [];
  for (let i = 0; i < samples.length; i++) {
    const f = byId.get(samples[i])!.callFrame;
    const name = `${f.functionName || '(anonymous)'} (${f.url.split('/').pop()}:${f.lineNumber + 1})`;
    own.set(name, (own.get(name) ?? 0) + (deltas[i + 1] ?? 0) / 1000);
  }
  return [...own].sort((a, b) => b[1] - a[1]).slice(0, n).map(([name, ms]) => `${ms.toFixed(1).padStart(8)} ms  ${name}`);
}

type Kv = {
  editor: Record<string, (...a: unknown[]) => unknown>;
  store: Record<string, (...a: unknown[]) => unknown>;
  state: Record<string, unknown>;
  nodes: {
    nodeAt(nodes: unknown, map: number[], screen: number[], viewport: { w: number; h: number }): unknown;
    readNodes(editor: unknown, id: number): unknown;
  };
  view: { scale: number; tx: number; ty: number };
  frames: number;
  flush(): void;
};

/** Opens a project (its tab is the only one once `openWithProject` returns). */
function openProject(text: string) {
  return openWithProject(suite, text, { viewport: VIEWPORT });
}

/** Page-side helpers, installed once: pointer events on the canvas at document points, and a wait for the next frame. */
const INSTALL = () => {
  const w = window as unknown as { __kv: Kv; __bench: unknown };
  const canvas = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
  const screen = (x: number, y: number) => {
    const r = canvas.getBoundingClientRect(), v = w.__kv.view;
    return [r.left + x * v.scale + v.tx, r.top + y * v.scale + v.ty];
  };
  const fire = (type: string, x: number, y: number) => {
    const [cx, cy] = screen(x, y);
    canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 1, pointerType: 'mouse', button: 0,
      buttons: type === 'pointerup' ? 0 : 1, clientX: cx, clientY: cy, isPrimary: true }));
    // The frame the event asked for, painted now rather than at the next animation frame.
    w.__kv.flush();
  };
  /** Milliseconds from `t0` to the first frame drawn after `frames`. */
  const frameAfter = async (frames: number, t0: number, limitMs = 5000) => {
    while (w.__kv.frames === frames && performance.now() - t0 < limitMs) await new Promise((r) => setTimeout(r, 0));
    return performance.now() - t0;
  };
  w.__bench = { fire, frameAfter };
};

type Bench = {
  fire(type: string, x: number, y: number): void;
  frameAfter(frames: number, t0: number, limitMs?: number): Promise<number>;
};

it('node tool on a 60,000-anchor traced path', async () => {
  const page = await openProject(project(1152, 1152, []));
  const svg = tracedPath(60, 1000);
  const id = await page.evaluate((text) => {
    const w = window as unknown as { __kv: Kv };
    const e = w.__kv.editor;
    e.importSvgFragment(text, { kind: 'traced', source: 'bench.png' });
    const ids = (e.objectSummaries() as { id: number }[]).map((o) => o.id);
    w.__kv.store.bump();
    return ids[ids.length - 1];
  }, svg);
  await page.evaluate(INSTALL);
  const result = await page.evaluate((pathId) => {
    const w = window as unknown as { __kv: Kv; __bench: Bench };
    const { fire } = w.__bench;
    const e = w.__kv.editor;
    w.__kv.store.setSelection([pathId]);
    w.__kv.store.setTool('node');
    const anchors = (e.nodes(pathId) as { anchors: { point: number[] }[] }[]).reduce((n, s) => n + s.anchors.length, 0);
    const read: number[] = [], readPacked: number[] = [];
    for (let i = 0; i < 10; i++) {
      let t = performance.now();
      e.nodes(pathId);
      read.push(performance.now() - t);
      // As the node tool reads them after an edit: the packed answer, made into anchors.
      e.translateObject(pathId, 0, 0);
      t = performance.now();
      w.__kv.nodes.readNodes(e, pathId);
      readPacked.push(performance.now() - t);
    }
    // The node tool's hit test as a press runs it: the nodes (kept from the frame before, or read
    // afresh after an edit), then the search, handles first; a miss and a hit in the last ring.
    const canvas = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
    const viewport = { w: canvas.clientWidth, h: canvas.clientHeight };
    const v = w.__kv.view;
    const m = Array.from(e.objectTransform(pathId) as ArrayLike<number>);
    const map = [m[0] * v.scale, m[1] * v.scale, m[2] * v.scale, m[3] * v.scale, m[4] * v.scale + v.tx, m[5] * v.scale + v.ty];
    const toScreen = (q: number[]) => [map[0] * q[0] + map[2] * q[1] + map[4], map[1] * q[0] + map[3] * q[1] + map[5]];
    const { nodeAt, readNodes } = w.__kv.nodes;
    const lastRing = (e.nodes(pathId) as { anchors: { point: number[] }[] }[]).at(-1)!.anchors;
    const hitTest = (cold: boolean, q: number[]) => {
      if (cold) { e.translateObject(pathId, 0, 0); }
      const t = performance.now();
      const found = nodeAt(readNodes(e, pathId), map, toScreen(q), viewport);
      return { ms: performance.now() - t, found: found !== null };
    };
    const warmHit: number[] = [], warmMiss: number[] = [], coldHit: number[] = [];
    let hits = 0;
    for (let i = 0; i < 20; i++) {
      const q = lastRing[(i * 97) % lastRing.length].point;
      const a = hitTest(false, q), b = hitTest(false, [1100, 1100]);
      warmHit.push(a.ms);
      warmMiss.push(b.ms);
      hits += Number(a.found) - Number(b.found);
      if (i < 5) coldHit.push(hitTest(true, q).ms);
    }
    // Presses on empty canvas inside the path's box (a node marquee starts), then on anchors.
    const miss: number[] = [];
    const hit: number[] = [];
    const sub = e.nodes(pathId) as { anchors: { point: number[] }[] }[];
    for (let i = 0; i < 10; i++) {
      let t = performance.now();
      fire('pointerdown', 1000, 1000);
      miss.push(performance.now() - t);
      fire('pointerup', 1000, 1000);
      const p = sub[(i * 7) % sub.length].anchors[(i * 131) % 1000].point;
      t = performance.now();
      fire('pointerdown', p[0], p[1]);
      hit.push(performance.now() - t);
      fire('pointerup', p[0], p[1]);
    }
    // A node drag as the user waits for it: each move to its frame with the pixels read back
    // (reading one pixel waits for the raster). The floor, in the same run: a bare canvas of the
    // same size laying the frame at the drag's start on as one picture and filling and stroking
    // the two segments next to the moved anchor, with that anchor's marker, read back alike.
    const ctx = canvas.getContext('2d', { willReadFrequently: false })!;
    const readBack = (g: CanvasRenderingContext2D, x: number, y: number) => g.getImageData(x, y, 1, 1).data[3];
    const ring = sub[30].anchors as { point: number[]; handleIn?: number[]; handleOut?: number[] }[];
    const p = ring[500].point;
    const [sx, sy] = toScreen(p).map((c) => Math.round(c * (window.devicePixelRatio || 1)));
    fire('pointerdown', p[0], p[1]);
    fire('pointermove', p[0] + 4, p[1]);
    const picture = document.createElement('canvas');
    picture.width = canvas.width;
    picture.height = canvas.height;
    picture.getContext('2d')!.drawImage(canvas, 0, 0);
    const bare = document.createElement('canvas');
    bare.width = canvas.width;
    bare.height = canvas.height;
    const g = bare.getContext('2d')!;
    const r = window.devicePixelRatio || 1;
    const doc = [map[0] * r, map[1] * r, map[2] * r, map[3] * r, map[4] * r, map[5] * r] as const;
    const segments = (dx: number) => {
      const a = ring[499], b = ring[500], c = ring[501];
      const shift = (q: number[]) => [q[0] + dx, q[1]];
      const b1 = shift(b.point), bIn = shift(b.handleIn ?? b.point), bOut = shift(b.handleOut ?? b.point);
      const path = new Path2D();
      path.moveTo(a.point[0], a.point[1]);
      const aOut = a.handleOut ?? a.point, cIn = c.handleIn ?? c.point;
      path.bezierCurveTo(aOut[0], aOut[1], bIn[0], bIn[1], b1[0], b1[1]);
      path.bezierCurveTo(bOut[0], bOut[1], cIn[0], cIn[1], c.point[0], c.point[1]);
      return { path, at: b1 };
    };
    const moves: number[] = [], floor: number[] = [];
    for (let i = 1; i <= 40; i++) {
      let t = performance.now();
      fire('pointermove', p[0] + 4 + i, p[1]);
      readBack(ctx, sx, sy);
      moves.push(performance.now() - t);
      t = performance.now();
      g.setTransform(1, 0, 0, 1, 0, 0);
      g.clearRect(0, 0, bare.width, bare.height);
      g.drawImage(picture, 0, 0);
      const { path, at } = segments(4 + i);
      g.setTransform(...doc);
      g.fillStyle = '#222';
      g.fill(path);
      g.lineWidth = 1 / v.scale;
      g.strokeStyle = '#111827';
      g.stroke(path);
      g.setTransform(r, 0, 0, r, 0, 0);
      const [mx, my] = toScreen(at);
      g.fillStyle = '#2f7bff';
      g.fillRect(mx - 4, my - 4, 8, 8);
      readBack(g, sx, sy);
      floor.push(performance.now() - t);
    }
    // The release commits the drag; its frame (the path's item read and painted again) is the normal repaint.
    const t = performance.now();
    fire('pointerup', p[0] + 44, p[1]);
    readBack(ctx, sx, sy);
    const release = performance.now() - t;
    return { anchors, read, readPacked, miss, hit, moves, floor, release, warmHit, warmMiss, coldHit, hits };
  }, id);
  console.log(`anchors: ${result.anchors}`);
  console.log(`reading the nodes as records (editor.nodes): ${quantiles(result.read)}`);
  console.log(`reading the nodes as the node tool does (editor.nodesPacked, made into anchors): ${quantiles(result.readPacked)}`);
  console.log(`press hit test, nodes kept from the last frame, on an anchor of the last ring: ${quantiles(result.warmHit)}`);
  console.log(`press hit test, nodes kept from the last frame, on nothing: ${quantiles(result.warmMiss)}`);
  console.log(`press hit test right after an edit (nodes read afresh): ${quantiles(result.coldHit)}`);
  console.log(`hits found minus misses found: ${result.hits} of 20`);
  console.log(`node-tool press on empty canvas, with its frame: ${quantiles(result.miss)}`);
  console.log(`node-tool press on an anchor, with its frame: ${quantiles(result.hit)}`);
  console.log(`node-move pointer move to its drawn frame (pixels read back): ${quantiles(result.moves)}`);
  console.log(`  floor, kept picture plus the moving segments on a bare canvas: ${quantiles(result.floor)}`);
  console.log(`  ratio of medians ${(median(result.moves) / median(result.floor)).toFixed(1)}x`);
  console.log(`node-move release, the normal repaint: ${result.release.toFixed(2)} ms`);
  if (process.env.KV_BENCH_PROFILE) {
    // Where a node move's time goes: a second drag of 30 moves under the sampling profiler.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await page.evaluate((pathId) => {
      const w = window as unknown as { __kv: Kv; __bench: Bench };
      const { fire } = w.__bench;
      const ring = (w.__kv.editor.nodes(pathId) as { anchors: { point: number[] }[] }[])[20].anchors;
      const q = ring[250].point;
      const c = document.querySelector<HTMLCanvasElement>('.pm-canvas')!.getContext('2d')!;
      // Every engine method called during the moves, with its count and time.
      const editor = w.__kv.editor as Record<string, unknown>;
      const calls = new Map<string, { n: number; ms: number }>();
      const names = Object.keys(editor).filter((k) => typeof Object.getOwnPropertyDescriptor(editor, k)?.value === 'function');
      const originals = new Map(names.map((k) => [k, editor[k]]));
      fire('pointerdown', q[0], q[1]);
      for (const name of names) {
        const f = editor[name] as (...a: unknown[]) => unknown;
        editor[name] = (...a: unknown[]) => {
          const t = performance.now();
          try { return f.apply(editor, a); } finally {
            const c = calls.get(name) ?? { n: 0, ms: 0 };
            c.n += 1;
            c.ms += performance.now() - t;
            calls.set(name, c);
          }
        };
      }
      fire('pointermove', q[0] + 4, q[1]);
      (w as unknown as { __moves: () => void }).__moves = () => {
        for (let i = 1; i <= 30; i++) {
          fire('pointermove', q[0] + 4 + i, q[1] + i / 2);
          c.getImageData(0, 0, 1, 1);
        }
      };
      (w as unknown as { __done: () => string[] }).__done = () => {
        for (const [name, f] of originals) editor[name] = f;
        fire('pointerup', q[0] + 34, q[1] + 15);
        return [...calls].sort((a, b) => b[1].ms - a[1].ms)
          .map(([name, c]) => `${name}: ${c.n} calls, ${(c.ms / 30).toFixed(2)} ms a move`);
      };
    }, id);
    // Only the moves are profiled: the press and the release read the whole path.
    await cdp.send('Profiler.start');
    await page.evaluate(() => (window as unknown as { __moves: () => void }).__moves());
    const { profile } = await cdp.send('Profiler.stop');
    const engineCalls = await page.evaluate(() => (window as unknown as { __done: () => string[] }).__done());
    console.log('engine calls during 30 node moves:');
    for (const line of engineCalls) console.log(`  ${line}`);
    console.log('node move, top entries by own time:');
    for (const line of topEntries(profile, 14)) console.log(`  ${line}`);
  }
  await page.close();
});

it('array preview of 1,000 copies', async () => {
  const page = await openProject(project(1152, 1152, [[{ id: 1, x: 10, y: 10, w: 8, h: 8 }]]));
  await page.evaluate(INSTALL);
  await page.evaluate(() => {
    const w = window as unknown as { __kv: Kv };
    w.__kv.store.setSelection([1]);
    w.__kv.store.setArrayOpen(true, 'xy');
  });
  const panel = page.getByRole('dialog', { name: 'Array' });
  await panel.waitFor();
  const labels = await panel.locator('input[type="number"]').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
  console.log(`array fields: ${labels.join(', ')}`);
  const times = await page.evaluate(async () => {
    const w = window as unknown as { __kv: Kv; __bench: Bench };
    const dialog = document.querySelector('[role="dialog"][aria-label="Array"]')!;
    const input = (name: string) => dialog.querySelector<HTMLInputElement>(`input[aria-label^="${name}"]`)!;
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    const type = (el: HTMLInputElement, v: string) => {
      setter.call(el, v);
      el.dispatchEvent(new Event('input', { bubbles: true }));
    };
    const status = () => dialog.textContent ?? '';
    const out: number[] = [];
    type(input('Cols'), '25');
    type(input('Rows'), '40');
    await new Promise((r) => setTimeout(r, 600));
    const gap = input('H gap') ?? input('Gap');
    for (let i = 0; i < 12; i++) {
      const t0 = performance.now();
      type(gap, String(1 + (i % 2)));
      // The panel waits 140 ms before it rebuilds; what is left over is the rebuild and its frame.
      await new Promise((r) => setTimeout(r, 120));
      const total = await w.__bench.frameAfter(w.__kv.frames, t0);
      out.push(total - 140);
    }
    return { out, text: status() };
  });
  console.log(`array panel: ${times.text.slice(0, 120)}`);
  console.log(`array preview rebuilt after its 140 ms delay, to its frame: ${quantiles(times.out)}`);
  await panel.getByText('Cancel', { exact: true }).click();
  // The rebuild's parts, called as the panel calls them.
  const parts = await page.evaluate(() => {
    const w = window as unknown as { __kv: Kv & { redraw(): void } };
    const e = w.__kv.editor;
    const grid: number[] = [], remove: number[] = [], frame: number[] = [];
    for (let i = 0; i < 6; i++) {
      let t = performance.now();
      const copies = Array.from(e.arrayGrid([1], 40, 25, 9.6 + (i % 2), 9.6) as ArrayLike<number>);
      grid.push(performance.now() - t);
      t = performance.now();
      w.__kv.redraw();
      frame.push(performance.now() - t);
      t = performance.now();
      for (const id of copies) e.removeObject(id);
      remove.push(performance.now() - t);
    }
    return { grid, remove, frame };
  });
  console.log(`  arrayGrid of 999 copies: ${quantiles(parts.grid)}`);
  console.log(`  the frame that shows them (render items read afresh): ${quantiles(parts.frame)}`);
  console.log(`  removing the 999 copies one by one: ${quantiles(parts.remove)}`);
  await page.close();
});

it('marker stroke of 2,000 points', async () => {
  const page = await openProject(project(1152, 1152, []));
  await page.evaluate(INSTALL);
  const times = await page.evaluate(async () => {
    const w = window as unknown as { __kv: Kv; __bench: Bench };
    const { fire } = w.__bench;
    w.__kv.store.setTool('marker');
    const v = w.__kv.view;
    // Points 2.5 screen px apart along a wavy line, so each is kept.
    const step = 2.5 / v.scale;
    const out: number[] = [], engine: number[] = [];
    let points = 0;
    for (let run = 0; run < 8; run++) {
      const y0 = 100 + run * 100;
      fire('pointerdown', 50, y0);
      // The moves come in bursts with the page let idle between them, as a hand gives them; the
      // work they leave behind is done before the release is timed.
      for (let i = 1; i < 2000; i++) {
        fire('pointermove', 50 + (i % 400) * step, y0 + 20 * Math.sin(i / 30) + Math.floor(i / 400) * 8);
        if (i % 20 === 0) await new Promise((r) => setTimeout(r, 0));
      }
      await new Promise((r) => setTimeout(r, 300));
      const frames = w.__kv.frames;
      const t0 = performance.now();
      fire('pointerup', 50, y0);
      out.push(await w.__bench.frameAfter(frames, t0));
      // The engine's share: the same points 40 px lower, straight to markerStroke.
      const flat: number[] = [];
      for (let i = 0; i < 2000; i++) flat.push(50 + (i % 400) * step, y0 + 40 + 20 * Math.sin(i / 30) + Math.floor(i / 400) * 8);
      const t1 = performance.now();
      const again = w.__kv.editor.markerStroke(flat, w.__kv.state.markerDiameter, '#000000', w.__kv.state.markerSmoothing);
      engine.push(performance.now() - t1);
      if (typeof again === 'number' && again) w.__kv.editor.removeObject(again);
      const sel = w.__kv.state.selectedIds as number[];
      if (run === 0) points = sel.length;
    }
    return { out, points, engine };
  });
  console.log(`marker objects selected after the first stroke: ${times.points}`);
  console.log(`marker stroke of 2,000 points, release to frame: ${quantiles(times.out)}`);
  console.log(`  of which markerStroke in the engine: ${quantiles(times.engine)}`);
  await page.close();
});
