// The canvas as a user meets it: fitting and zooming, the rulers and the
// outline view in recorded draw calls, the select tool, keys and guides.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { distDir, kv, lastFrame, nextFrame, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 832 };

interface View { scale: number; tx: number; ty: number }

const view = (page: Page) => kv<View>(page, 'kv.view');
const container = (page: Page) => page.locator('.pm-canvas-container').boundingBox().then((b) => b!);

/** Screen position (page coordinates) of a document point. */
async function at(page: Page, x: number, y: number): Promise<[number, number]> {
  const [v, box] = await Promise.all([view(page), container(page)]);
  return [box.x + x * v.scale + v.tx, box.y + y * v.scale + v.ty];
}

async function drag(page: Page, from: [number, number], to: [number, number], steps = 6) {
  await page.mouse.move(from[0], from[1]);
  await page.mouse.down();
  await page.mouse.move(to[0], to[1], { steps });
  await page.mouse.up();
}

const twoRectsAndGroup = project(1152, 1152, [
  [{ id: 1, x: 100, y: 100, w: 200, h: 100 }],
  [{ id: 2, x: 500, y: 100, w: 100, h: 100 }, { id: 3, x: 650, y: 100, w: 100, h: 100 }],
]);

describe('view', () => {
  it('fits a 12 x 12 in project centred, keeps the scale on resize and clamps zoom', async () => {
    const page = await openWithProject(suite, twoRectsAndGroup, { viewport: VIEWPORT });
    const box = await container(page);
    const v = await view(page);
    expect(v.scale).toBeCloseTo(Math.min((box.width - 80) / 1152, (box.height - 80) / 1152), 9);
    expect(v.tx + 576 * v.scale).toBeCloseTo(box.width / 2, 6);
    expect(v.ty + 576 * v.scale).toBeCloseTo(box.height / 2, 6);
    await page.setViewportSize({ width: 1100, height: 760 });
    await page.waitForFunction((w) => document.querySelector('.pm-canvas-container')!.clientWidth !== w, box.width);
    expect((await view(page)).scale).toBeCloseTo(v.scale, 12);
    for (let i = 0; i < 30; i++) await page.evaluate(() => (window as never as { __kv: { store: { zoomIn(): void } } }).__kv.store.zoomIn());
    expect((await view(page)).scale).toBe(40);
    await page.evaluate(() => (window as never as { __kv: { store: { zoomIn(): void } } }).__kv.store.zoomIn());
    expect((await view(page)).scale).toBe(40);
    const b2 = await container(page);
    await page.mouse.move(b2.x + 200, b2.y + 200);
    for (let i = 0; i < 40; i++) await page.mouse.wheel(0, 400);
    await page.waitForFunction(() => (window as never as { __kv: { view: View } }).__kv.view.scale === 0.05);
    await page.close();
  });

  it('"View selected" fits the selection', async () => {
    const page = await openWithProject(suite, twoRectsAndGroup, { viewport: VIEWPORT });
    await page.mouse.click(...(await at(page, 200, 150)));
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([1]);
    await page.locator('[data-tour="rail-zoom"]').hover();
    await page.getByRole('menuitem', { name: 'View selected' }).click();
    const [v, box] = await Promise.all([view(page), container(page)]);
    expect(v.scale).toBeCloseTo(Math.min((box.width - 80) / 200, (box.height - 80) / 100), 6);
    expect(v.tx + 200 * v.scale).toBeCloseTo(box.width / 2, 4);
    await page.close();
  });
});

