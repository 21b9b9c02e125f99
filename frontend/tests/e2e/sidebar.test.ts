// The sidebar as a user meets it: Inspector fields typed and left, buttons,
// tabs and Objects rows pressed and dragged, the results read back from the
// real engine (`toJson`, `objectBounds`, `layerTree`).
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { kv, openWithProject, type PageSetup, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };
const MM = 96 / 25.4;

type Rect = Parameters<typeof project>[2][number][number];

async function open(layers: Rect[][], select: number[], setup: PageSetup = {}): Promise<Page> {
  const page = await openWithProject(suite, project(1152, 1152, layers), { viewport: VIEWPORT, ...setup });
  await kv(page, 'kv.store.setUnit("mm")');
  await kv(page, `kv.store.setSelection(${JSON.stringify(select)})`);
  return page;
}

const section = (page: Page, name: string) => page.getByRole('region', { name, exact: true });

async function typeInto(page: Page, region: string, label: string, text: string) {
  const field = section(page, region).getByLabel(label, { exact: true });
  await field.fill(text);
  await field.press('Enter');
}

const objectJson = async (page: Page, id: number): Promise<string> => {
  const doc = JSON.parse(await kv<string>(page, 'kv.editor.toJson()'));
  const all = doc.sheets[doc.active].doc.layers.flatMap((l: { objects: { id: number }[] }) => l.objects);
  return JSON.stringify(all.find((o: { id: number }) => o.id === id));
};

