// The drawing tools, the node tool and the pen as a user meets them: real
// engine, mouse and keys, the document read back through `toJson`.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { distDir, kv, openWithProject, pageSuite, settled } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 832 };
const empty = project(1152, 1152, []);

interface View { scale: number; tx: number; ty: number }
type Obj = { id: number; name: string; transform: number[]; geometry: Record<string, unknown>;
  style: { fill: unknown; stroke: unknown } };

async function at(page: Page, x: number, y: number): Promise<[number, number]> {
  const [v, box] = await Promise.all([kv<View>(page, 'kv.view'),
    page.locator('.pm-canvas-container').boundingBox().then((b) => b!)]);
  return [box.x + x * v.scale + v.tx, box.y + y * v.scale + v.ty];
}

/** Opens an empty project at 1 screen px per document unit, origin at the canvas corner. */
async function openFlat(text = empty): Promise<Page> {
  const page = await openWithProject(suite, text, { viewport: VIEWPORT });
  await page.evaluate(() => (window as never as { __kv: { setView(v: View): void } }).__kv.setView({ scale: 1, tx: 0, ty: 0 }));
  return page;
}

async function objects(page: Page): Promise<Obj[]> {
  const json = await kv<string>(page, 'kv.editor.toJson()');
  const doc = JSON.parse(json);
  return doc.sheets[doc.active].doc.layers.flatMap((l: { objects: Obj[] }) => l.objects);
}

const tool = (page: Page, name: string) => page.evaluate((t) =>
  (window as never as { __kv: { store: { setTool(t: string): void } } }).__kv.store.setTool(t), name);

/** Clicks a pen path through the points, finishes it with Enter and answers its id. */
async function penPath(page: Page, points: number[][]): Promise<number> {
  await tool(page, 'pen');
  for (const [x, y] of points) await page.mouse.click(...(await at(page, x, y)));
  await page.keyboard.press('Enter');
  return kv<number>(page, 'kv.state.selectedId');
}

function screensDir(): string {
  const dir = path.join(distDir(), '..', 'test-screens');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

async function drag(page: Page, from: [number, number], to: [number, number], steps = 6) {
  await page.mouse.move(from[0], from[1]);
  await page.mouse.down();
  await page.mouse.move(to[0], to[1], { steps });
  await page.mouse.up();
}

/** Pixels of the canvas within a box of CSS pixels whose colour lies within 24 levels of `rgb`. */
function countPixels(page: Page, box: number[], rgb: number[]): Promise<number> {
  return page.evaluate(([b, want]) => {
    const c = document.querySelector('canvas.pm-canvas') as HTMLCanvasElement;
    const k = c.width / c.clientWidth;
    const [x, y, w, h] = b.map((v) => Math.round(v * k));
    const data = c.getContext('2d')!.getImageData(x, y, w, h).data;
    let n = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (want.every((v, j) => Math.abs(data[i + j] - v) <= 24)) n += 1;
    }
    return n;
  }, [box, rgb]);
}

/** The canvas's pixel at a point of CSS pixels. */
function pixelAt(page: Page, x: number, y: number): Promise<number[]> {
  return page.evaluate(([px, py]) => {
    const c = document.querySelector('canvas.pm-canvas') as HTMLCanvasElement;
    const k = c.width / c.clientWidth;
    return Array.from(c.getContext('2d')!.getImageData(Math.round(px * k), Math.round(py * k), 1, 1).data);
  }, [x, y]);
}

/** The selection blue: strongly blue, little red. */
const isAccent = (p: number[]) => p[2] > 200 && p[0] < 120;

describe('shape tools', () => {
  it('leaves the canvas where it is when the first shape brings the document-colour strip', async () => {
    const page = await openFlat();
    const left = async () => (await page.locator('.pm-canvas-container').boundingBox())!.x;
    const before = await left();
    expect(await page.locator('.pm-palette .pm-swatch').count()).toBe(0);
    await page.getByRole('button', { name: 'Rectangle', exact: true }).click();
    await drag(page, await at(page, 100, 100), await at(page, 200, 160));
    await expect.poll(() => page.locator('.pm-palette .pm-swatch').count()).toBeGreaterThan(0);
    expect(await left()).toBe(before);
    await page.close();
  });

  it('draws click sizes and squared drags with the default paint, then hands back to select', async () => {
    const page = await openFlat();
    await tool(page, 'rect');
    await page.mouse.click(...(await at(page, 100, 100)));
    await tool(page, 'circle');
    await page.mouse.click(...(await at(page, 400, 400)));
    await tool(page, 'square');
    await drag(page, await at(page, 600, 600), await at(page, 630, 520));
    expect(await kv(page, 'kv.state.tool')).toBe('select');
    const [rect, circle, square] = await objects(page);
    expect(rect.transform.slice(4)).toEqual([100, 100]);
    expect(rect.geometry).toMatchObject({ kind: 'rect', width: 120, height: 90 });
    expect(circle.geometry).toMatchObject({ kind: 'ellipse', rx: 60, ry: 60 });
    expect(circle.transform.slice(4)).toEqual([400, 400]);
    expect(square.geometry).toMatchObject({ width: 80, height: 80 });
    expect(square.transform.slice(4)).toEqual([600, 520]);
    expect(rect.style.fill).toEqual({ color: { r: 204, g: 204, b: 204, a: 255 } });
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([square.id]);
    await page.keyboard.press('Enter');
    expect(await kv(page, 'kv.state.tool')).toBe('square');
    await page.close();
  });

  it('reshapes an arrow by its tip handle and keeps the shaft when its sweep cannot move', async () => {
    const page = await openFlat();
    await tool(page, 'arrow');
    await drag(page, await at(page, 100, 200), await at(page, 150, 200));
    const id = await kv<number>(page, 'kv.state.selectedId');
    const k = 50 / 96;
    const arrow = await kv<Record<string, number>>(page, `kv.editor.objectArrow(${id})`);
    expect(arrow.length).toBeCloseTo(50, 6);
    expect(arrow.headLength).toBeCloseTo(48 * k, 6);
    expect(arrow.headWidth).toBeCloseTo(72 * k, 6);
    expect(arrow.shaftWidth).toBeCloseTo(24 * k, 6);
    await drag(page, await at(page, 150, 200), await at(page, 250, 200));
    expect((await kv<Record<string, number>>(page, `kv.editor.objectArrow(${id})`)).length).toBeCloseTo(150, 6);
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(true);
    await page.close();
  });
});