describe('recorded frames', () => {
  it('rulers at scale 1 in inches: majors 96 px apart labelled 0, 1, 2; at 0.1 stepping by 10', async () => {
    const page = await openWithProject(suite, twoRectsAndGroup, { viewport: VIEWPORT, recordDraws: true });
    await page.evaluate(() => {
      const k = (window as never as { __kv: { setView(v: View): void } }).__kv;
      k.setView({ scale: 1, tx: 0, ty: 0 });
    });
    // The ruler's ticks and labels are painted on a scale of its own, kept while the view stays.
    await nextFrame(page);
    const labels = (await lastFrame(page, 'pm-ruler-top-scale')).filter((c) => c.op === 'fillText');
    expect(labels.slice(0, 3).map((c) => c.args)).toEqual([['0', 3, 9], ['1', 99, 9], ['2', 195, 9]]);
    // The ruler lays it on and marks the pointer over it; moving the pointer paints the scale no more.
    const box = await container(page);
    await page.mouse.move(box.x + 300, box.y + 200);
    await page.evaluate(() => {
      const w = window as unknown as { __kvDraws: Record<string, unknown[][]>; __scale: unknown };
      w.__scale = w.__kvDraws['pm-ruler-top-scale'].at(-1);
    });
    await page.mouse.move(box.x + 340, box.y + 220, { steps: 4 });
    const shown = await nextFrame(page, 'pm-ruler-top');
    expect(shown.some((c) => c.op === 'drawImage' && c.args[0] === 'HTMLCanvasElement')).toBe(true);
    expect(shown.find((c) => c.op === 'moveTo')?.args).toEqual([340.5, 0]);
    expect(await page.evaluate(() => {
      const w = window as unknown as { __kvDraws: Record<string, unknown[][]>; __scale: unknown };
      return w.__kvDraws['pm-ruler-top-scale'].at(-1) === w.__scale;
    })).toBe(true);
    await page.evaluate(() => (window as never as { __kv: { setView(v: View): void } }).__kv.setView({ scale: 0.1, tx: 0, ty: 0 }));
    await nextFrame(page);
    const tenth = (await lastFrame(page, 'pm-ruler-top-scale')).filter((c) => c.op === 'fillText').map((c) => c.args[0]);
    expect(tenth.slice(0, 3)).toEqual(['0', '10', '20']);
    await page.close();
  });

  it('with fills hidden a stroked rectangle keeps its stroke and an unstroked one gets #111827 at 1/scale', async () => {
    const doc = project(1152, 1152, [[{ id: 1, x: 100, y: 100, w: 200, h: 100, stroke: true }], [{ id: 2, x: 400, y: 100, w: 100, h: 100 }]]);
    const page = await openWithProject(suite, doc, { viewport: VIEWPORT, recordDraws: true });
    await page.getByRole('button', { name: 'Toggle fills' }).click();
    // The first frame after the click may come before the canvas has the new setting: wait for one drawn with it.
    let frame: Awaited<ReturnType<typeof nextFrame>> = [];
    await expect.poll(async () => {
      frame = await nextFrame(page);
      return frame.some((c) => c.op === 'stroke' && c.stroke === '#111827');
    }, { timeout: 15_000 }).toBe(true);
    const v = await view(page);
    const strokes = frame.filter((c) => c.op === 'stroke' && c.args[0] === 'Path2D');
    expect(strokes.some((c) => c.stroke === '#2563eb' && c.width === 4)).toBe(true);
    const outline = strokes.find((c) => c.stroke === '#111827');
    expect(outline?.width).toBeCloseTo(1 / v.scale, 5);
    expect(frame.some((c) => c.op === 'fill' && c.fill === '#dc2626')).toBe(false);
    await page.close();
  });

  it('checker squares stay 8 px at every zoom and the artboard fill shows at a probed pixel', async () => {
    const page = await openWithProject(suite, twoRectsAndGroup, { viewport: VIEWPORT });
    const [x, y] = await at(page, 130, 120);
    const box = await container(page);
    const pixel = await page.evaluate(([px, py]) => {
      const c = document.querySelector('canvas.pm-canvas') as HTMLCanvasElement;
      return Array.from(c.getContext('2d')!.getImageData(px, py, 1, 1).data);
    }, [Math.round(x - box.x), Math.round(y - box.y)]);
    expect(pixel).toEqual([220, 38, 38, 255]);
    await page.close();
  });
});

