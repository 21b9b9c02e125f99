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

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1400, height: 1000 };

const quantiles = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(2);
  return `p50 ${q(0.5)} ms, p95 ${q(0.95)} ms (${s.length} runs)`;
};

/** One path of `rings` closed cubic contours with `perRing` anchors each, as a trace of a scan gives. */
function tracedPath(rings: number, perRing: number): string {
  let d = '';
  const cols = Math.ceil(Math.sqrt(rings));
  for (let r = 0; r < rings; r++) {
    const cx = (r % cols) * 110 + 60, cy = Math.floor(r / cols) * 110 + 60;
    const at = (k: number, rad: number) => {
      const a = (2 * Math.PI * k) / perRing;
      const wobble = 45 + 4 * Math.sin(a * 37 + r);
      return [cx + rad * wobble * Math.cos(a), cy + rad * wobble * Math.sin(a)].map((v) => v.toFixed(2)).join(' ');
    };
    d += `M${at(0, 1)}`;
    for (let k = 1; k <= perRing; k++) d += `C${at(k - 0.66, 1.01)} ${at(k - 0.33, 0.99)} ${at(k % perRing, 1)}`;
    d += 'Z';
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" width="1152" height="1152"><path fill="#222" d="${d}"/></svg>`;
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

/** Opens a project and waits until its tab is the active one (the first project's engine is there before it). */
async function openProject(text: string) {
  const page = await openWithProject(suite, text, { viewport: VIEWPORT });
  await page.waitForFunction(() => {
    const s = (window as unknown as { __kv: { state: { projects: unknown[]; activeProject: number } } }).__kv.state;
    return s.projects.length === 2 && s.activeProject === 1;
  });
  return page;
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
    const read: number[] = [];
    for (let i = 0; i < 10; i++) {
      const t = performance.now();
      e.nodes(pathId);
      read.push(performance.now() - t);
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
    const moves: number[] = [];
    const p = sub[30].anchors[500].point;
    fire('pointerdown', p[0], p[1]);
    for (let i = 1; i <= 40; i++) {
      const t = performance.now();
      fire('pointermove', p[0] + 4 + i, p[1]);
      moves.push(performance.now() - t);
    }
    fire('pointerup', p[0] + 44, p[1]);
    return { anchors, read, miss, hit, moves, warmHit, warmMiss, coldHit, hits };
  }, id);
  console.log(`anchors: ${result.anchors}`);
  console.log(`reading the nodes (editor.nodes): ${quantiles(result.read)}`);
  console.log(`press hit test, nodes kept from the last frame, on an anchor of the last ring: ${quantiles(result.warmHit)}`);
  console.log(`press hit test, nodes kept from the last frame, on nothing: ${quantiles(result.warmMiss)}`);
  console.log(`press hit test right after an edit (nodes read afresh): ${quantiles(result.coldHit)}`);
  console.log(`hits found minus misses found: ${result.hits} of 20`);
  console.log(`node-tool press on empty canvas, with its frame: ${quantiles(result.miss)}`);
  console.log(`node-tool press on an anchor, with its frame: ${quantiles(result.hit)}`);
  console.log(`node-move pointer move, with its frame: ${quantiles(result.moves)}`);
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
