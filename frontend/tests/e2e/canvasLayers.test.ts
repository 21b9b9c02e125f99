// Drag frames drawn from kept pictures, as a user drags with the mouse:
// the objects follow the pointer (once, not twice), and a drag frame has
// the pixels a full repaint of the same moment has. And the idle page does
// nothing at all.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { distDir, kv, openWithProject, pageSuite, settled, shownAgainstFull } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };

// Overlapping squares, one layer each, so the moving one has still ones under and over it.
const stack = project(1152, 1152, [
  [{ id: 1, x: 100, y: 100, w: 300, h: 300 }],
  [{ id: 2, x: 250, y: 150, w: 200, h: 200, stroke: true }],
  [{ id: 3, x: 300, y: 300, w: 160, h: 160, stroke: true }],
  [{ id: 4, x: 380, y: 200, w: 200, h: 120 }],
  [{ id: 5, x: 150, y: 380, w: 350, h: 80, stroke: true }],
]);

/**
 * A drawing like a real one: a few hundred overlapping shapes of every
 * primitive kind, turned and scaled, filled with opaque and translucent
 * colours, stroked at widths from a hairline to several pixels (some
 * dashed), some of them translucent as a whole, all with anti-aliased
 * edges at fractional device positions. One layer each, in paint order of
 * their ids; the ids of the objects a test moves are `SCENE_MOVED`.
 */
function realScene(count: number): string {
  let seed = 7;
  const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const colour = (alpha = 255) => ({ r: Math.floor(rnd() * 256), g: Math.floor(rnd() * 256), b: Math.floor(rnd() * 256), a: alpha });
  const kinds = [
    () => ({ kind: 'rect', width: 20 + rnd() * 120, height: 15 + rnd() * 90 }),
    () => ({ kind: 'rounded_rect', width: 30 + rnd() * 100, height: 20 + rnd() * 80, radius: 3 + rnd() * 12 }),
    () => ({ kind: 'ellipse', rx: 10 + rnd() * 60, ry: 8 + rnd() * 50 }),
    () => ({ kind: 'polygon', sides: 3 + Math.floor(rnd() * 6), radius: 12 + rnd() * 50 }),
    () => ({ kind: 'star', points: 5 + Math.floor(rnd() * 4), outer: 15 + rnd() * 50, inner: 6 + rnd() * 12 }),
  ];
  const layers = [];
  for (let i = 0; i < count; i++) {
    const id = i + 1;
    const angle = rnd() * Math.PI * 2, k = 0.6 + rnd() * 0.8;
    const c = Math.cos(angle) * k, s = Math.sin(angle) * k;
    const fill = rnd() < 0.85 ? { color: colour(rnd() < 0.3 ? 90 + Math.floor(rnd() * 140) : 255) } : null;
    const stroke = !fill || rnd() < 0.6
      ? { color: colour(), width: [0.4, 1, 1.7, 3, 5.5][Math.floor(rnd() * 5)], ...(rnd() < 0.15 ? { dash: [6, 3] } : {}) }
      : null;
    layers.push({
      id: count + 1 + i, name: `Layer ${id}`, is_group: false,
      objects: [{
        id, name: `Shape ${id}`, transform: [c, s, -s, c, 60 + rnd() * 760, 60 + rnd() * 700],
        geometry: { type: 'primitive', ...kinds[i % kinds.length]() },
        style: { fill, stroke }, ...(rnd() < 0.2 ? { opacity: 0.4 + rnd() * 0.5 } : {}),
      }],
    });
  }
  return JSON.stringify({
    korvantile: 2, active: 0,
    sheets: [{ name: 'Artboard 1', doc: { width: 1152, height: 1152, background: { r: 255, g: 255, b: 255, a: 255 },
      layers, next_id: 2 * count + 1 } }],
  });
}

const SCENE_COUNT = 400;
const scene = realScene(SCENE_COUNT);
/** Objects from the middle of the stack, spread over the drawing: still ones lie under and over them. */
const SCENE_MOVED = Array.from({ length: 24 }, (_, k) => 150 + k * 5);