describe('Inspector', () => {
  /** Every field the Inspector shows: its label, and its value or whether it is checked or open. */
  const fields = (page: Page) => page.locator('.pm-inspector').evaluate((root) => [
    root.querySelector('.pm-inspector-name')?.textContent ?? '',
    ...Array.from(root.querySelectorAll('input, button[aria-expanded]'), (el) => {
      const label = el.getAttribute('aria-label') ?? el.closest('label')?.textContent ?? el.textContent ?? '';
      if (el instanceof HTMLButtonElement) return `${label}: ${el.getAttribute('aria-expanded')}`;
      const input = el as HTMLInputElement;
      return `${label}: ${input.type === 'checkbox' ? input.checked : input.value}`;
    }),
  ]);

  it('shows the clicked object\'s own values, and a width half typed for one object never reaches the next', async () => {
    const page = await open([[{ id: 1, x: 50, y: 60, w: 100 * MM, h: 40 * MM, stroke: true }],
      [{ id: 2, x: 600, y: 60, w: 30 * MM, h: 70 * MM }]], []);
    await kv(page, 'kv.setView({ scale: 1, tx: 0, ty: 0 })');
    await kv(page, 'kv.editor.setObjectOpacity(2, 0.4)');
    await kv(page, 'kv.store.bump()');
    const box = (await page.locator('.pm-canvas-container').boundingBox())!;
    const click = async (x: number, y: number, name: string) => {
      await page.mouse.click(box.x + x, box.y + y);
      await page.locator('.pm-inspector-name', { hasText: name }).waitFor();
    };
    await click(650, 150, 'Rect 2');
    const fresh = await fields(page);
    expect(fresh).toContain('Width: 30');
    expect(fresh).toContain('%: 40');
    await kv(page, 'kv.store.setSelection([])');
    await click(100, 100, 'Rect 1');
    const a = await fields(page);
    expect(a).toContain('Width: 100');
    // What a field holds of its own for one object: the Effects disclosure opened, the proportions let go.
    await page.getByRole('button', { name: 'Effects' }).click();
    await section(page, 'Dimensions').getByLabel('Constrain proportions').uncheck();
    await click(650, 150, 'Rect 2');
    expect(await fields(page)).toEqual(fresh);

    await click(100, 100, 'Rect 1');
    expect(await fields(page)).toEqual(a);
    const width = section(page, 'Dimensions').getByLabel('Width', { exact: true });
    await width.fill('77');
    await click(650, 150, 'Rect 2');
    expect(await fields(page)).toEqual(fresh);
    const b = await kv<number[]>(page, 'Array.from(kv.editor.objectBounds(2))');
    expect((b[2] - b[0]) / MM).toBeCloseTo(30, 6);
    await page.screenshot({ path: path.join(os.tmpdir(), 'kv-inspector-kept.png') });
    // The text typed for the first object went to it or nowhere.
    await click(100, 100, 'Rect 1');
    expect(['77', '100']).toContain(await width.inputValue());
  });

  it('types a constrained width about the top-left corner and aligns without touching flush objects', async () => {
    const page = await open([[{ id: 1, x: 50, y: 60, w: 100 * MM, h: 40 * MM }]], [1]);
    await typeInto(page, 'Dimensions', 'Width', '50');
    const b = await kv<number[]>(page, 'Array.from(kv.editor.objectBounds(1))');
    expect([b[0], b[1]]).toEqual([50, 60]);
    expect((b[2] - b[0]) / MM).toBeCloseTo(50, 6);
    expect((b[3] - b[1]) / MM).toBeCloseTo(20, 6);
    await typeInto(page, 'Dimensions', 'Width', '');
    expect(await section(page, 'Dimensions').getByLabel('Width', { exact: true }).inputValue()).toBe('50');

    const flush = await open([[{ id: 1, x: 0, y: 0, w: 100, h: 50 }], [{ id: 2, x: 40, y: 200, w: 60, h: 20 }]], [1, 2]);
    const before = await objectJson(flush, 2);
    await flush.getByRole('button', { name: 'Align right' }).click();
    expect(await objectJson(flush, 2)).toBe(before);
    expect(await objectJson(flush, 1)).toContain('"transform":[1,0,0,1,0,0]');
    await flush.getByRole('button', { name: 'Align left' }).click();
    const left = await kv<number[]>(flush, 'Array.from(kv.editor.objectBounds(2))');
    expect(left[0]).toBe(0);
  });

  it('rounds the selected anchor with the node tool by the typed radius and clears the node selection', async () => {
    const page = await open([[{ id: 1, x: 0, y: 0, w: 100, h: 50 }]], [1]);
    const before = await kv<number>(page, 'kv.editor.nodeCount(1)');
    await kv(page, '(kv.store.setTool("node"), kv.store.setNodeSel({ si: 0, ai: 0 }))');
    const corner = section(page, 'Corner');
    await corner.getByLabel('Corner (mm)').fill('0');
    await corner.getByRole('button', { name: 'Round' }).click();
    expect(await kv(page, 'kv.editor.nodeCount(1)')).toBe(before);
    await corner.getByLabel('Corner (mm)').fill('3');
    await corner.getByRole('button', { name: 'Round' }).click();
    expect(await kv(page, 'kv.editor.nodeCount(1)')).toBeGreaterThan(before);
    expect(await kv(page, 'kv.state.nodeSel')).toBeNull();
  });

  it('chamfers or rounds a corner from the button or Enter, only for a size above 0, and resets the size with the unit', async () => {
    const page = await open([[{ id: 1, x: 0, y: 0, w: 100, h: 50 }]], [1]);
    const cases: { text: string; how: 'Round' | 'Chamfer' | 'Enter'; changes: boolean }[] = [
      { text: '-2', how: 'Chamfer', changes: false },
      { text: '', how: 'Enter', changes: false },
      { text: '3', how: 'Chamfer', changes: true },
      { text: '2', how: 'Enter', changes: true },
    ];
    for (const [k, c] of cases.entries()) {
      const before = await kv<number>(page, 'kv.editor.nodeCount(1)');
      await kv(page, `(kv.store.setTool("node"), kv.store.setNodeSel({ si: 0, ai: ${k} }))`);
      const field = section(page, 'Corner').getByLabel('Corner (mm)');
      await field.fill(c.text);
      if (c.how === 'Enter') await field.press('Enter');
      else await section(page, 'Corner').getByRole('button', { name: c.how }).click();
      const after = await kv<number>(page, 'kv.editor.nodeCount(1)');
      expect(after > before, `${c.how} ${c.text}`).toBe(c.changes);
      expect(await kv(page, 'kv.state.nodeSel') === null, `${c.how} ${c.text}`).toBe(c.changes);
      expect(await kv(page, 'kv.state.tool'), `${c.how} ${c.text}`).toBe('node');
    }
    await kv(page, '(kv.store.setNodeSel({ si: 0, ai: 0 }), kv.store.setUnit("in"))');
    expect(await section(page, 'Corner').getByLabel('Corner (in)').inputValue()).toBe('0.25');
  });

  it('shows an arrow scaled twice at twice its lengths and stores half a typed length', async () => {
    const page = await open([[{ id: 1, x: 0, y: 0, w: 10, h: 10 }]], []);
    const id = await kv<number>(page, `(() => { const e = kv.editor; const id = e.addArrow(100, 100, 0, ${40 * MM}, 4, 30, 30, 0);
      e.setObjectTransform(id, 2, 0, 0, 2, 100, 100); kv.store.bump(); kv.store.setSelection([id]); return id; })()`);
    const length = section(page, 'Arrow').getByLabel('Length (mm)', { exact: true });
    expect(await length.inputValue()).toBe('80');
    await length.fill('100');
    await length.press('Enter');
    const arrow = await kv<{ length: number }>(page, `kv.editor.objectArrow(${id})`);
    expect(arrow.length / MM).toBeCloseTo(50, 6);
  });

  it('shows a 30 px stroke at the slider end and builds, notes and cancels dashes', async () => {
    const page = await open([[{ id: 1, x: 0, y: 0, w: 100, h: 50 }], [{ id: 2, x: 0, y: 100, w: 100, h: 50 }]], [1, 2]);
    await kv(page, `(() => { const e = kv.editor; e.setStroke(1, '#000000', 30); e.setStroke(2, '#000000', 30);
      e.setStrokeDash(1, [5, 5]); e.setStrokeDash(2, [2, 8]); kv.store.bump(); })()`);
    const line = section(page, 'Line');
    expect(await line.getByLabel('Stroke width').inputValue()).toBe('24');
    expect(await line.getByLabel('Width', { exact: true }).inputValue()).toBe('30');

    await line.getByRole('button', { name: 'Edit…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Dash pattern' });
    await dialog.getByRole('button', { name: 'Dashed' }).click();
    await dialog.getByRole('button', { name: 'Dotted' }).click();
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    expect(await kv(page, '[Array.from(kv.editor.strokeDash(1)), Array.from(kv.editor.strokeDash(2))]'))
      .toEqual([[5, 5], [2, 8]]);

    await line.getByRole('button', { name: 'Edit…' }).click();
    await dialog.getByRole('button', { name: 'Clear' }).click();
    for (let i = 0; i < 3; i++) await dialog.getByRole('button', { name: 'Add step' }).click();
    await dialog.getByLabel('Dash 1 (mm)').fill('3');
    await dialog.getByLabel('Dash 2 (mm)').fill('6');
    await expect.poll(() => dialog.textContent()).toContain(
      'An odd number of steps repeats to an even one, so this reads as the list twice.');
    await dialog.getByRole('button', { name: 'Apply' }).click();
    const dash = await kv<number[]>(page, 'Array.from(kv.editor.strokeDash(2))');
    expect(dash.map((v) => v / MM)).toEqual([3, 1.5, 6].map((v) => expect.closeTo(v, 6)));
    expect(await line.textContent()).toContain('3 1.5 6 mm');
  });

  it('adds a drop shadow from its tab in one undo step and turns the 3-D view on at the isometric preset', async () => {
    const page = await open([[{ id: 1, x: 0, y: 0, w: 100, h: 50 }]], [1], { prefs: { enable3d: 'true' } });
    await page.getByRole('button', { name: 'Effects' }).click();
    await page.getByRole('tab', { name: 'Shadow' }).click();
    expect(await kv(page, 'kv.editor.objectShadow(1)?.kind')).toBe('drop');
    await kv(page, 'kv.store.undo()');
    expect(await kv(page, 'kv.editor.objectShadow(1)')).toBeUndefined();

    await kv(page, 'kv.store.setSelection([1])');
    await page.getByRole('button', { name: 'Effects' }).click();
    await page.getByRole('tab', { name: '3D' }).click();
    await page.getByLabel('Extrude into 3D').check();
    expect(await kv(page, 'kv.store.show3d')).toBe(true);
    expect(await kv(page, '[kv.store.camTilt, kv.store.camTurn]')).toEqual([35.264, -45]);
    expect((await kv<{ depth: number }>(page, 'kv.editor.objectExtrude(1)')).depth / MM).toBeCloseTo(6, 6);
  });
});