describe('keys a dialog used', () => {
  // Two overlapping squares, drawn after an ellipse so that Enter on the canvas would bring the ellipse tool back.
  const pair = project(1152, 1152, [[{ id: 1, x: 100, y: 100, w: 200, h: 200 }], [{ id: 2, x: 200, y: 200, w: 200, h: 200 }]]);
  it.each([
    ['Knockout, from the Boolean fly-out', async (page: Page) => {
      await page.getByRole('button', { name: 'Boolean' }).hover();
      await page.getByRole('menuitem', { name: 'Knockout' }).click();
      const dialog = page.getByRole('dialog', { name: 'Knockout' });
      await dialog.getByLabel(/^Gap/).click();
      return dialog;
    }],
    ['Offset path, from the right-click menu', async (page: Page) => {
      await page.mouse.click(...(await at(page, 250, 250)), { button: 'right' });
      await page.getByRole('menuitem', { name: 'Offset path…' }).click();
      const dialog = page.getByRole('dialog', { name: 'Offset path' });
      await dialog.getByLabel(/^Distance/).click();
      // Enter keeps the preview, once there is one.
      await dialog.getByText('Growing outward.').waitFor();
      return dialog;
    }],
  ])('Enter that confirms %s leaves the tool alone', async (_what, openDialog) => {
    const page = await openFlat(pair);
    await page.keyboard.press('o');
    await drag(page, await at(page, 600, 600), await at(page, 700, 680));
    await expect.poll(() => kv(page, 'kv.state.tool')).toBe('select');
    await page.mouse.click(...(await at(page, 150, 150)));
    await page.keyboard.down('Shift');
    await page.mouse.click(...(await at(page, 350, 350)));
    await page.keyboard.up('Shift');
    await expect.poll(() => kv<number[]>(page, 'kv.state.selectedIds')).toHaveLength(2);
    const dialog = await openDialog(page);
    await page.keyboard.press('Enter');
    await dialog.waitFor({ state: 'detached' });
    expect(await kv(page, 'kv.state.tool')).toBe('select');
    // The next click on empty canvas draws nothing.
    const before = (await objects(page)).length;
    await page.mouse.click(...(await at(page, 900, 900)));
    await settled(page);
    expect((await objects(page)).length).toBe(before);
    await page.close();
  });
});

describe('array panel keys', () => {
  const square = project(1152, 1152, [[{ id: 1, x: 100, y: 100, w: 50, h: 50 }]]);
  const openArray = async () => {
    const page = await openFlat(square);
    await page.mouse.click(...(await at(page, 125, 125)));
    await page.keyboard.press('a');
    const panel = page.getByRole('dialog', { name: 'Array' });
    // The grid's three live copies are on the canvas.
    await expect.poll(() => objects(page).then((o) => o.length)).toBe(4);
    return { page, panel };
  };

  it.each([
    ['on the canvas', false],
    ['in the panel', true],
  ])('Escape %s cancels the live copies and keeps the selection', async (_where, inPanel) => {
    const { page, panel } = await openArray();
    if (inPanel) await panel.getByLabel('Rows').click();
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });
    expect((await objects(page)).map((o) => o.id)).toEqual([1]);
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([1]);
    await page.close();
  });

  it.each([
    ['on the canvas', false],
    ['in the panel', true],
  ])('Enter %s creates the copies and leaves the tool alone', async (_where, inPanel) => {
    const { page, panel } = await openArray();
    if (inPanel) await panel.getByLabel('Rows').click();
    await page.keyboard.press('Enter');
    await panel.waitFor({ state: 'detached' });
    expect((await objects(page)).length).toBe(4);
    expect(await kv<number[]>(page, 'kv.state.selectedIds')).toHaveLength(4);
    expect(await kv(page, 'kv.state.tool')).toBe('select');
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(true);
    await page.close();
  });
});