type View = { scale: number; tx: number; ty: number };

async function at(page: Page, x: number, y: number): Promise<[number, number]> {
  const v = await kv<View>(page, 'kv.view');
  const box = (await page.locator('.pm-canvas-container').boundingBox())!;
  return [box.x + x * v.scale + v.tx, box.y + y * v.scale + v.ty];
}

const settle = (page: Page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

/** The colour on screen at a document point. */
async function colourAt(page: Page, x: number, y: number): Promise<number[]> {
  const v = await kv<View>(page, 'kv.view');
  return page.evaluate(([sx, sy]) => {
    const c = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
    const r = window.devicePixelRatio || 1;
    return Array.from(c.getContext('2d')!.getImageData(Math.round(sx * r), Math.round(sy * r), 1, 1).data);
  }, [x * v.scale + v.tx, y * v.scale + v.ty]);
}

const RED = [220, 38, 38, 255];

describe('drag frames', () => {
  it('moves, scales and rotates with the pointer, with the pixels of a full repaint', async () => {
    const page = await openWithProject(suite, stack, { viewport: VIEWPORT });
    const shots = path.join(distDir(), '..', 'test-screens');
    fs.mkdirSync(shots, { recursive: true });
    const handle = async (pick: (b: number[]) => [number, number]) => pick(await kv<number[]>(page,
      'Array.from(kv.editor.objectBounds(3))'));
    const cases: { kind: string; press: () => Promise<[number, number]>; by: [number, number]; check: boolean }[] = [
      // Square 3 (300..460), pressed where nothing lies over it: moved 100 px right it is red at
      // (520, 340), where nothing else is, and would be red at 620 drawn twice.
      { kind: 'move', press: async () => [340, 340], by: [100, 0], check: true },
      // The selection's bottom-right handle, then its top-right rotation handle.
      { kind: 'scale', press: () => handle((b) => [b[2], b[3]]), by: [60, 40], check: false },
      { kind: 'rotate', press: () => handle((b) => [b[2], b[1]]), by: [40, 100], check: false },
    ];
    for (const c of cases) {
      await kv(page, 'kv.store.setSelection([3])');
      await settle(page);
      const before = await kv<string>(page, 'kv.editor.toJson()');
      const from = await c.press();
      await page.mouse.move(...(await at(page, ...from)));
      await page.mouse.down();
      await page.mouse.move(...(await at(page, from[0] + c.by[0], from[1] + c.by[1])), { steps: 8 });
      const { worst } = await shownAgainstFull(page);
      expect({ kind: c.kind, worst: worst <= 1 }).toEqual({ kind: c.kind, worst: true });
      // Nothing reaches the document before the release.
      expect(await kv<string>(page, 'kv.editor.toJson()')).toBe(before);
      if (c.check) {
        expect(await colourAt(page, 520, 340)).toEqual(RED);
        expect(await colourAt(page, 620, 340)).not.toEqual(RED);
      }
      await page.screenshot({ path: path.join(shots, `drag-${c.kind}.png`) });
      await page.mouse.up();
      expect(await kv<string>(page, 'kv.editor.toJson()')).not.toBe(before);
      await settle(page);
      // The document now holds what the drag showed.
      if (c.check) {
        expect(await colourAt(page, 520, 340)).toEqual(RED);
        expect(await kv<number>(page, 'kv.editor.objectBounds(3)[0]')).toBeCloseTo(400, 0);
      }
      const { worst: after } = await shownAgainstFull(page);
      expect(after).toBe(0);
    }
    await page.close();
  });

  it('drags a node along the pointer with the pixels of a full repaint, then reads the item once', async () => {
    const page = await openWithProject(suite, stack, { viewport: VIEWPORT });
    await kv(page, '(kv.store.setSelection([4]), kv.editor.convertToPath(4), kv.store.bump(), kv.store.setSelection([4]))');
    await kv(page, 'kv.store.setTool("node")');
    await kv(page, 'kv.setNodeRest(60000)');
    // The square's bottom-right corner (580, 320) pulled out to (640, 380).
    await page.mouse.move(...(await at(page, 580, 320)));
    await page.mouse.down();
    await settle(page);
    expect(await kv(page, 'kv.state.nodeSel')).not.toBeNull();
    const reads = await page.evaluate(() => {
      const w = window as unknown as { __kv: { editor: Record<string, (...a: unknown[]) => unknown> }; __reads: number };
      w.__reads = 0;
      const ed = w.__kv.editor;
      const original = ed.renderItemsDelta;
      ed.renderItemsDelta = (...a: unknown[]) => { w.__reads += 1; return original(...a); };
      return 0;
    });
    expect(reads).toBe(0);
    await page.mouse.move(...(await at(page, 640, 380)), { steps: 10 });
    const { worst } = await shownAgainstFull(page);
    expect(worst).toBeLessThanOrEqual(1);
    expect(await colourAt(page, 620, 350)).toEqual(RED);
    expect(await page.evaluate(() => (window as unknown as { __reads: number }).__reads)).toBe(0);
    // A rest reads the dragged object's item again, the drag still on.
    await kv(page, 'kv.setNodeRest(100)');
    await page.mouse.move(...(await at(page, 641, 381)));
    await page.waitForFunction(() => (window as unknown as { __reads: number }).__reads > 0);
    await page.mouse.up();
    await settle(page);
    expect(await page.evaluate(() => (window as unknown as { __reads: number }).__reads)).toBeGreaterThan(0);
    expect(await colourAt(page, 620, 350)).toEqual(RED);
    await page.close();
  });
});

/** A document point inside one of the objects `ids` where it is the topmost object (a press there picks it). */
async function pickPoint(page: Page, ids: number[]): Promise<[number, number]> {
  const world = await page.evaluate((list) => {
    const kv = (window as unknown as { __kv: { editor: Record<string, (...a: unknown[]) => unknown>; view: View } }).__kv;
    for (const id of list) {
      const b = Array.from(kv.editor.objectBounds(id) as ArrayLike<number>);
      for (const [u, v] of [[0.5, 0.5], [0.4, 0.5], [0.6, 0.5], [0.5, 0.4], [0.5, 0.6], [0.3, 0.3], [0.7, 0.7]]) {
        const x = b[0] + (b[2] - b[0]) * u, y = b[1] + (b[3] - b[1]) * v;
        // Inside the object, and the object a press there picks (within the press's tolerance).
        const inside = kv.editor.hitTest(x, y, 0) as number, picked = kv.editor.hitTest(x, y, 7 / kv.view.scale) as number;
        if (list.includes(inside) && picked === inside) return [x, y];
      }
    }
    return null;
  }, ids);
  if (!world) throw new Error('no point picks one of the objects');
  return world as [number, number];
}

/**
 * Counts, from now on, the paths painted on every canvas of the page (the
 * kept pictures included): each fill or stroke of a Path2D is one.
 */
async function countPaths(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { __paths: number; __counting?: boolean };
    w.__paths = 0;
    if (w.__counting) return;
    w.__counting = true;
    const proto = CanvasRenderingContext2D.prototype as unknown as Record<string, (...a: unknown[]) => unknown>;
    for (const op of ['fill', 'stroke']) {
      const original = proto[op];
      proto[op] = function (this: CanvasRenderingContext2D, ...args: unknown[]) {
        if (args[0] instanceof Path2D) w.__paths += 1;
        return original.apply(this, args);
      };
    }
  });
}
/** Counts, from now on, how often the page asks where the drawing surface lies (each ask may force a layout). */
async function measuresOfSurface(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { __measures: number; __measuring?: boolean };
    w.__measures = 0;
    if (w.__measuring) return;
    w.__measuring = true;
    const original = Element.prototype.getBoundingClientRect;
    Element.prototype.getBoundingClientRect = function (this: Element) {
      if (this.classList.contains('pm-canvas')) w.__measures += 1;
      return original.call(this);
    };
  });
}
const pathsPainted = (page: Page) => page.evaluate(() => (window as unknown as { __paths: number }).__paths);