describe('Stroke Profile tool', () => {
  it('adds a stop of width 8 near an unstroked path and sets twice the drag distance', async () => {
    const page = await open([[{ id: 1, x: 100, y: 100, w: 200, h: 100 }]], [1]);
    await kv(page, 'kv.setView({ scale: 1, tx: 0, ty: 0 })');
    await kv(page, 'kv.store.setTool("profile")');
    const box = (await page.locator('.pm-canvas-container').boundingBox())!;
    const at = (x: number, y: number) => [box.x + x, box.y + y] as const;
    await page.mouse.click(...at(150, 102));
    const first = await kv<{ stops: { width: number }[] }>(page, 'kv.editor.strokeProfile(1)');
    expect(first.stops.map((s) => s.width)).toEqual([8]);
    await page.mouse.move(...at(250, 98));
    await page.mouse.down();
    await page.mouse.move(...at(250, 120), { steps: 4 });
    await page.mouse.up();
    const second = await kv<{ stops: { width: number; t: number }[] }>(page, 'kv.editor.strokeProfile(1)');
    expect(second.stops.map((s) => s.width).sort((a, b) => a - b)).toEqual([8, 40]);
    await page.keyboard.press('Delete');
    expect((await kv<{ stops: unknown[] }>(page, 'kv.editor.strokeProfile(1)')).stops).toHaveLength(1);
  });
  it('shows the chosen width point in the toolbar, sets its width there and removes it', async () => {
    const page = await open([[{ id: 1, x: 100, y: 100, w: 200, h: 100 }]], [1]);
    await kv(page, 'kv.setView({ scale: 1, tx: 0, ty: 0 })');
    await kv(page, 'kv.store.setTool("profile")');
    const box = (await page.locator('.pm-canvas-container').boundingBox())!;
    const options = page.locator('.pm-tool-options');
    const width = options.getByLabel('Point width');
    expect(await width.count()).toBe(0);
    await page.mouse.click(box.x + 150, box.y + 102);
    // 8 px in this millimetre document, to three decimals.
    expect(await width.inputValue()).toBe('2.117');
    // The field appears beside the other controls: the canvas stays where the pointer found it.
    expect((await page.locator('.pm-canvas-container').boundingBox())!.y).toBe(box.y);
    await width.fill('5');
    await width.press('Enter');
    const stops = await kv<{ stops: { width: number }[] }>(page, 'kv.editor.strokeProfile(1)');
    expect(stops.stops.map((s) => s.width / MM)).toEqual([expect.closeTo(5, 9)]);
    await width.fill('0');
    await width.press('Enter');
    expect((await kv<{ stops: { width: number }[] }>(page, 'kv.editor.strokeProfile(1)')).stops[0].width / MM).toBeCloseTo(5, 9);
    expect(await width.inputValue()).toBe('5');
    await page.screenshot({ path: path.join(os.tmpdir(), 'kv-profile-options.png') });
    await kv(page, 'kv.store.undo()');
    expect((await kv<{ stops: { width: number }[] }>(page, 'kv.editor.strokeProfile(1)')).stops[0].width).toBeCloseTo(8, 9);
    await kv(page, 'kv.store.redo()');
    await kv(page, 'kv.store.setSelection([1])');
    // Choose the stop again by its handle: half the width along the normal from the path, on the page.
    const handle = await kv<number[]>(page, `(() => { const e = kv.editor; const s = e.strokeProfile(1).stops[0];
      const p = (t) => e.strokeProfilePoint(1, s.subpath, t); const c = p(s.t), a = p(s.t - 0.01), b = p(s.t + 0.01);
      const dx = b[0] - a[0], dy = b[1] - a[1], l = Math.hypot(dx, dy);
      const x = c[0] - dy / l * s.width / 2, y = c[1] + dx / l * s.width / 2; const m = e.objectTransform(1);
      return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]]; })()`);
    await page.mouse.click(box.x + handle[0], box.y + handle[1]);
    await options.getByRole('button', { name: 'Remove' }).click();
    expect((await kv<{ stops: unknown[] }>(page, 'kv.editor.strokeProfile(1)')).stops).toEqual([]);
    expect(await width.count()).toBe(0);
  });
});

