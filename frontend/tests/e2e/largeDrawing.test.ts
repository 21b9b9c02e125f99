// A large drawing, one square per layer, as an import leaves it: select
// all, a move of all by arrow key and by the mouse, delete and undo reach
// the document and the canvas, on the real engine.
import type { Page } from 'playwright-core';
import { expect, it } from 'vitest';
import { openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const COLUMNS = 60, ROWS = 50, PITCH = 10, SIDE = 6;
const squares = project(COLUMNS * PITCH, ROWS * PITCH, Array.from({ length: COLUMNS * ROWS }, (_, i) => [{
  id: i + 1, x: (i % COLUMNS) * PITCH, y: Math.floor(i / COLUMNS) * PITCH, w: SIDE, h: SIDE }]));
const COUNT = COLUMNS * ROWS;
/** The arrow key's step: 1/16 in, in document px. */
const NUDGE = 6;

type Kv = {
  editor: { objectCenters(): Float64Array; objectTransform(id: number): Float64Array | undefined };
  state: { selectedIds: number[] };
  view: { scale: number; tx: number; ty: number };
  frames: number;
};

/** Waits until every square's offset from where the file put it is (dx, dy); none may be missing. */
function movedBy(page: Page, dx: number, dy: number, within = 1e-9) {
  return page.waitForFunction(([n, cols, pitch, x, y, eps]) => {
    const kv = (window as unknown as { __kv: Kv }).__kv;
    for (let i = 0; i < n; i++) {
      const t = kv.editor.objectTransform(i + 1);
      if (!t) return false;
      if (Math.abs(t[4] - ((i % cols) * pitch + x)) > eps || Math.abs(t[5] - (Math.floor(i / cols) * pitch + y)) > eps) return false;
    }
    return true;
  }, [COUNT, COLUMNS, PITCH, dx, dy, within] as const);
}

/** Waits for a frame whose pixel over document point (x, y) is the squares' red, or is not. */
function paintedAt(page: Page, x: number, y: number, red: boolean) {
  return page.waitForFunction(([px, py, want]) => {
    const kv = (window as unknown as { __kv: Kv }).__kv;
    const canvas = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
    const r = window.devicePixelRatio;
    const [cr, cg] = canvas.getContext('2d')!.getImageData(Math.round((px * kv.view.scale + kv.view.tx) * r),
      Math.round((py * kv.view.scale + kv.view.ty) * r), 1, 1).data;
    return (cr > 180 && cg < 90) === want;
  }, [x, y, red] as const, { polling: 'raf' });
}

it('selects all, moves all by arrow and by the mouse, deletes and undoes', async () => {
  const page = await openWithProject(suite, squares, { viewport: { width: 1300, height: 900 } });
  await page.waitForFunction((n) => (window as unknown as { __kv: Kv }).__kv.editor.objectCenters().length === 5 * n,
    COUNT);
  await page.locator('.pm-canvas').hover({ position: { x: 5, y: 5 } });

  await page.keyboard.press('Control+a');
  await page.waitForFunction((n) => (window as unknown as { __kv: Kv }).__kv.state.selectedIds.length === n, COUNT);
  await page.waitForFunction((text) => document.querySelector('.pm-inspector-name')?.textContent === text,
    `${COUNT} objects`);

  // A square's middle inside the grid (away from the selection's handles), then the gap it moves into.
  const probe = [10 * PITCH + SIDE / 2, 10 * PITCH + SIDE / 2] as const;
  await page.keyboard.press('ArrowRight');
  await movedBy(page, NUDGE, 0);
  await paintedAt(page, probe[0] + NUDGE, probe[1], true);

  // Undo takes back the burst of nudges as one step, and the selection with it.
  await page.keyboard.press('Control+z');
  await movedBy(page, 0, 0);
  await page.waitForFunction(() => (window as unknown as { __kv: Kv }).__kv.state.selectedIds.length === 0);

  // A drag of the whole selection from the middle square (away from the box's handles), 40 screen px right and 20 down.
  await page.keyboard.press('Control+a');
  await page.waitForFunction((n) => (window as unknown as { __kv: Kv }).__kv.state.selectedIds.length === n, COUNT);
  const v = await page.evaluate(() => (window as unknown as { __kv: Kv }).__kv.view);
  const box = (await page.locator('.pm-canvas').boundingBox())!;
  const middle = [(COLUMNS / 2) * PITCH + SIDE / 2, (ROWS / 2) * PITCH + SIDE / 2] as const;
  const start = [box.x + middle[0] * v.scale + v.tx, box.y + middle[1] * v.scale + v.ty] as const;
  await page.mouse.move(start[0], start[1]);
  await page.mouse.down();
  await page.mouse.move(start[0] + 20, start[1] + 10, { steps: 4 });
  await page.mouse.move(start[0] + 40, start[1] + 20, { steps: 4 });
  // While the button is down the document stays; the canvas shows the squares where the pointer took them
  // (the pointer's whole pixels put them within a pixel of that).
  const near = 40 / v.scale, down = 20 / v.scale;
  await paintedAt(page, probe[0] + near, probe[1] + down, true);
  await paintedAt(page, SIDE / 2, SIDE / 2, false);
  await movedBy(page, 0, 0);
  await page.mouse.up();
  await page.waitForFunction(() => (window as unknown as { __kv: Kv }).__kv.editor.objectTransform(1)![4] !== 0);
  const [dx, dy] = await page.evaluate(() => Array.from((window as unknown as { __kv: Kv }).__kv.editor.objectTransform(1)!).slice(4));
  expect(Math.abs(dx - near)).toBeLessThan(1.5 / v.scale);
  expect(Math.abs(dy - down)).toBeLessThan(1.5 / v.scale);
  await movedBy(page, dx, dy);
  await paintedAt(page, probe[0] + dx, probe[1] + dy, true);
  await paintedAt(page, SIDE / 2, SIDE / 2, false);

  await page.keyboard.press('Delete');
  await page.waitForFunction(() => (window as unknown as { __kv: Kv }).__kv.editor.objectCenters().length === 0);
  await page.keyboard.press('Control+z');
  await movedBy(page, dx, dy, 1e-6);
  await paintedAt(page, probe[0] + dx, probe[1] + dy, true);
  await page.close();
});