describe('a drawing like a real one', () => {
  it('drags its objects through the still ones with the pixels of a full repaint, and rests on them', async () => {
    const page = await openWithProject(suite, scene, { viewport: VIEWPORT });
    const shots = path.join(distDir(), '..', 'test-screens');
    fs.mkdirSync(shots, { recursive: true });
    // The selection's rotation handle (its box's top-right corner).
    const rotationHandle = async (ids: number[]) => {
      const b = await kv<number[]>(page, `Array.from(kv.editor.selectionBounds(${JSON.stringify(ids)}))`);
      return [b[2], b[1]] as [number, number];
    };
    const cases: { kind: string; ids: number[]; by: [number, number]; press?: (ids: number[]) => Promise<[number, number]> }[] = [
      { kind: 'move', ids: SCENE_MOVED, by: [37.3, 21.7] },
      { kind: 'move-one', ids: [SCENE_MOVED[3]], by: [-41.1, 13.9] },
      { kind: 'rotate', ids: SCENE_MOVED.slice(0, 6), by: [-30, 55], press: rotationHandle },
    ];
    for (const c of cases) {
      await kv(page, `kv.store.setSelection(${JSON.stringify(c.ids)})`);
      await settle(page);
      const before = await kv<string>(page, 'kv.editor.toJson()');
      const was = await kv<number[]>(page, `Array.from(kv.editor.objectBounds(${c.ids[0]}))`);
      const from = await (c.press ?? ((ids) => pickPoint(page, ids)))(c.ids);
      const [pressAt, toAt] = [await at(page, ...from), await at(page, from[0] + c.by[0], from[1] + c.by[1])];
      await page.mouse.move(...pressAt);
      await measuresOfSurface(page);
      await page.mouse.down();
      await page.mouse.move(...toAt, { steps: 8 });
      // The surface's place in the page was read at the press, not at every move.
      expect(await page.evaluate(() => (window as unknown as { __measures: number }).__measures)).toBeLessThanOrEqual(1);
      const during = await shownAgainstFull(page);
      await page.screenshot({ path: path.join(shots, `scene-drag-${c.kind}.png`) });
      await page.mouse.up();
      // The drag reached the document: it is not a picture left over.
      expect(await kv<string>(page, 'kv.editor.toJson()')).not.toBe(before);
      if (!c.press) {
        // A move takes every selected object along the pointer, on both axes.
        const after = await kv<number[]>(page, `Array.from(kv.editor.objectBounds(${c.ids[0]}))`);
        expect([after[0] - was[0], after[1] - was[1]].map((d) => Math.round(d))).toEqual(c.by.map((d) => Math.round(d)));
      }
      const rest = await shownAgainstFull(page);
      expect({ kind: c.kind, during, rest }).toEqual({ kind: c.kind, during: { worst: 0, apart: 0 }, rest: { worst: 0, apart: 0 } });
    }
    await page.close();
  });

  it('paints at each move of the topmost object only that object, over a picture of the rest', async () => {
    const page = await openWithProject(suite, scene, { viewport: VIEWPORT });
    const top = SCENE_COUNT;
    await kv(page, `kv.store.setSelection([${top}])`);
    await settle(page);
    const from = await pickPoint(page, [top]);
    await page.mouse.move(...(await at(page, ...from)));
    await page.mouse.down();
    // The first moves make the picture of what lies under it, once for the gesture.
    await page.mouse.move(...(await at(page, from[0] + 5, from[1] + 3)), { steps: 2 });
    await settle(page);
    await countPaths(page);
    const steps = 6;
    await page.mouse.move(...(await at(page, from[0] + 35, from[1] + 23)), { steps });
    await settle(page);
    // Each frame paints the one object in the few tiles it covers: a fill and a stroke at most, in each.
    expect(await pathsPainted(page)).toBeLessThanOrEqual(steps * 2 * 9);
    expect(await shownAgainstFull(page)).toEqual({ worst: 0, apart: 0 });
    await page.mouse.up();
    await page.close();
  });

  it('repaints only the selection overlay when a click changes the selection', async () => {
    const page = await openWithProject(suite, scene, { viewport: VIEWPORT });
    await kv(page, `kv.store.setSelection([${SCENE_MOVED[0]}])`);
    await settle(page);
    const point = await pickPoint(page, SCENE_MOVED.slice(1));
    const hit = await kv<number>(page, `kv.editor.hitTest(${point[0]}, ${point[1]}, 7 / kv.view.scale)`);
    await countPaths(page);
    await page.mouse.click(...(await at(page, ...point)));
    await page.waitForFunction((id) => (window as unknown as { __kv: { state: { selectedIds: number[] } } }).__kv
      .state.selectedIds.includes(id), hit);
    await settle(page);
    // Not one item was painted again: the kept scene with the new selection's box over it.
    expect(await pathsPainted(page)).toBe(0);
    expect(await shownAgainstFull(page)).toEqual({ worst: 0, apart: 0 });
    await page.close();
  });

  it('repaints only the tiles of an object whose fill a committed edit changed', async () => {
    const page = await openWithProject(suite, scene, { viewport: VIEWPORT });
    await settle(page);
    // A whole repaint paints every item at least once.
    await countPaths(page);
    await kv(page, 'kv.redraw()');
    const whole = await pathsPainted(page);
    expect(whole).toBeGreaterThanOrEqual(SCENE_COUNT);
    const point = await pickPoint(page, SCENE_MOVED);
    const id = await kv<number>(page, `kv.editor.hitTest(${point[0]}, ${point[1]}, 7 / kv.view.scale)`);
    await page.evaluate(() => {
      const c = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
      (window as unknown as { __before: Uint8ClampedArray }).__before = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
    });
    await countPaths(page);
    await kv(page, `(kv.editor.setFill(${id}, '#00ff00'), kv.store.bump())`);
    await page.waitForFunction(() => (window as unknown as { __paths: number }).__paths > 0);
    await settle(page);
    const mended = await pathsPainted(page);
    expect(mended).toBeLessThan(whole / 3);
    // The object shows its new fill: the frame is not the one before.
    expect(await page.evaluate(() => {
      const c = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
      const now = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
      const was = (window as unknown as { __before: Uint8ClampedArray }).__before;
      let changed = 0;
      for (let i = 0; i < now.length; i += 4) if (now[i] !== was[i] || now[i + 1] !== was[i + 1] || now[i + 2] !== was[i + 2]) changed++;
      return changed;
    })).toBeGreaterThan(100);
    expect(await shownAgainstFull(page)).toEqual({ worst: 0, apart: 0 });
    await page.close();
  });
});