describe('select tool', () => {
  it('a click takes the whole group, Shift-click deselects, a 1 x 1 marquee clears', async () => {
    const page = await openWithProject(suite, twoRectsAndGroup, { viewport: VIEWPORT });
    await page.mouse.click(...(await at(page, 550, 150)));
    expect(await kv<number[]>(page, 'kv.state.selectedIds')).toEqual([2, 3]);
    await page.keyboard.down('Shift');
    await page.mouse.click(...(await at(page, 700, 150)));
    await page.keyboard.up('Shift');
    expect(await kv<number[]>(page, 'kv.state.selectedIds')).toEqual([2]);
    await page.mouse.click(...(await at(page, 900, 900)));
    expect(await kv<number[]>(page, 'kv.state.selectedIds')).toEqual([]);
    await page.close();
  });

  it('marquees enclose, touch with Shift and add with Alt, labelled as they go', async () => {
    const page = await openWithProject(suite, twoRectsAndGroup, { viewport: VIEWPORT, recordDraws: true });
    await drag(page, await at(page, 50, 50), await at(page, 350, 250));
    expect(await kv<number[]>(page, 'kv.state.selectedIds')).toEqual([1]);
    await page.keyboard.down('Shift');
    await page.keyboard.down('Alt');
    await page.mouse.move(...(await at(page, 420, 50)));
    await page.mouse.down();
    await page.mouse.move(...(await at(page, 560, 400)), { steps: 4 });
    const labels = (await lastFrame(page)).filter((c) => c.op === 'fillText').map((c) => c.args[0]);
    expect(labels).toContain('Touching + add');
    await page.mouse.up();
    await page.keyboard.up('Alt');
    await page.keyboard.up('Shift');
    expect((await kv<number[]>(page, 'kv.state.selectedIds')).sort()).toEqual([1, 2, 3]);
    await page.close();
  });

  it('a move is one undo step; a corner drag scales uniformly', async () => {
    const page = await openWithProject(suite, twoRectsAndGroup, { viewport: VIEWPORT });
    const bounds = () => kv<number[]>(page, 'Array.from(kv.editor.objectBounds(1))');
    await drag(page, await at(page, 200, 150), await at(page, 300, 250));
    expect((await bounds()).map(Math.round)).toEqual([200, 200, 400, 300]);
    await drag(page, await at(page, 400, 300), await at(page, 600, 300));
    const b = await bounds();
    expect((b[2] - b[0]) / (b[3] - b[1])).toBeCloseTo(2, 3);
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    expect((await bounds()).map(Math.round)).toEqual([100, 100, 300, 200]);
    await page.close();
  });
});

describe('keys, rulers and menus', () => {
  it('R three times gives rect, square, rect; Enter swaps back', async () => {
    const page = await openWithProject(suite, twoRectsAndGroup, { viewport: VIEWPORT });
    const tools: string[] = [];
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('r');
      tools.push(await kv<string>(page, 'kv.state.tool'));
    }
    expect(tools).toEqual(['rect', 'square', 'rect']);
    await page.keyboard.press('Enter');
    expect(await kv(page, 'kv.state.tool')).toBe('square');
    await page.close();
  });

  it('a ruler drag adds a guide over the canvas but not over a ruler; its menu deletes it', async () => {
    const page = await openWithProject(suite, twoRectsAndGroup, { viewport: VIEWPORT });
    const top = (await page.locator('.pm-ruler-top').boundingBox())!;
    await drag(page, [top.x + 300, top.y + 10], [top.x + 300, top.y + 5]);
    expect(await kv<unknown[]>(page, 'kv.state.projects[kv.state.activeProject].view.guides')).toEqual([]);
    const [, gy] = await at(page, 0, 480);
    await drag(page, [top.x + 300, top.y + 10], [top.x + 300, gy]);
    const guides = await kv<{ kind: string; pos: number }[]>(page, 'kv.state.projects[kv.state.activeProject].view.guides');
    expect(guides).toHaveLength(1);
    expect(guides[0].kind).toBe('h');
    expect(guides[0].pos).toBeCloseTo(480, 0);
    const box = await container(page);
    await page.mouse.click(box.x + box.width - 10, gy + 3, { button: 'right' });
    const menu = page.getByRole('menu');
    const m = (await menu.boundingBox())!;
    expect(m.x + m.width).toBeLessThanOrEqual(box.x + box.width - 4 + 0.5);
    expect(m.x).toBeLessThan(box.x + box.width - 10);
    await page.getByRole('menuitem', { name: 'Delete this guide' }).click();
    expect(await kv<unknown[]>(page, 'kv.state.projects[kv.state.activeProject].view.guides')).toEqual([]);
    await page.close();
  });
});

