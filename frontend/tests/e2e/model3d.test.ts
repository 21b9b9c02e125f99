// The 3D Model panel as a user meets it: a mesh read through the shell's
// file command, sliced by the real engine in the model worker, the trial
// drawing placed on the artboard and kept or dropped.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { fakeLog, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 832 };
const empty = project(1152, 1152, []);

type Fake = { setAnswer(c: string, v: unknown): void };
const answer = (page: Page, cmd: string, value: unknown) =>
  page.evaluate(([c, v]) => (window as unknown as { __KV_FAKE__: Fake }).__KV_FAKE__.setAnswer(c as string, v), [cmd, value]);

/** A unit cube as ASCII STL, two facets per side, wound outward. */
function cubeStl(): number[] {
  const v = (i: number) => [i & 1, (i >> 1) & 1, (i >> 2) & 1].join(' ');
  const faces = [[0, 2, 3, 1], [4, 5, 7, 6], [0, 1, 5, 4], [2, 6, 7, 3], [0, 4, 6, 2], [1, 3, 7, 5]];
  let text = 'solid cube\n';
  for (const f of faces) {
    for (const t of [[f[0], f[1], f[2]], [f[0], f[2], f[3]]]) {
      text += `facet normal 0 0 0\n outer loop\n${t.map((c) => `  vertex ${v(c)}\n`).join('')} endloop\nendfacet\n`;
    }
  }
  return Array.from(Buffer.from(`${text}endsolid cube\n`));
}

// A square pyramid: its base a quad given by negative references.
const PYRAMID_OBJ = Array.from(Buffer.from(
  'v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 1 1 1.5\nf -5 -2 -3 -4\nf 1 2 5\nf 2 3 5\nf 3 4 5\nf 4 1 5\n'));

interface Obj { id: number; name: string; origin: unknown }

async function objects(page: Page): Promise<Obj[]> {
  const doc = JSON.parse(await kv<string>(page, 'kv.editor.toJson()'));
  return doc.sheets[doc.active].doc.layers.flatMap((l: { objects: Obj[] }) => l.objects);
}

async function openPanel(page: Page) {
  await page.getByRole('button', { name: 'Model', exact: true }).click();
  return page.getByRole('dialog', { name: '3D Model' });
}