describe('tool options', () => {
  it.each([
    [960, 640], [1280, 640], [1280, 832],
  ])('leave the canvas where it is at %ix%i, whichever tool shows them', async (width, height) => {
    const page = await openWithProject(suite, empty, { viewport: { width, height } });
    const top = async () => (await page.locator('.pm-canvas-container').boundingBox())!.y;
    const before = await top();
    const moved: string[] = [];
    for (const [key, name] of [['m', 'marker'], ['e', 'eraser'], ['g', 'polygon'], ['x', 'star'], ['w', 'profile']]) {
      await page.keyboard.press(key);
      await expect.poll(() => kv(page, 'kv.state.tool')).toBe(name);
      await settled(page);
      if ((await top()) !== before) moved.push(`${name}: ${(await top()) - before} px`);
    }
    expect(moved).toEqual([]);
    await page.close();
  });

  it('clamps typed sides and keeps them as a preference', async () => {
    const page = await openFlat();
    await tool(page, 'polygon');
    const sides = page.getByLabel('Sides');
    await sides.fill('70');
    await sides.press('Enter');
    await expect.poll(() => sides.inputValue()).toBe('64');
    expect(await page.evaluate(() => localStorage.getItem('pelmorastix.polygonSides'))).toBe('64');
    await page.mouse.click(...(await at(page, 300, 300)));
    const [poly] = await objects(page);
    expect(poly.geometry).toMatchObject({ sides: 64 });
    await page.close();
  });
});

describe('marker and knife', () => {
  it('sends a straight two-point stroke with Shift and never shrinks the diameter below 1 px', async () => {
    const page = await openFlat();
    await tool(page, 'marker');
    await page.keyboard.down('Shift');
    await drag(page, await at(page, 100, 100), await at(page, 300, 160), 12);
    await page.keyboard.up('Shift');
    const [stroke] = await objects(page);
    expect(stroke).toBeDefined();
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([stroke.id]);
    for (let i = 0; i < 12; i++) await page.keyboard.press('-');
    expect(await kv(page, 'kv.state.markerDiameter')).toBe(1);
    expect(await page.evaluate(() => localStorage.getItem('pelmorastix.markerDiameter'))).toBe('1');
    await page.close();
  });

  it('cuts only with a line of 3 screen px or more', async () => {
    // A bar 2 units high, crossed by the same 4-unit line at two zooms: 2 screen px, then 4.
    const page = await openFlat(project(1152, 1152, [[{ id: 1, x: 100, y: 100, w: 200, h: 2 }]]));
    await tool(page, 'knife');
    const rows: [number, boolean][] = [[0.5, false], [1, true]];
    for (const [scale, cuts] of rows) {
      await page.evaluate((s) => (window as never as { __kv: { setView(v: View): void } }).__kv.setView({ scale: s, tx: 0.5, ty: 0.5 }), scale);
      const before = await kv<string>(page, 'kv.editor.toJson()');
      await drag(page, await at(page, 151, 99), await at(page, 151, 103), 2);
      expect(await kv<string>(page, 'kv.editor.toJson()') !== before, `scale ${scale}`).toBe(cuts);
      expect((await kv<number[]>(page, 'kv.state.selectedIds')).length > 1, `scale ${scale}`).toBe(cuts);
    }
    await page.close();
  });

  it('copies fill and stroke with the eyedropper', async () => {
    const page = await openFlat(project(1152, 1152, [[{ id: 1, x: 100, y: 100, w: 100, h: 100, stroke: true }],
      [{ id: 2, x: 400, y: 100, w: 100, h: 100 }]]));
    await page.evaluate(() => (window as never as { __kv: { editor: { setFill(id: number, c: string): void } } })
      .__kv.editor.setFill(1, '#00ff0080'));
    await page.mouse.click(...(await at(page, 450, 150)));
    await tool(page, 'eyedropper');
    await page.mouse.click(...(await at(page, 150, 150)));
    const [, target] = await objects(page);
    expect(target.style.fill).toEqual({ color: { r: 0, g: 255, b: 0, a: 128 } });
    expect(target.style.stroke).toMatchObject({ color: { r: 37, g: 99, b: 235, a: 255 }, width: 4 });
    await page.close();
  });
});

describe('orbit', () => {
  it('turns the camera by 0.4° per pixel and locks an axis with Shift', async () => {
    const page = await openWithProject(suite, empty, { viewport: VIEWPORT, prefs: { enable3d: 'true' } });
    await tool(page, 'orbit');
    await drag(page, await at(page, 400, 400), [(await at(page, 400, 400))[0] + 50, (await at(page, 400, 400))[1] + 20]);
    const cam = () => kv<number[]>(page, '[Math.round(kv.store.active.view.camTilt * 100) / 100, Math.round(kv.store.active.view.camTurn * 100) / 100, kv.store.active.view.show3d]');
    expect(await cam()).toEqual([8, 20, true]);
    await page.keyboard.down('Shift');
    await drag(page, await at(page, 400, 400), [(await at(page, 400, 400))[0] + 10, (await at(page, 400, 400))[1] + 30]);
    await page.keyboard.up('Shift');
    expect(await cam()).toEqual([20, 20, true]);
    await page.close();
  });
});

