// A node drag on a large traced path as a user makes it with the mouse: the
// frames during the drag paint only what the drag changed over kept
// pictures, and must still show what a full repaint of the same moment
// shows, with an item under the path and a translucent one over it; the
// release commits, and undo gives the path back, pixels and all.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { canvasPixels, distDir, kv, openWithProject, pageSuite, shownAgainstFull } from './harness';
import { project } from './fixtures/projects';
import { tracedRings } from './fixtures/traced';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };

interface View { scale: number; tx: number; ty: number }
type Nodes = { anchors: { point: number[]; handleIn?: number[] | null; handleOut?: number[] | null }[]; closed: boolean }[];

/** One path of `rings` closed cubic contours with `perRing` anchors each, as a trace of a scan gives. */
function tracedPath(rings: number, perRing: number): string {
  const d = tracedRings(rings, perRing, 80);
  return `<svg xmlns="http://www.w3.org/2000/svg" width="1152" height="1152">` +
    `<path fill="#222222" stroke="#2563eb" stroke-width="3" d="${d}"/></svg>`;
}

// A translucent stroked square over the part of the first ring the test drags (its point 340 lies
// near (106, 44)), so the region a move paints again holds an item over the path.
const over = '<svg xmlns="http://www.w3.org/2000/svg" width="1152" height="1152">' +
  '<rect x="96" y="30" width="36" height="36" fill="#16a34a" fill-opacity="0.5" stroke="#f59e0b" stroke-width="4"/></svg>';

// A red square under the same part of the ring.
const under = project(1152, 1152, [[{ id: 1, x: 84, y: 20, w: 40, h: 60 }]]);

