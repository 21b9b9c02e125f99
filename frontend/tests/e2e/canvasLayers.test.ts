// Drag frames drawn from kept pictures, as a user drags with the mouse:
// the objects follow the pointer (once, not twice), and a drag frame has
// the pixels a full repaint of the same moment has. And the idle page does
// nothing at all.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { distDir, kv, openWithProject, pageSuite } from './harness';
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

type View = { scale: number; tx: number; ty: number };

async function at(page: Page, x: number, y: number): Promise<[number, number]> {
  const v = await kv<View>(page, 'kv.view');
  const box = (await page.locator('.pm-canvas-container').boundingBox())!;
  return [box.x + x * v.scale + v.tx, box.y + y * v.scale + v.ty];
}

const settle = (page: Page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

/**
 * The largest difference of one channel between the frame on screen and a
 * full repaint of the same moment (compared in the page: the frames are
 * megabytes).
 */
async function layeredAgainstFull(page: Page): Promise<{ worst: number; apart: number }> {
  await settle(page);
  return page.evaluate(() => {
    const c = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
    const read = () => c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
    const layered = read();
    (window as unknown as { __kv: { redraw(): void } }).__kv.redraw();
    const full = read();
    let worst = 0, apart = 0;
    for (let i = 0; i < full.length; i++) {
      const d = Math.abs(full[i] - layered[i]);
      if (d) apart += 1;
      if (d > worst) worst = d;
    }
    return { worst, apart };
  });
}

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
      const { worst } = await layeredAgainstFull(page);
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
      const { worst: after } = await layeredAgainstFull(page);
      expect(after).toBe(0);
    }
    await page.close();
  }, 180_000);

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
    const { worst } = await layeredAgainstFull(page);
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
  }, 180_000);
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