describe('crop', () => {
  it('edits the box without committing, drops it with Escape and applies it with Enter', async () => {
    const page = await openFlat(project(1152, 1152, [[{ id: 1, x: 100, y: 100, w: 200, h: 100 }]]));
    await page.mouse.click(...(await at(page, 150, 150)));
    const before = await kv<string>(page, 'kv.editor.toJson()');
    await tool(page, 'crop');
    await drag(page, await at(page, 50, 50), await at(page, 200, 160));
    expect(await kv(page, 'kv.state.cropRect')).toEqual({ x0: 50, y0: 50, x1: 200, y1: 160 });
    // The se handle moves two sides; a press inside moves the whole box.
    await drag(page, await at(page, 200, 160), await at(page, 250, 180));
    await drag(page, await at(page, 100, 100), await at(page, 110, 90));
    expect(await kv(page, 'kv.state.cropRect')).toEqual({ x0: 60, y0: 40, x1: 260, y1: 170 });
    expect(await kv<string>(page, 'kv.editor.toJson()')).toBe(before);
    await page.keyboard.press('Escape');
    expect(await kv(page, 'kv.state.cropRect')).toBeNull();
    await drag(page, await at(page, 500, 500), await at(page, 501, 501), 2);
    expect(await kv(page, 'kv.state.cropRect')).toBeNull();
    await drag(page, await at(page, 50, 50), await at(page, 200, 160));
    await page.keyboard.press('Enter');
    expect(await kv(page, 'kv.state.cropRect')).toBeNull();
    expect(await kv(page, 'kv.state.tool')).toBe('select');
    // Only now is the rectangle cut to the box, as one undo step.
    const bounds = await kv<number[]>(page, 'Array.from(kv.editor.selectionBounds(kv.state.selectedIds))');
    [100, 100, 200, 160].forEach((v, i) => expect(bounds[i]).toBeCloseTo(v, 6));
    await kv(page, 'kv.store.undo()');
    expect(await kv<string>(page, 'kv.editor.toJson()')).toBe(before);
    await page.close();
  });
});

describe('pen and nodes', () => {
  it('press, press, Escape leaves an open two-anchor path in the node tool; press, Escape leaves nothing', async () => {
    const page = await openFlat();
    await tool(page, 'pen');
    await page.mouse.click(...(await at(page, 100, 100)));
    await page.mouse.click(...(await at(page, 200, 150)));
    await page.keyboard.press('Escape');
    const [path] = await objects(page);
    const id = path.id;
    const nodes = await kv<{ anchors: unknown[]; closed: boolean }[]>(page, `kv.editor.nodes(${id})`);
    expect(nodes.map((s) => [s.anchors.length, s.closed])).toEqual([[2, false]]);
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([id]);
    expect(await kv(page, 'kv.state.tool')).toBe('node');
    await tool(page, 'pen');
    await page.mouse.click(...(await at(page, 500, 500)));
    await page.keyboard.press('Escape');
    expect((await objects(page)).length).toBe(1);
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([]);
    await page.close();
  });

  it('deletes anchors 1 and 3, toggles smooth with Alt-click and inserts only near a segment', async () => {
    const page = await openFlat();
    await tool(page, 'pen');
    for (const [x, y] of [[100, 100], [200, 100], [300, 100], [300, 200], [200, 200]]) {
      await page.mouse.click(...(await at(page, x, y)));
    }
    await page.keyboard.press('Enter');
    const id = await kv<number>(page, 'kv.state.selectedId');
    const count = () => kv<number>(page, `kv.editor.nodeCount(${id})`);
    expect(await count()).toBe(5);
    await page.mouse.click(...(await at(page, 200, 100)));
    await page.keyboard.down('Shift');
    await page.mouse.click(...(await at(page, 300, 200)));
    await page.keyboard.up('Shift');
    expect(await kv(page, 'kv.state.nodeSelIds')).toEqual([{ si: 0, ai: 1 }, { si: 0, ai: 3 }]);
    await page.keyboard.press('Delete');
    const left = await kv<{ anchors: { point: number[] }[] }[]>(page, `kv.editor.nodes(${id})`);
    expect(left[0].anchors.map((a) => a.point)).toEqual([[100, 100], [300, 100], [200, 200]]);
    // Double-clicks 10 px and 6 px from the middle of the first segment.
    await page.mouse.dblclick(...(await at(page, 200, 90)));
    expect(await count()).toBe(3);
    await page.mouse.dblclick(...(await at(page, 200, 94)));
    expect(await count()).toBe(4);
    // Alt-click: a corner becomes smooth and back.
    await page.keyboard.down('Alt');
    await page.mouse.click(...(await at(page, 300, 100)));
    await page.keyboard.up('Alt');
    const smooth = await kv<{ anchors: { handleIn?: unknown }[] }[]>(page, `kv.editor.nodes(${id})`);
    expect(smooth[0].anchors[2].handleIn).toBeTruthy();
    await page.close();
  });

  it('pulls a symmetric pair with Alt-drag', async () => {
    const page = await openFlat();
    const id = await penPath(page, [[100, 100], [200, 100], [300, 100]]);
    await page.keyboard.down('Alt');
    await drag(page, await at(page, 200, 100), await at(page, 240, 130));
    await page.keyboard.up('Alt');
    const a = (await kv<{ anchors: { point: number[]; handleIn: number[]; handleOut: number[] }[] }[]>(page,
      `kv.editor.nodes(${id})`))[0].anchors[1];
    expect(a.handleOut).toEqual([240, 130]);
    expect(a.handleIn).toEqual([160, 70]);
    await page.close();
  });
});