describe('idle', () => {
  it('schedules no frames and runs no endless animation while nothing happens', async () => {
    const page = await openWithProject(suite, stack, { viewport: VIEWPORT, fullMotion: true });
    await page.evaluate(() => {
      const w = window as unknown as { __frames: number };
      w.__frames = 0;
      const ask = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => ask((t) => { w.__frames += 1; cb(t); });
    });
    // Whatever the opening animates runs out first (the mascot's greeting and blinks, several seconds).
    await page.evaluate(() => Promise.all(document.getAnimations()
      .filter((a) => a.effect?.getComputedTiming().iterations !== Infinity).map((a) => a.finished.catch(() => null))));
    const start = await page.evaluate(() => (window as unknown as { __frames: number }).__frames);
    await page.waitForTimeout(2000);
    expect(await page.evaluate(() => (window as unknown as { __frames: number }).__frames)).toBe(start);
    const endless = await page.evaluate(() => document.getAnimations()
      .filter((a) => a.playState === 'running' && a.effect?.getComputedTiming().iterations === Infinity)
      .map((a) => (a as CSSAnimation).animationName ?? 'script'));
    expect(endless).toEqual([]);
    await page.close();
  });
});

/**
 * A drawing too large to paint in one frame: `count` translucent strokes in
 * one layer, each either across the whole artboard (so that it is painted
 * whole, every item once) or a small square piled with thousands of others
 * in a few tiles (painted tile by tile, a few items of a tile at a time).
 */