describe('shadow handle and the closing picture', () => {
  it('drags the shadow handle as one undo step; a star with a cell fill casts a shadow seen beside it', async () => {
    const page = await open([[{ id: 1, x: 0, y: 0, w: 10, h: 10 }]], [], { prefs: { showFill: 'true' } });
    await kv(page, 'kv.setView({ scale: 1, tx: 0, ty: 0 })');
    const id = await kv<number>(page, `(() => { const e = kv.editor; const id = e.addStar(400, 300, 5, 150, 60);
      e.setFill(id, '#f59e0b'); e.setStroke(id, '#111827', 2); e.setShadowKind(id, 'cast');
      e.setObjectShadow(id, { ...e.objectShadow(id), color: '#7c3aedff' });
      e.setObjectHatch(id, { pattern: 'voronoi', spacing: 6, angleDeg: 45, color: '#1d4ed8', width: 1, role: 'draw',
        voronoi: { seeds: 60, rngSeed: 1, relax: 2, minSize: 0, maxSize: 0, round: 0, gap: 0, clipToShape: true, draw: 'cells' } });
      e.removeObject(1); kv.store.bump(); kv.store.setSelection([id]); return id; })()`);
    const box = (await page.locator('.pm-canvas-container').boundingBox())!;
    const handle = await kv<number[]>(page, `Array.from(kv.editor.shadowHandle(${id}))`);
    expect(handle).toHaveLength(2);
    const before = JSON.stringify(await kv(page, `kv.editor.objectShadow(${id})`));
    await page.mouse.move(box.x + handle[0], box.y + handle[1]);
    await page.mouse.down();
    await page.mouse.move(box.x + handle[0] + 40, box.y + handle[1] + 10, { steps: 5 });
    await page.mouse.up();
    const after = JSON.stringify(await kv(page, `kv.editor.objectShadow(${id})`));
    expect(after).not.toBe(before);
    await kv(page, 'kv.store.undo()');
    expect(JSON.stringify(await kv(page, `kv.editor.objectShadow(${id})`))).toBe(before);
    await kv(page, `(kv.store.redo(), kv.store.setSelection([${id}]))`);

    await page.getByRole('button', { name: 'Effects' }).click();
    await page.getByRole('tab', { name: 'Fill' }).click();
    await kv(page, 'kv.redraw()');
    const b = await kv<number[]>(page, `Array.from(kv.editor.objectBounds(${id}))`);
    // The shadow's colour outside the object's own bounds, once the canvas has drawn it.
    await expect.poll(() => page.evaluate((bounds) => {
      const canvas = document.querySelector('canvas.pm-canvas') as HTMLCanvasElement;
      const ctx = canvas.getContext('2d')!;
      const k = canvas.width / canvas.clientWidth;
      const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      for (let y = 0; y < canvas.height; y += 2) {
        for (let x = 0; x < canvas.width; x += 2) {
          const inside = x / k >= bounds[0] && x / k <= bounds[2] && y / k >= bounds[1] && y / k <= bounds[3];
          const i = (y * canvas.width + x) * 4;
          if (!inside && Math.abs(data[i] - 124) < 12 && Math.abs(data[i + 1] - 58) < 12 && Math.abs(data[i + 2] - 237) < 12) {
            return [x / k, y / k];
          }
        }
      }
      return null;
    }, b)).not.toBeNull();
    await page.screenshot({ path: path.join(os.tmpdir(), 'kv-inspector-star.png') });
  });
});