describe('node tools fly-out', () => {
  type Nodes = { closed: boolean; anchors: { point: number[] }[] }[];
  const enabled = async (page: Page) => {
    await page.hover('[data-tour="rail-nodes"] > button');
    const items = page.getByRole('menu', { name: 'Node tools' }).getByRole('menuitem');
    return Object.fromEntries(await Promise.all((await items.all()).map(async (b) =>
      [await b.getAttribute('aria-label'), await b.isEnabled()])));
  };
  const press = async (page: Page, name: string) => {
    await page.hover('[data-tour="rail-nodes"] > button');
    await page.getByRole('menu', { name: 'Node tools' }).getByRole('menuitem', { name, exact: true }).click();
  };

  it('enables by tool and node selection, reverses, breaks and joins the primary anchor', async () => {
    const page = await openFlat();
    const id = await penPath(page, [[100, 100], [200, 100], [300, 150]]);
    const nodes = () => kv<Nodes>(page, `kv.editor.nodes(${id})`);
    const onlyReverse = { 'Break node': false, 'Join endpoints': false, 'Reverse path': true,
      'Align handles': false, 'Equalize handles': false };
    expect(await enabled(page)).toEqual(onlyReverse);
    await tool(page, 'select');
    expect(Object.values(await enabled(page)).some(Boolean)).toBe(false);
    await tool(page, 'node');

    await press(page, 'Reverse path');
    expect((await nodes())[0].anchors.map((a) => a.point)).toEqual([[300, 150], [200, 100], [100, 100]]);
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(true);

    await page.mouse.click(...(await at(page, 100, 100)));
    expect(Object.values(await enabled(page)).every(Boolean)).toBe(true);
    await press(page, 'Join endpoints');
    expect((await nodes())[0].closed).toBe(true);
    await page.mouse.click(...(await at(page, 200, 100)));
    await press(page, 'Break node');
    // Breaking a closed subpath opens it at the anchor, which ends up at both ends.
    const [broken] = await nodes();
    expect(broken.closed).toBe(false);
    expect(broken.anchors.map((a) => a.point)).toEqual([[200, 100], [100, 100], [300, 150], [200, 100]]);
    await page.hover('[data-tour="rail-nodes"] > button');
    const dir = screensDir();
    await page.screenshot({ path: path.join(dir, 'tools-node-flyout.png') });
    await page.close();
  });
});

describe('hover snap marks', () => {
  it('marks the loose end under the pointer, but not the node tool\'s own object\'s ends', async () => {
    const page = await openFlat();
    const own = await penPath(page, [[100, 100], [200, 100]]);
    await penPath(page, [[100, 300], [200, 300]]);
    await kv(page, `kv.store.setSelection([${own}])`);
    const markAfterHover = async (t: string, x: number, y: number) => {
      await tool(page, t);
      await page.mouse.move(...(await at(page, x, y)));
      return kv<number[] | null>(page, 'kv.snapped.end');
    };
    const cases: [string, number, number, number[] | null][] = [
      ['node', 203, 103, null],
      ['node', 203, 303, [200, 300]],
      ['node', 210, 303, null],
      ['rect', 203, 103, [200, 100]],
    ];
    for (const [t, x, y, expected] of cases) expect(await markAfterHover(t, x, y), `${t} at ${x},${y}`).toEqual(expected);

    await markAfterHover('node', 203, 303);
    const [px, py] = await at(page, 200, 300);
    const box = (await page.locator('.pm-canvas-container').boundingBox())!;
    const pixel = await page.evaluate(([cx, cy]) => {
      const c = document.querySelector('canvas.pm-canvas') as HTMLCanvasElement;
      const r = window.devicePixelRatio;
      return Array.from(c.getContext('2d')!.getImageData(Math.round(cx * r), Math.round(cy * r), 1, 1).data);
    }, [px - box.x, py - box.y]);
    expect(pixel).toEqual([225, 29, 72, 255]);
    await page.mouse.move(box.x - 20, box.y + 100);
    expect(await kv(page, 'kv.snapped.end')).toBeNull();
    const dir = screensDir();
    await page.mouse.move(...(await at(page, 203, 303)));
    await page.screenshot({ path: path.join(dir, 'tools-node-hover-end.png'), clip: { x: box.x, y: box.y, width: 400, height: 400 } });
    await page.close();
  });
});