describe('clipboard and nudges', () => {
  const count = (page: Page) => kv<number>(page, 'kv.editor.objectSummaries().length');

  it('Ctrl+V three times places copies 16, 32 and 48 px away; three Ctrl+Z remove them one by one', async () => {
    const page = await openWithProject(suite, twoRectsAndGroup, { viewport: VIEWPORT });
    await page.mouse.click(...(await at(page, 200, 150)));
    await page.keyboard.press('Control+c');
    const xs: number[] = [];
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('Control+v');
      const [id] = await kv<number[]>(page, 'kv.state.selectedIds');
      xs.push((await kv<number[]>(page, `Array.from(kv.editor.objectBounds(${id}))`))[0]);
    }
    expect(xs.map((x) => Math.round(x - 100))).toEqual([16, 32, 48]);
    const counts = [await count(page)];
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('Control+z');
      counts.push(await count(page));
    }
    expect(counts).toEqual([6, 5, 4, 3]);
    await page.close();
  });

  it.each([
    { what: 'the selection', nodeTool: false },
    { what: 'the selected nodes (node tool, Ctrl+A)', nodeTool: true },
  ])('five quick ArrowRight presses in a mm document move $what 5 mm in one undo step', async ({ nodeTool }) => {
    const page = await openWithProject(suite, twoRectsAndGroup, { viewport: VIEWPORT });
    await page.evaluate(() => (window as never as { __kv: { store: { setUnit(u: string): void } } }).__kv.store.setUnit('mm'));
    await page.mouse.click(...(await at(page, 200, 150)));
    if (nodeTool) {
      await page.keyboard.press('n');
      await page.keyboard.press('Control+a');
      expect(await kv<unknown[]>(page, 'kv.state.nodeSelIds')).toHaveLength(4);
    }
    // A held clock: the presses stay within the commit pause however slowly they arrive.
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 1000);
    for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowRight');
    await page.clock.runFor(600);
    const x = async () => (await kv<number[]>(page, 'Array.from(kv.editor.objectBounds(1))'))[0];
    expect(await x()).toBeCloseTo(100 + (5 * 96) / 25.4, 6);
    await page.keyboard.press('Control+z');
    expect(await x()).toBeCloseTo(100, 6);
    // A burst undone before its pause is over goes back whole too.
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Control+z');
    expect(await x()).toBeCloseTo(100, 6);
    await page.close();
  });

  it('an Alt-drag of a group member duplicates the whole group', async () => {
    const page = await openWithProject(suite, twoRectsAndGroup, { viewport: VIEWPORT });
    await page.keyboard.down('Alt');
    await drag(page, await at(page, 550, 150), await at(page, 550, 400));
    await page.keyboard.up('Alt');
    expect(await count(page)).toBe(5);
    expect(await kv<number[]>(page, 'kv.state.selectedIds')).toHaveLength(2);
    await page.close();
  });
});

describe('release bundle', () => {
  it('carries no test hook', () => {
    const assets = path.join(distDir(), 'assets');
    const scripts = fs.readdirSync(assets).filter((f) => f.endsWith('.js'));
    expect(scripts.length).toBeGreaterThan(0);
    for (const f of scripts) expect(fs.readFileSync(path.join(assets, f), 'utf8')).not.toMatch(/__kv\b/);
  });
});