describe('line fills', () => {
  it('hides the fields a pattern ignores, counts strokes and shows the matching profile', async () => {
    const profiles = JSON.stringify([{ id: 'p1', name: 'Lines, 1.5 mm, 45°', pattern: 'lines', spacing: 1.5, unit: 'mm',
      angleDeg: 45 }, { bad: true }]);
    const page = await open([[{ id: 1, x: 0, y: 0, w: 100, h: 10 }]], [1], { prefs: { fillProfiles: profiles } });
    await page.getByRole('button', { name: 'Effects' }).click();
    await page.getByRole('tab', { name: 'Fill' }).click();
    const fill = page.getByRole('tabpanel').or(page.locator('[aria-label="Fill"].pm-effect-tab'));
    expect(await kv(page, 'kv.editor.objectHatch(1)?.pattern')).toBe('lines');
    const spacing = fill.getByLabel('Spacing (mm)');
    const angle = fill.getByLabel('Angle°');
    await fill.getByRole('button', { name: 'Cells' }).click();
    expect([await spacing.count(), await angle.count()]).toEqual([0, 0]);
    await fill.getByRole('button', { name: 'Concentric' }).click();
    expect([await spacing.count(), await angle.count()]).toEqual([1, 0]);
    await fill.getByRole('button', { name: 'Zigzag' }).click();
    await kv(page, `(() => { const h = kv.editor.objectHatch(1); kv.editor.setObjectHatch(1, { ...h, angleDeg: 90, spacing: 30 });
      kv.store.bump(); })()`);
    expect(await fill.locator('.pm-hatch-count').textContent()).toBe('1 stroke, pen down once');

    await fill.getByRole('button', { name: 'Lines', exact: true }).click();
    await kv(page, `(() => { const h = kv.editor.objectHatch(1); kv.editor.setObjectHatch(1, { ...h, angleDeg: 45, spacing: 5.669 });
      kv.store.bump(); })()`);
    const select = fill.getByLabel('Fill profile');
    expect(await select.evaluate((s: HTMLSelectElement) => s.selectedOptions[0].textContent)).toBe('Lines, 1.5 mm, 45°');
    expect(await select.locator('option').count()).toBe(2);
  });
});