function heavyDrawing(count: number, kind: 'across' | 'piled'): string {
  const colours = [{ r: 220, g: 38, b: 38, a: 140 }, { r: 37, g: 99, b: 235, a: 140 }, { r: 22, g: 163, b: 74, a: 200 }];
  const line = (i: number) => {
    const y0 = (i * 37) % 1000, y1 = (i * 53) % 1000;
    return [[0, y0], [1000, y1]];
  };
  const square = (i: number) => {
    const x = 40 + (i * 7) % 90, y = 40 + (i * 11) % 90;
    return [[x, y], [x + 12, y], [x + 12, y + 12], [x, y + 12]];
  };
  const objects = Array.from({ length: count }, (_, i) => ({
    id: i + 1, name: `Stroke ${i + 1}`, transform: [1, 0, 0, 1, 0, 0],
    geometry: { type: 'path', subpaths: [{ closed: kind === 'piled', anchors: (kind === 'across' ? line(i) : square(i))
      .map(([x, y]) => ({ point: { x, y }, handle_in: null, handle_out: null })) }] },
    style: { fill: null, stroke: { color: colours[i % 3], width: kind === 'across' ? 18 : 3 } },
  }));
  return JSON.stringify({ korvantile: 2, active: 0, sheets: [{ name: 'Artboard 1', doc: {
    width: 1000, height: 1000, background: { r: 255, g: 255, b: 255, a: 255 }, next_id: count + 2,
    layers: [{ id: count + 1, name: 'Strokes', objects }] } }] });
}

