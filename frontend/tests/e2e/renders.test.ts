// What renders when: a selection change renders what shows the selection,
// a keystroke in a field renders that field, counted by component name.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';
import { renders, resetRenders } from './renders';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };

// Twenty separate squares in a row of layers.
const squares = project(1152, 1152, Array.from({ length: 20 }, (_, i) => [
  { id: i + 1, x: 40 + (i % 5) * 200, y: 40 + Math.floor(i / 5) * 200, w: 120, h: 120 },
]));

async function at(page: Page, x: number, y: number): Promise<[number, number]> {
  const v = await kv<{ scale: number; tx: number; ty: number }>(page, 'kv.view');
  const box = (await page.locator('.pm-canvas-container').boundingBox())!;
  return [box.x + x * v.scale + v.tx, box.y + y * v.scale + v.ty];
}

/** Two animation frames: whatever a change asked to render has rendered. */
const settle = (page: Page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

async function open(): Promise<Page> {
  const page = await openWithProject(suite, squares, { viewport: VIEWPORT, countRenders: true });
  await page.mouse.click(...(await at(page, 100, 100)));
  await page.waitForFunction(() => (window as never as { __kv: { state: { selectedId: number } } }).__kv.state.selectedId === 1);
  await settle(page);
  return page;
}

/** The components that rendered on their own (not as children of one that rendered). */
const rootsOf = async (page: Page) => Object.keys((await renders(page)).roots).sort();

// Each shows the selection: the Inspector and the Text panel, the Objects
// rows' highlight, the selected object's paint, and the node and boolean
// fly-outs' enabled entries.
const SHOWS_SELECTION = ['BooleanItems', 'Inspector', 'NodeToolItems', 'ObjectsPanel', 'PaintSwatches', 'TextPanel'];

describe('renders', () => {
  it('a selection change renders only what shows the selection', async () => {
    const page = await open();
    const target = await at(page, 300, 100);
    await page.mouse.move(...target);
    await settle(page);
    await resetRenders(page);
    await page.mouse.down();
    await page.mouse.up();
    await page.waitForFunction(() => (window as never as { __kv: { state: { selectedId: number } } }).__kv.state.selectedId === 2);
    await settle(page);
    const roots = await rootsOf(page);
    expect(roots.filter((name) => !SHOWS_SELECTION.includes(name))).toEqual([]);
    expect(roots).toEqual(expect.arrayContaining(['Inspector', 'ObjectsPanel']));
    // The Objects rows keep their content: only the highlight moves.
    expect((await renders(page)).counts.RowBody).toBeUndefined();
    await page.close();
  });

  it('typing in an Inspector field renders the field alone', async () => {
    const page = await open();
    const width = page.getByRole('region', { name: 'Dimensions', exact: true }).getByLabel('Width', { exact: true });
    await width.click();
    await width.selectText();
    await settle(page);
    await resetRenders(page);
    await page.keyboard.type('123');
    await settle(page);
    const { counts, roots } = await renders(page);
    expect(Object.keys(roots)).toEqual(['NumberField']);
    expect(Object.keys(counts)).toEqual(['NumberField']);
    expect(await width.inputValue()).toBe('123');
    await page.close();
  });
});