describe('colour chooser', () => {
  it('keeps a shadow\'s opacity, closes when the edited line fill goes and offers Pick only with an eye dropper', async () => {
    const page = await open([[{ id: 1, x: 0, y: 0, w: 100, h: 50 }]], [1], {});
    await kv(page, `(() => { const e = kv.editor; e.setShadowKind(1, 'drop');
      e.setObjectShadow(1, { ...e.objectShadow(1), color: '#11182780' }); kv.store.bump(); })()`);
    await page.getByRole('button', { name: 'Effects' }).click();
    await page.getByRole('button', { name: 'Shadow color' }).click();
    const chooser = page.getByRole('dialog', { name: 'Color Chooser' });
    await chooser.getByLabel('#').fill('00f');
    expect(await kv(page, 'kv.editor.objectShadow(1).color')).toBe('#0000ff80');

    await page.getByRole('tab', { name: 'Fill' }).click();
    await page.getByRole('button', { name: 'Line fill color' }).click();
    await expect.poll(() => chooser.textContent()).toContain('Line fill');
    await page.locator('.pm-effect-tab').getByRole('button', { name: 'Remove' }).click();
    await expect.poll(() => chooser.count()).toBe(0);

    const plain = await open([[{ id: 1, x: 0, y: 0, w: 100, h: 50 }]], [1]);
    await plain.evaluate(() => { delete (window as { EyeDropper?: unknown }).EyeDropper; });
    await plain.getByRole('button', { name: 'Fill color' }).click();
    const panel = plain.getByRole('dialog', { name: 'Color Chooser' });
    await panel.getByLabel('#').fill('0F8');
    expect(await kv(plain, 'kv.editor.objectRenderItem(1).fill')).toMatch(/^(#00ff88|rgba?\(0, 255, 136)/);
    expect(await panel.getByRole('button', { name: 'Pick' }).count()).toBe(0);
    expect(await panel.getByRole('button', { name: 'None' }).count()).toBe(1);
  });
});


// Bottom first: Rect 1 alone, a group of Rect 2 and Rect 3, Rect 4 alone.
const fixture = project(1152, 1152, [
  [{ id: 1, x: 0, y: 0, w: 50, h: 50 }],
  [{ id: 2, x: 100, y: 0, w: 50, h: 50 }, { id: 3, x: 200, y: 0, w: 50, h: 50 }],
  [{ id: 4, x: 300, y: 0, w: 50, h: 50 }],
]);

type Layer = { id: number; isGroup: boolean; objects: { id: number; name: string }[] };
const tree = (page: Page) => kv<Layer[]>(page, 'kv.editor.layerTree()');
const order = async (page: Page) => (await tree(page)).map((l) => l.objects.map((o) => o.id));
const row = (page: Page, key: string) => page.locator(`[data-row="${key}"]`);

async function dragRow(page: Page, from: string, to: string, half: 'upper' | 'lower') {
  const a = (await row(page, from).locator('.pm-grip').boundingBox())!;
  const b = (await row(page, to).boundingBox())!;
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(b.x + b.width / 2, b.y + (half === 'upper' ? 0.25 : 0.75) * b.height, { steps: 8 });
  await page.mouse.up();
}

describe('Objects panel', () => {
  it('lists the stack top first and reorders layers and group members by dragging', async () => {
    const page = await openWithProject(suite, fixture, { viewport: VIEWPORT });
    const keys = await page.locator('[data-row]').evaluateAll((els) => els.map((e) => e.getAttribute('data-row')));
    expect(keys).toEqual(['o4', 'g6', 'o3', 'o2', 'o1']);
    expect(await order(page)).toEqual([[1], [2, 3], [4]]);

    await dragRow(page, 'o1', 'o4', 'upper');
    expect(await order(page)).toEqual([[2, 3], [4], [1]]);
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(true);

    await dragRow(page, 'o3', 'o1', 'upper');
    expect(await order(page)).toEqual([[2], [4], [1], [3]]);
    expect(await kv(page, 'kv.editor.groupLayerOf(3)')).toBeUndefined();
  });

  it('selects, shift-toggles a group, hides, locks and renames only on a real change', async () => {
    const page = await openWithProject(suite, fixture, { viewport: VIEWPORT });
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(false);
    await row(page, 'o4').getByRole('button', { name: 'Rename' }).click();
    await page.getByLabel('Name', { exact: true }).press('Enter');
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(false);

    await row(page, 'o4').locator('.pm-thumb').click();
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([4]);
    await row(page, 'g6').locator('.pm-object-name').click({ modifiers: ['Shift'] });
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([4, 2, 3]);
    await row(page, 'g6').locator('.pm-object-name').click({ modifiers: ['Shift'] });
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([4]);

    await row(page, 'o1').getByRole('button', { name: 'Hide' }).click();
    await row(page, 'o1').getByRole('button', { name: 'Lock' }).click();
    const one = (await tree(page))[0].objects[0] as unknown as { visible: boolean; locked: boolean };
    expect([one.visible, one.locked]).toEqual([false, true]);
    expect(await row(page, 'o1').getByRole('button', { name: 'Show' }).count()).toBe(1);

    await row(page, 'o4').getByRole('button', { name: 'Rename' }).click();
    await page.getByLabel('Name', { exact: true }).fill('Sign <b>');
    await page.getByLabel('Name', { exact: true }).press('Enter');
    expect((await tree(page)).at(-1)!.objects[0].name).toBe('Sign <b>');
    expect(await row(page, 'o4').locator('.pm-object-name').textContent()).toBe('Sign <b>');
  });

  it('shows each edit of one object at once: its row, its picture and the document colours, and an undo', async () => {
    const page = await openWithProject(suite, fixture, { viewport: VIEWPORT });
    const palette = page.getByRole('complementary', { name: 'Document colors' });
    const swatches = () => palette.locator('.pm-swatch').evaluateAll((els) =>
      els.map((e) => `${e.getAttribute('aria-label')} ${e.getAttribute('title')!.split('\n')[0].split(' · ')[1]}`));
    const fillOf = (key: string) => row(page, key).locator('.pm-thumb path').first().getAttribute('fill');
    const before = await swatches();
    expect(before.length).toBeGreaterThan(0);
    const red = before[0].split(' ')[0];

    await row(page, 'o3').locator('.pm-thumb').click();
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([3]);
    // A fill edit as the colour controls make it: the palette gains the colour, the row's picture shows it.
    await kv(page, 'kv.store.setPaint("fill", "#1f6feb", true)');
    await expect.poll(swatches).toContain('#1f6feb 1 fill');
    await expect.poll(() => fillOf('o3')).toBe('rgba(31, 111, 235, 1)');
    expect(await swatches()).toContain(`${red} 3 fills`);
    // Then the same object renamed and hidden by single-object edits: the kept rows must not hide them.
    await kv(page, 'kv.editor.setObjectName(3, "Pen 2")');
    await kv(page, 'kv.store.bump()');
    await expect.poll(() => row(page, 'o3').locator('.pm-object-name').textContent()).toBe('Pen 2');
    await kv(page, 'kv.editor.setVisible(3, false)');
    await kv(page, 'kv.store.bump()');
    await row(page, 'o3').getByRole('button', { name: 'Show' }).waitFor();
    // A second colour edit of it, then undo back over the rename and the hiding to the first colour.
    await kv(page, 'kv.store.setPaint("fill", "#d4a017", true)');
    await expect.poll(swatches).toContain('#d4a017 1 fill');
    expect(await swatches()).not.toContain('#1f6feb 1 fill');
    for (let i = 0; i < 3; i++) await kv(page, 'kv.store.undo()');
    await expect.poll(() => row(page, 'o3').locator('.pm-object-name').textContent()).not.toBe('Pen 2');
    await row(page, 'o3').getByRole('button', { name: 'Hide' }).waitFor();
    await expect.poll(swatches).toContain('#1f6feb 1 fill');
    expect(await swatches()).not.toContain('#d4a017 1 fill');
    await expect.poll(() => fillOf('o3')).toBe('rgba(31, 111, 235, 1)');
    // Plot badges: one given to another object shows, stays over an edit of this one, and goes with it.
    const badge = (key: string) => row(page, key).locator('.pm-plot-badge');
    await kv(page, 'kv.editor.setObjectPlot(2, "cut", 40)');
    await kv(page, 'kv.store.bump()');
    await expect.poll(() => badge('o2').getAttribute('title')).toContain('force 40');
    await row(page, 'o3').locator('.pm-thumb').click();
    await kv(page, 'kv.store.setPaint("fill", "#d4a017", true)');
    await expect.poll(swatches).toContain('#d4a017 1 fill');
    expect(await badge('o2').getAttribute('title')).toContain('force 40');
    await kv(page, 'kv.editor.clearObjectPlot(2)');
    await kv(page, 'kv.store.bump()');
    await expect.poll(() => badge('o2').count()).toBe(0);
  });

  it('opens renaming on two presses of a name 300 ms apart, not 500 ms apart', async () => {
    const page = await openWithProject(suite, fixture, { viewport: VIEWPORT });
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 1000);
    const name = row(page, 'o2').locator('.pm-object-name');
    const rename = page.getByLabel('Name', { exact: true });
    await name.click();
    await page.clock.runFor(500);
    await name.click();
    expect(await rename.count()).toBe(0);
    await page.clock.runFor(300);
    await name.click();
    expect(await rename.count()).toBe(1);
    await rename.press('Escape');
    expect(await rename.count()).toBe(0);
  });
});