describe('3D Model panel', () => {
  it('slices a cube STL in the worker, redraws on a view change and places it as one group', async () => {
    const page = await openWithProject(suite, empty, { viewport: VIEWPORT });
    const panel = await openPanel(page);
    await expect.poll(() => panel.textContent()).toContain('No model loaded');
    await answer(page, 'plugin:dialog|open', '/w/models/cube.stl');
    await answer(page, 'read_binary_file', cubeStl());
    await panel.getByRole('button', { name: 'Open…' }).click();
    await expect.poll(() => panel.textContent(), { timeout: 20_000 }).toMatch(/\d+ ms/);
    const text = (await panel.textContent())!;
    expect(text).toContain('cube.stl');
    expect(text).toContain('12 triangles · closed surface');
    const open = (await fakeLog(page)).filter((e) => e.type === 'call' && e.cmd === 'plugin:dialog|open');
    expect((open[0].args!.options as { filters: unknown }).filters).toEqual([{ name: '3D models', extensions: ['stl', 'obj', 'ply'] }]);
    expect((await fakeLog(page)).some((e) => e.cmd === 'read_binary_file' && (e.args as { path: string }).path === '/w/models/cube.stl')).toBe(true);

    // The trial drawing sits centred on the artboard, with the file as its origin.
    let placed = await objects(page);
    expect(placed.map((o) => o.name)).toEqual(['Contours', 'Silhouette']);
    expect(placed[0].origin).toMatchObject({ kind: 'imported', format: 'stl', source: 'cube.stl' });
    const bounds = await kv<number[]>(page, `Array.from(kv.editor.selectionBounds([${placed.map((o) => o.id)}]))`);
    expect((bounds[0] + bounds[2]) / 2).toBeGreaterThan(1152 / 2 - 100);
    expect((bounds[0] + bounds[2]) / 2).toBeLessThan(1152 / 2 + 100);
    await page.screenshot({ path: '/tmp/model3d-panel.png' });

    // A view button renders again and replaces the trial objects.
    const before = placed.map((o) => o.id);
    await panel.getByRole('button', { name: 'Front' }).click();
    await expect.poll(async () => (await objects(page)).map((o) => o.id).some((id) => before.includes(id))).toBe(false);
    placed = await objects(page);
    expect(placed).toHaveLength(2);
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(false);

    await expect.poll(() => panel.getByRole('button', { name: 'Place' }).isEnabled()).toBe(true);
    await panel.getByRole('button', { name: 'Place' }).click();
    await expect.poll(() => panel.count()).toBe(0);
    expect(await kv<number[]>(page, 'kv.state.selectedIds')).toEqual(placed.map((o) => o.id));
    expect(await kv<number[]>(page, `Array.from(kv.editor.layerObjectIds(kv.editor.groupLayerOf(${placed[0].id})))`))
      .toEqual(placed.map((o) => o.id));
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(true);
    await page.close();
  });

  it('turns the view by a drag on the orbit pad, rolls with Shift, and draws the new view in the worker', async () => {
    const page = await openWithProject(suite, empty, { viewport: VIEWPORT });
    const panel = await openPanel(page);
    await answer(page, 'plugin:dialog|open', '/w/models/cube.stl');
    await answer(page, 'read_binary_file', cubeStl());
    await panel.getByRole('button', { name: 'Open…' }).click();
    await expect.poll(() => panel.textContent(), { timeout: 20_000 }).toMatch(/\d+ ms/);
    const drawing = async () => JSON.stringify((await objects(page)).map((o) => (o as unknown as { geometry: unknown }).geometry));
    const field = (label: string) => panel.getByLabel(label, { exact: true }).inputValue();
    const before = await drawing();
    expect([await field('Azimuth°'), await field('Elevation°'), await field('Roll°')]).toEqual(['35', '24', '0']);

    const box = (await panel.locator('.pm-model-pad').boundingBox())!;
    const x = box.x + box.width / 2, y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 20, y + 10, { steps: 4 });
    await page.mouse.move(x + 40, y + 20, { steps: 4 });
    await page.mouse.up();
    // Half a degree per pixel: right turns the azimuth back, down raises the elevation.
    expect([await field('Azimuth°'), await field('Elevation°'), await field('Roll°')]).toEqual(['15', '34', '0']);
    await expect.poll(drawing, { timeout: 20_000 }).not.toBe(before);
    const turned = await drawing();

    await page.keyboard.down('Shift');
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 30, y + 50, { steps: 5 });
    await page.mouse.up();
    await page.keyboard.up('Shift');
    expect([await field('Azimuth°'), await field('Elevation°'), await field('Roll°')]).toEqual(['15', '34', '15']);
    await expect.poll(drawing, { timeout: 20_000 }).not.toBe(turned);
    // The trial drawing is redrawn in place: still two objects, nothing on the undo list.
    expect(await objects(page)).toHaveLength(2);
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(false);
    await page.screenshot({ path: '/tmp/model3d-orbit.png' });
    await page.close();
  });

  it('reads an OBJ from Import, shows a reader sentence in place, and Cancel leaves the artboard as it was', async () => {
    const page = await openWithProject(suite, empty, { viewport: VIEWPORT });
    await answer(page, 'plugin:dialog|open', '/w/pyramid.obj');
    await answer(page, 'read_binary_file', PYRAMID_OBJ);
    await page.getByRole('button', { name: 'File', exact: true }).click();
    await page.locator('.pm-menu-item').filter({ has: page.locator('.pm-menu-label').getByText('Import', { exact: true }) }).hover();
    await page.locator('.pm-menu-item').filter({ has: page.locator('.pm-menu-label').getByText('3D Model…', { exact: true }) }).click();
    const panel = page.getByRole('dialog', { name: '3D Model' });
    await expect.poll(() => panel.textContent(), { timeout: 20_000 }).toMatch(/\d+ ms/);
    expect(await panel.textContent()).toContain('6 triangles · closed surface');
    expect((await objects(page)).length).toBeGreaterThan(0);

    // A face referring past the vertices: the engine's sentence, no model, no drawing.
    await answer(page, 'plugin:dialog|open', '/w/broken.obj');
    await answer(page, 'read_binary_file', Array.from(Buffer.from('v 0 0 0\nv 1 0 0\nf 1 2 3\n')));
    await panel.getByRole('button', { name: 'Open…' }).click();
    await expect.poll(() => panel.getByRole('alert').textContent()).toBe('A face in the OBJ refers to a vertex that does not exist.');
    expect(await panel.textContent()).toContain('No model loaded');
    expect(await objects(page)).toEqual([]);

    await answer(page, 'read_binary_file', PYRAMID_OBJ);
    await answer(page, 'plugin:dialog|open', '/w/pyramid.obj');
    await panel.getByRole('button', { name: 'Open…' }).click();
    await expect.poll(() => panel.textContent(), { timeout: 20_000 }).toMatch(/\d+ ms/);
    await panel.getByRole('checkbox', { name: 'Outline' }).uncheck();
    await expect.poll(async () => (await objects(page)).map((o) => o.name)).toEqual(['Contours']);
    await panel.getByRole('button', { name: 'Cancel' }).click();
    await expect.poll(() => panel.count()).toBe(0);
    expect(await objects(page)).toEqual([]);
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(false);
    await page.close();
  });
});