describe('screenshots', () => {
  it('shows shapes, an arrow with its handles and the node overlay', async () => {
    const page = await openWithProject(suite, empty, { viewport: VIEWPORT });
    await page.evaluate(() => (window as never as { __kv: { setView(v: View): void } }).__kv.setView({ scale: 0.6, tx: 20, ty: 20 }));
    for (const [t, x, y] of [['rect', 60, 60], ['ellipse', 300, 60], ['polygon', 560, 120], ['star', 760, 120]] as const) {
      await tool(page, t);
      await page.mouse.click(...(await at(page, x, y)));
    }
    await tool(page, 'arrow');
    await drag(page, await at(page, 60, 400), await at(page, 400, 360));
    const shapes = await objects(page);
    expect(shapes.map((o) => o.name)).toEqual(['Rectangle', 'Ellipse', 'Polygon', 'Star', 'Arrow']);
    const arrow = shapes[4].id;
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([arrow]);
    // The arrow's own handles (tip, shaft edge, barb, notch), amber squares of about 5 x 5 px, inside its box.
    const bounds = await kv<number[]>(page, `Array.from(kv.editor.objectBounds(${arrow}))`);
    const [x0, y0] = await at(page, bounds[0], bounds[1]);
    const [x1, y1] = await at(page, bounds[2], bounds[3]);
    const canvasBox = (await page.locator('canvas.pm-canvas').boundingBox())!;
    await expect.poll(() => countPixels(page, [x0 - canvasBox.x - 6, y0 - canvasBox.y - 6, x1 - x0 + 12, y1 - y0 + 12],
      [245, 158, 11])).toBeGreaterThanOrEqual(4 * 20);
    const dir = screensDir();
    await page.screenshot({ path: path.join(dir, 'tools-shapes.png') });

    await tool(page, 'pen');
    for (const [x, y] of [[500, 400], [700, 380], [800, 600]]) await page.mouse.click(...(await at(page, x, y)));
    await drag(page, await at(page, 600, 700), await at(page, 680, 760));
    await page.keyboard.press('Enter');
    const path4 = await kv<number>(page, 'kv.state.selectedId');
    expect((await objects(page)).map((o) => o.id)).toEqual([...shapes.map((o) => o.id), path4]);
    // A click on the second node chooses it in the node tool: drawn filled, the others hollow.
    await page.mouse.click(...(await at(page, 700, 380)));
    expect(await kv(page, '[kv.state.tool, kv.state.nodeSelIds]')).toEqual(['node', [{ si: 0, ai: 1 }]]);
    const centre = async (x: number, y: number) => {
      const [px, py] = await at(page, x, y);
      return pixelAt(page, px - canvasBox.x, py - canvasBox.y);
    };
    await expect.poll(() => centre(700, 380).then(isAccent)).toBe(true);
    expect(isAccent(await centre(500, 400))).toBe(false);
    await page.screenshot({ path: path.join(dir, 'tools-nodes.png') });
    await page.close();
  });
});

describe('weed lines on the canvas', () => {
  type Line = { id: number; axis: 'h' | 'v'; pos: number };
  const session = () => kv<{ lines: Line[]; selected: number | null; rect: number[] } | null>(page0, 'kv.state.weedSession');
  let page0: Page;
  const start = async (page: Page) => {
    const box = await kv<number>(page, 'kv.editor.addWeedBox([1], 24, 0, false)[0]');
    await kv(page, `kv.store.startWeedLines(${box}, [1], 0)`);
    return box;
  };

  it('pulls lines from the box edges, drops one dragged out, deletes one and cuts the rest on Enter', async () => {
    // The artwork spans 300..500 × 300..400; its weed box 276..524 × 276..424.
    const page = page0 = await openFlat(project(960, 960, [[{ id: 1, x: 300, y: 300, w: 200, h: 100 }]]));
    const box = await start(page);
    const before = await kv<string>(page, 'kv.editor.toJson()');
    await drag(page, await at(page, 450, 276), await at(page, 450, 290));
    await drag(page, await at(page, 276, 350), await at(page, 290, 350));
    await drag(page, await at(page, 450, 424), await at(page, 450, 352));
    expect((await session())!.lines).toEqual([{ id: 1, axis: 'h', pos: 290 }, { id: 2, axis: 'v', pos: 290 },
      { id: 3, axis: 'h', pos: 352 }]);
    expect((await session())!.selected).toBe(3);
    const frame = (await page.locator('.pm-canvas-container').boundingBox())!;
    await page.screenshot({ path: path.join(screensDir(), 'tools-weed-lines.png'),
      clip: { x: frame.x + 250, y: frame.y + 250, width: 300, height: 200 } });
    // The selected line (2.5 px, orange) across the waste above the artwork.
    // The canvas shows the new selection on its next frame.
    await page.mouse.click(...(await at(page, 450, 290)));
    await expect.poll(() => page.evaluate(([x, y]) => {
      const c = document.querySelector('canvas.pm-canvas') as HTMLCanvasElement;
      return Array.from(c.getContext('2d')!.getImageData(x, y, 1, 1).data);
    }, [350, 289])).toEqual([249, 115, 22, 255]);

    await drag(page, await at(page, 460, 352), await at(page, 460, 460));
    expect((await session())!.lines.map((l) => l.id)).toEqual([1, 2]);
    await page.mouse.click(...(await at(page, 290, 400)));
    expect((await session())!.selected).toBe(2);
    await page.keyboard.press('Delete');
    expect((await session())!.lines.map((l) => l.id)).toEqual([1]);
    expect(await kv<string>(page, 'kv.editor.toJson()')).toBe(before);

    await page.keyboard.press('Enter');
    expect(await session()).toBeNull();
    const made = (await objects(page)).filter((o) => o.name === 'Weed Line');
    expect(made).toHaveLength(1);
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([box, made[0].id]);
    expect(await kv(page, 'kv.state.tool')).toBe('select');
    await page.close();
  });

  it('makes nothing on Escape, on leaving select or on Enter without lines, and each ends the session', async () => {
    const page = page0 = await openFlat(project(960, 960, [[{ id: 1, x: 300, y: 300, w: 200, h: 100 }]]));
    const box = await start(page);
    const before = await kv<string>(page, 'kv.editor.toJson()');
    const endings: [string, boolean, () => Promise<unknown>][] = [
      ['Escape', true, () => page.keyboard.press('Escape')],
      ['leaving select', true, () => tool(page, 'rect')],
      ['Enter without lines', false, () => page.keyboard.press('Enter')],
    ];
    for (const [what, pull, end] of endings) {
      await tool(page, 'select');
      await kv(page, `kv.store.startWeedLines(${box}, [1], 0)`);
      if (pull) await drag(page, await at(page, 276, 350), await at(page, 290, 350));
      expect((await session())!.lines, what).toHaveLength(pull ? 1 : 0);
      await end();
      expect(await session(), what).toBeNull();
      expect(await kv<string>(page, 'kv.editor.toJson()'), what).toBe(before);
    }
    await page.close();
  });
});