const settle = (page: Page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

async function openScene(deviceScaleFactor: number): Promise<{ page: Page; id: number }> {
  const page = await openWithProject(suite, under, { viewport: VIEWPORT, deviceScaleFactor });
  const id = await page.evaluate(([big, top]) => {
    const w = window as unknown as { __kv: { editor: Record<string, (...a: unknown[]) => unknown>;
      store: Record<string, (...a: unknown[]) => unknown>; setNodeRest(ms: number): void } };
    const e = w.__kv.editor;
    e.importSvgFragment(big, { kind: 'traced', source: 'scan.png' });
    const ids = (e.objectSummaries() as { id: number }[]).map((o) => o.id);
    e.importSvgFragment(top, { kind: 'imported', format: 'svg' });
    w.__kv.store.bump();
    // The drag is held far longer than a rest of the pointer, so every frame of it is a drag frame.
    w.__kv.setNodeRest(600_000);
    const pathId = ids[ids.length - 1];
    w.__kv.store.setSelection([pathId]);
    w.__kv.store.setTool('node');
    return pathId;
  }, [tracedPath(36, 400), over]);
  return { page, id };
}

async function screenPoint(page: Page, p: number[]): Promise<[number, number]> {
  const [v, box] = await Promise.all([kv<View>(page, 'kv.view'),
    page.locator('.pm-canvas-container').boundingBox().then((b) => b!)]);
  return [box.x + p[0] * v.scale + v.tx, box.y + p[1] * v.scale + v.ty];
}

describe('node drag on a large path', () => {
  // Device pixel ratios a screen has: whole, and one where CSS pixels fall between device pixels.
  it.each([1, 1.5])('draws the frames of a full repaint during the drag and after it, and undo restores the path (ratio %s)',
    async (ratio) => {
      const { page, id } = await openScene(ratio);
      // As text: 14,400 anchors cross from the page as one string in a fraction of the
      // time they take as a tree of values.
      const nodes = async () => JSON.parse(await kv<string>(page, `JSON.stringify(kv.editor.nodes(${id}))`)) as Nodes;
      const before = await nodes();
      expect(before.reduce((n, s) => n + s.anchors.length, 0)).toBe(36 * 400);
      // An anchor of the first ring where it runs under the square over it and near the one under it,
      // chosen by a click first, so the picture kept for after the undo shows it chosen.
      // (Anchors lie closer than a pixel here: the press takes the first within reach.)
      // Zoomed in on it, as one edits nodes; the rest of the drawing lies outside the view.
      const p340 = before[0].anchors[340].point;
      await page.evaluate(([x, y]) => (window as unknown as { __kv: { setView(v: View): void } }).__kv
        .setView({ scale: 3, tx: 500 - 3 * x, ty: 380 - 3 * y }), p340);
      await settle(page);
      const from = await screenPoint(page, p340);
      await page.mouse.click(from[0], from[1]);
      await page.waitForFunction(() => (window as unknown as { __kv: { state: { nodeSelIds: unknown[] } } })
        .__kv.state.nodeSelIds.length === 1);
      const [{ si, ai }] = await kv<{ si: number; ai: number }[]>(page, 'kv.state.nodeSelIds');
      // The click's frame mends the kept marks where the choice changed them.
      const chosen = await shownAgainstFull(page);
      expect(chosen.worst, JSON.stringify(chosen)).toBeLessThanOrEqual(1);
      const start = before[si].anchors[ai].point;
      await settle(page);
      await canvasPixels(page, 'before', 'keep');
      await page.mouse.move(from[0], from[1]);
      await page.mouse.down();
      const frames = await kv<number>(page, 'kv.frames');
      // Out from the ring in small steps, each frame mending the last one's picture.
      await page.mouse.move(from[0] + 150, from[1] - 100, { steps: 12 });
      await page.waitForFunction((n) => (window as unknown as { __kv: { frames: number } }).__kv.frames > n, frames);
      const during = await shownAgainstFull(page);
      // A jump after the full repaint, farther than a stroke's reach, back across where the anchor
      // was: the move paints again where the segments were as well as where they are.
      await page.mouse.move(from[0] - 90, from[1] + 120, { steps: 1 });
      const later = await shownAgainstFull(page);
      const v = await kv<View>(page, 'kv.view');
      const moved = (await nodes())[si].anchors[ai].point;
      // The anchor goes where the pointer is (it was pressed on the ring's point 340).
      const pressed = before[0].anchors[340].point;
      expect(moved[0] - pressed[0]).toBeCloseTo(-90 / v.scale, 0);
      expect(moved[1] - pressed[1]).toBeCloseTo(120 / v.scale, 0);
      if (ratio === 1) await page.screenshot({ path: path.join(screensDir(), 'node-drag-large-path.png') });
      await page.mouse.up();
      const released = await shownAgainstFull(page);
      // Anti-aliased edges may round one level apart where a kept picture is laid on as one image.
      expect(during.worst, JSON.stringify(during)).toBeLessThanOrEqual(1);
      expect(later.worst, JSON.stringify(later)).toBeLessThanOrEqual(1);
      expect(released.worst, JSON.stringify(released)).toBeLessThanOrEqual(1);
      await page.keyboard.press('Control+z');
      await page.waitForFunction(([pid, s, a, x]) => {
        const e = (window as unknown as { __kv: { editor: { nodes(id: number): Nodes } } }).__kv.editor;
        return e.nodes(pid).at(s)?.anchors[a].point[0] === x;
      }, [id, si, ai, start[0]] as const);
      expect(await nodes()).toEqual(before);
      // Undo leaves nothing selected: chosen again as before the drag, the canvas is as it was then.
      await page.evaluate(([pid, ref]) => {
        const store = (window as unknown as { __kv: { store: { setSelection(ids: number[]): void;
          setNodeSel(r: unknown): void } } }).__kv.store;
        store.setSelection([pid as number]);
        store.setNodeSel(ref);
      }, [id, { si, ai }] as const);
      await settle(page);
      expect(await canvasPixels(page, 'before', 'compare')).toEqual({ worst: 0, apart: 0 });
      await page.close();
    });
});

function screensDir(): string {
  const dir = path.join(distDir(), '..', 'test-screens');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}
