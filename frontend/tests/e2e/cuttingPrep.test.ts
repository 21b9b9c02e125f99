// Preparing a sheet as a user meets it: box templates placed as named
// groups, nesting and its sentences, a weed box followed by its weed lines.
// Real engine; results read through the page's engine handle.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { distDir, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };
const SHOTS = path.join(distDir(), '..', 'test-screens');

interface Layer { id: number; name: string; is_group: boolean; objects: { id: number; name: string; locked?: boolean }[] }

async function open(text: string): Promise<Page> {
  const page = await openWithProject(suite, text, { viewport: VIEWPORT });
  // A missing element fails at its own line rather than at the test's time limit.
  page.setDefaultTimeout(10_000);
  return page;
}

async function layers(page: Page): Promise<Layer[]> {
  const doc = JSON.parse(await kv<string>(page, 'kv.editor.toJson()'));
  return doc.sheets[doc.active].doc.layers;
}

function inMillimetres(text: string): string {
  const doc = JSON.parse(text);
  doc.settings = { ...doc.settings, unit: 'mm' };
  return JSON.stringify(doc);
}

function withLocked(text: string, id: number): string {
  const doc = JSON.parse(text);
  for (const l of doc.sheets[0].doc.layers) for (const o of l.objects) if (o.id === id) o.locked = true;
  return JSON.stringify(doc);
}

describe('sheet preparation', () => {
  it('places a tray from the Box templates dialog as one named group', async () => {
    const page = await open(inMillimetres(project(1200, 1000, [])));
    await page.getByRole('button', { name: 'Box', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Box templates' });
    await dialog.getByLabel('Template').selectOption('tray');
    await expect.poll(() => dialog.getByLabel('Length (mm)').inputValue()).toBe('100');
    await dialog.getByRole('img', { name: 'Net preview' }).waitFor();
    expect(await dialog.getByText(/^Net: /).textContent()).toMatch(/^Net: \d+\.\d\d × \d+\.\d\d mm\. Artboard: 317\.50 × 264\.58 mm\.$/);
    fs.mkdirSync(SHOTS, { recursive: true });
    await dialog.screenshot({ path: path.join(SHOTS, 'box-templates-tray.png') });

    await dialog.getByLabel('Height (mm)').fill('0');
    await expect.poll(() => dialog.getByRole('alert').textContent()).toBe('The height must be greater than zero.');
    expect(await dialog.getByRole('button', { name: 'Add template' }).isDisabled()).toBe(true);
    await dialog.getByLabel('Height (mm)').fill('30');

    await dialog.getByRole('button', { name: 'Add template' }).click();
    await dialog.waitFor({ state: 'detached' });
    const group = (await layers(page)).find((l) => l.is_group)!;
    expect(group.name).toBe('Tray 100 × 70 × 30 mm');
    expect(group.objects.map((o) => o.name)).toEqual(['Cut lines', 'Fold lines']);
    expect((await kv<number[]>(page, 'kv.state.selectedIds')).sort()).toEqual(group.objects.map((o) => o.id).sort());
  });

  it('nests the artboard and names what stayed put', async () => {
    const text = withLocked(project(960, 960, [[{ id: 1, name: 'Anchor', x: 400, y: 400, w: 100, h: 100 }],
      [{ id: 2, x: 700, y: 700, w: 50, h: 50 }]]), 1);
    const page = await open(text);
    await page.getByRole('button', { name: 'Nest', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Nest' });
    await dialog.getByText('Select objects on the canvas first. With nothing selected, everything on the artboard is nested.').waitFor();
    expect(await dialog.getByLabel('Nest selected objects only').isDisabled()).toBe(true);
    await dialog.getByRole('button', { name: 'Nest', exact: true }).click();
    await dialog.getByText('One object was nested.').waitFor();
    fs.mkdirSync(SHOTS, { recursive: true });
    await dialog.screenshot({ path: path.join(SHOTS, 'nest-summary.png') });
    await dialog.getByText('One object is locked, so it stayed put and was packed around: Anchor.').waitFor();
    expect(await dialog.getByRole('button', { name: 'Nest again' }).isVisible()).toBe(true);
    const moved = await kv<number[]>(page, 'Array.from(kv.editor.objectTransform(2))');
    // The default gap of 0.125 in: half of it round the part, half inside the artboard's edge.
    expect(moved[4]).toBeCloseTo(12.102, 3);
    expect(await kv<number[]>(page, 'Array.from(kv.editor.objectTransform(1))')).toEqual([1, 0, 0, 1, 400, 400]);
    // One undo step puts it back.
    await dialog.getByRole('button', { name: 'Close' }).click();
    await kv(page, 'kv.store.undo()');
    expect((await kv<number[]>(page, 'Array.from(kv.editor.objectTransform(2))'))[4]).toBe(700);
  });

  it('adds a weed box, then weed lines from the panel', async () => {
    const page = await open(project(960, 960, [[{ id: 1, x: 300, y: 300, w: 200, h: 100 }]]));
    await kv(page, 'kv.store.setSelection([1])');
    await page.getByRole('button', { name: 'Weed box', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Weed box' });
    await dialog.getByText(/^Border: 2\.58 × 1\.54 in$/).waitFor();
    fs.mkdirSync(SHOTS, { recursive: true });
    await dialog.screenshot({ path: path.join(SHOTS, 'weed-box.png') });
    await dialog.getByRole('button', { name: 'Add weed box' }).click();
    const panel = page.getByRole('dialog', { name: 'Weed lines' });
    await panel.getByText('No lines yet.').waitFor();
    await panel.getByRole('button', { name: 'Add horizontal' }).click();
    await panel.getByText('1 horizontal, 0 vertical.').waitFor();
    await panel.screenshot({ path: path.join(SHOTS, 'weed-lines-panel.png') });
    await panel.getByRole('button', { name: 'Apply (Enter)' }).click();
    await panel.waitFor({ state: 'detached' });
    const names = (await layers(page)).map((l) => l.name);
    // The line through the artwork is cut in two, each below the box.
    expect(names).toEqual(['Layer', 'Weed Line', 'Weed Line', 'Weed box']);
    expect((await kv<number[]>(page, 'kv.state.selectedIds')).length).toBe(3);
  });
});