describe('a picture too large for one frame', () => {
  it.each([
    ['strokes across the whole drawing, painted whole', 30_000, 'across'],
    ['squares piled in a few tiles, painted tile by tile', 60_000, 'piled'],
  ] as const)('is painted in parts while the page answers, and begins again after an edit: %s', async (_, count, kind) => {
    const page = await openWithProject(suite, heavyDrawing(count, kind), { viewport: VIEWPORT });
    await page.waitForFunction((n) => (window as unknown as { __kv: { editor: { objectCenters(): Float64Array } } })
      .__kv.editor.objectCenters().length === 5 * n, count);
    // The page's own turns, counted while a picture is left unfinished, and the frames that showed one.
    await page.evaluate(() => {
      const w = window as unknown as { __kv: { painting: boolean; frames: number }; __parts: { turns: number; frames: number } };
      const seen = { turns: 0, frames: 0 };
      w.__parts = seen;
      let frames = w.__kv.frames;
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        if (w.__kv.painting) {
          seen.turns++;
          if (w.__kv.frames !== frames) seen.frames++;
        }
        frames = w.__kv.frames;
        channel.port2.postMessage(null);
      };
      channel.port2.postMessage(null);
    });
    // A zoom paints the picture afresh once the view rests; an edit made in the page as soon as the picture is
    // seen unfinished begins it again with the edit, and the part left over is not laid on it.
    const editedWhilePainting = await page.evaluate(() => new Promise<boolean>((resolve) => {
      const k = (window as unknown as { __kv: { painting: boolean; view: object; setView(v: object): void;
        editor: { setFill(id: number, c: string): void; setStroke(id: number, c: string, w: number): void };
        store: { bump(): void } } }).__kv;
      k.setView({ ...k.view, scale: (k.view as { scale: number }).scale * 1.25 });
      const channel = new MessageChannel();
      const until = performance.now() + 20_000;
      channel.port1.onmessage = () => {
        if (k.painting) {
          k.editor.setFill(1, '#111111');
          k.editor.setStroke(2, '#f59e0b', 4);
          k.store.bump();
          resolve(true);
        } else if (performance.now() > until) resolve(false);
        else channel.port2.postMessage(null);
      };
      channel.port2.postMessage(null);
    }));
    expect(editedWhilePainting).toBe(true);
    await settled(page);
    const parts = await kv<{ turns: number; frames: number }>(page, 'window.__parts');
    expect(parts.turns).toBeGreaterThan(1);
    expect(parts.frames).toBeGreaterThan(0);
    expect(await shownAgainstFull(page)).toEqual({ worst: 0, apart: 0 });
    const shots = path.join(distDir(), '..', 'test-screens');
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, `parts-${kind}.png`) });
    await page.close();
  });
});