describe('axis gizmo', () => {
  it('views along the axis pressed, orbits on the disc and looks straight on after a double-click', async () => {
    const page = await openWithProject(suite, empty, { viewport: VIEWPORT, prefs: { enable3d: 'true' } });
    await page.evaluate(() => (window as never as { __kv: { setView(v: View): void } }).__kv.setView({ scale: 1, tx: 0, ty: 0 }));
    const box = (await page.locator('.pm-canvas-container').boundingBox())!;
    const cam = () => kv<number[]>(page, '[kv.store.active.view.camTilt, kv.store.active.view.camTurn]');
    // The gizmo's centre sits at (44, 44); straight on, the X end is 30 px to its right.
    const steps: [string, () => Promise<unknown>, number[]][] = [
      ['a press on the X end with the view off', () => page.mouse.click(box.x + 74, box.y + 44), [0, 0]],
      ['the X end', async () => { await kv(page, 'kv.store.setCamera(0, 0)'); await page.mouse.click(box.x + 74, box.y + 44); }, [0, -90]],
      // Turned to -90 the Y end still points up the screen.
      ['the Y end', () => page.mouse.click(box.x + 44, box.y + 14), [90, 0]],
      ['an orbit drag on the disc', () => drag(page, [box.x + 24, box.y + 60], [box.x + 44, box.y + 70]), [94, 8]],
      ['a double-click on the disc', () => page.mouse.dblclick(box.x + 24, box.y + 60), [0, 0]],
    ];
    for (const [what, act, expected] of steps) {
      await act();
      expect((await cam()).map((v) => Math.round(v * 100) / 100), what).toEqual(expected);
    }
    // Straight on again, drawn on the canvas's next frame.
    await expect.poll(() => page.evaluate(() => {
      const c = document.querySelector('canvas.pm-canvas') as HTMLCanvasElement;
      const r = window.devicePixelRatio;
      return Array.from(c.getContext('2d')!.getImageData(Math.round(74 * r), Math.round(39 * r), 1, 1).data);
    })).toEqual([229, 72, 77, 255]);
    await page.screenshot({ path: path.join(screensDir(), 'tools-gizmo.png'), clip: { x: box.x, y: box.y, width: 200, height: 200 } });
    await page.close();
  });
});

// What each overlay paints, read back from the canvas calls of one frame and
// from its pixels.
type Paint = { op: string; style: string; dash: number[]; width: number; r?: number };

async function spyPaint(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as never as { __paints: Paint[] };
    w.__paints = [];
    const P = CanvasRenderingContext2D.prototype as never as Record<string, (...a: unknown[]) => unknown>;
    const norm = (s: unknown) => String(s).replace(/\s+/g, '');
    for (const op of ['stroke', 'strokeRect', 'fill', 'fillRect', 'arc']) {
      const orig = P[op];
      P[op] = function (this: CanvasRenderingContext2D, ...a: unknown[]) {
        if (this.canvas.classList.contains('pm-canvas')) {
          const fills = op === 'fill' || op === 'fillRect';
          w.__paints.push({ op, style: norm(fills ? this.fillStyle : this.strokeStyle), dash: this.getLineDash(),
            width: this.lineWidth, r: op === 'arc' ? Number(a[2]) : undefined });
        }
        return orig.apply(this, a);
      };
    }
  });
}

/** The calls of one full repaint, and a colour reader over it. */
async function repaint(page: Page): Promise<Paint[]> {
  return page.evaluate(() => {
    const w = window as never as { __paints: Paint[]; __kv: { redraw(): void } };
    w.__paints = [];
    w.__kv.redraw();
    return w.__paints;
  });
}

async function pixel(page: Page, x: number, y: number): Promise<number[]> {
  const v = await kv<View>(page, 'kv.view');
  return page.evaluate(([sx, sy]) => {
    const c = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
    const r = window.devicePixelRatio || 1;
    return Array.from(c.getContext('2d')!.getImageData(Math.floor(sx * r), Math.floor(sy * r), 1, 1).data).slice(0, 3);
  }, [x * v.scale + v.tx, y * v.scale + v.ty]);
}

const near = (got: number[], want: number[], tol = 3) => got.every((c, i) => Math.abs(c - want[i]) <= tol);
const has = (paints: Paint[], want: Partial<Paint>) => paints.some((p) =>
  Object.entries(want).every(([k, v]) => JSON.stringify(p[k as keyof Paint]) === JSON.stringify(v)));

describe('overlays', () => {
  it('paints the crop shade, the knife dots, the brush and the drag previews in their colours and dashes', async () => {
    const page = await openFlat();
    await spyPaint(page);
    const shots = screensDir();
    const press = async (from: [number, number], to: [number, number]) => {
      await page.mouse.move(...(await at(page, ...from)));
      await page.mouse.down();
      await page.mouse.move(...(await at(page, ...to)), { steps: 4 });
    };
    // Each row leaves its overlay on screen (a drag held, or the crop box drawn), then checks one frame.
    const rows: { name: string; show: () => Promise<void>; check: (p: Paint[]) => Promise<void>; up?: false }[] = [
      { name: 'shape', show: async () => { await tool(page, 'rect'); await press([200, 200], [320, 280]); },
        check: async (p) => { expect(has(p, { op: 'stroke', style: '#2f7bff', dash: [5, 3] })).toBe(true); } },
      { name: 'knife', show: async () => { await tool(page, 'knife'); await press([200, 300], [400, 300]); },
        check: async (p) => {
          expect(has(p, { op: 'stroke', style: '#e11d48', dash: [5, 3], width: 1 })).toBe(true);
          expect(p.filter((q) => q.op === 'arc' && q.r === 2.5).length).toBe(2);
          // A dot's pixels reach past the 1 px line at both ends.
          for (const x of [200, 400]) expect(near(await pixel(page, x, 298.5), [225, 29, 72], 40), `end ${x}`).toBe(true);
        } },
      { name: 'crop', show: async () => {
        await tool(page, 'crop');
        await press([200, 200], [400, 350]);
        await page.mouse.up();
        await page.mouse.move(...(await at(page, 700, 700)));
      }, up: false, check: async (p) => {
        expect(has(p, { op: 'strokeRect', style: '#a1a1aa', dash: [5, 3] })).toBe(true);
        expect(p.filter((q) => q.op === 'fillRect' && q.style === '#d4d4d8').length).toBe(8);
        // Outside the box the artboard is shaded; inside it is as it was.
        const outside = await pixel(page, 500, 500), inside = await pixel(page, 300, 280);
        await kv(page, 'kv.store.setCropRect(null)');
        await repaint(page);
        const bare = [await pixel(page, 500, 500), await pixel(page, 300, 280)];
        expect(near(outside, bare[0].map((c, i) => c * 0.55 + [24, 24, 27][i] * 0.45)), `${outside} over ${bare[0]}`).toBe(true);
        expect(inside).toEqual(bare[1]);
      } },
      { name: 'marker', show: async () => { await tool(page, 'marker'); await press([200, 500], [400, 520]); },
        check: async (p) => {
          expect(has(p, { op: 'stroke', style: 'rgba(0,0,0,0.85)', dash: [] })).toBe(true);
          expect(has(p, { op: 'stroke', style: 'rgba(20,20,20,0.7)', dash: [3, 3] })).toBe(true);
        } },
      { name: 'eraser', show: async () => { await tool(page, 'eraser'); await press([200, 600], [400, 620]); },
        check: async (p) => {
          expect(has(p, { op: 'stroke', style: 'rgba(230,90,90,0.45)', dash: [] })).toBe(true);
          expect(has(p, { op: 'stroke', style: 'rgba(230,90,90,0.9)', dash: [3, 3] })).toBe(true);
        } },
      // A 1 unit brush at half zoom is still a circle of radius 1.
      { name: 'brush', show: async () => {
        await kv(page, 'kv.store.setMarkerDiameter(1)');
        await page.evaluate(() => (window as never as { __kv: { setView(v: View): void } }).__kv.setView({ scale: 0.5, tx: 0, ty: 0 }));
        await tool(page, 'marker');
        await page.mouse.move(...(await at(page, 600, 600)));
      }, up: false, check: async (p) => { expect(has(p, { op: 'arc', style: 'rgba(20,20,20,0.7)', r: 1 })).toBe(true); } },
    ];
    for (const row of rows) {
      await row.show();
      const paints = await repaint(page);
      await page.screenshot({ path: path.join(shots, `overlay-${row.name}.png`), clip: { x: 0, y: 0, width: 900, height: 832 } });
      await row.check(paints);
      if (row.up !== false) await page.mouse.up();
    }
    await page.close();
  });
});
