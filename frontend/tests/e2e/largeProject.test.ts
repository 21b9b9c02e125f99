// A large project opened with File → Open beside a tab with work in it, on
// the real engine: the page keeps its turns while the engine reads the
// project and its first render items (the first tab is edited in one of
// them), the new tab comes only when both are complete and holds what a load
// in one call gives, its canvas and Objects panel show what a whole load
// shows, and the panel, one row per layer, draws the rows in view and still
// scrolls, selects and hides with the mouse.
import type { Page } from 'playwright-core';
import { expect, it } from 'vitest';
import { canvasPixels, chooseFromFileMenu, fakeAnswer, kv, openWithProject, pageSuite, settled } from './harness';
import { WORK_TAB as WORK } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });

/** 12,000 layers of one zigzag path each (24 anchors): about 20 MB of project text. */
const LAYERS = 12_000;
function largeProject(): string {
  const layers = Array.from({ length: LAYERS }, (_, i) => ({
    id: 2 * i + 2, name: `Part ${i + 1}`, objects: [{
      id: 2 * i + 1, name: `Part ${i + 1}`, transform: [1, 0, 0, 1, (i % 100) * 12, Math.floor(i / 100) * 12],
      geometry: { type: 'path', subpaths: [{ closed: false, anchors: Array.from({ length: 24 }, (_, k) => ({
        point: { x: k * 0.4, y: (k % 2) * 8 + (i % 7) * 0.01 }, handle_in: null, handle_out: null })) }] },
      style: { fill: null, stroke: { color: { r: 0, g: 0, b: 0, a: 255 }, width: 0.5 } },
    }],
  }));
  return JSON.stringify({ korvantile: 2, active: 0, sheets: [{ name: 'Parts', doc: {
    width: 1200, height: 1440, background: { r: 255, g: 255, b: 255, a: 255 }, next_id: 2 * LAYERS + 2, layers } }] });
}

/**
 * The page's turns while its engine reads the file (the open shows as
 * reading), and whether the first tab took an edit in one of them.
 */
function watchTurns(page: Page): Promise<void> {
  return page.evaluate(() => {
    const w = window as unknown as Record<string, unknown>;
    const kvHandle = w.__kv as { editor: { addRect(x: number, y: number, w: number, h: number): number };
      store: { bump(): void }; state: { importing: { reading: boolean } | null } };
    const seen = { turns: 0, edited: false, tabsWhenEdited: 0 };
    w.__turns = seen;
    const tick = () => {
      if (document.querySelectorAll('.pm-project-tab').length > 1) return;
      if (kvHandle.state.importing?.reading) {
        seen.turns++;
        // In the middle of the read, the user's tab still takes an edit.
        if (seen.turns === 3) {
          kvHandle.editor.addRect(100, 50, 20, 20);
          kvHandle.store.bump();
          seen.edited = true;
          seen.tabsWhenEdited = document.querySelectorAll('.pm-project-tab').length;
        }
      }
      channel.port2.postMessage(null);
    };
    // A message per turn: the page's own tasks come in between, in order.
    const channel = new MessageChannel();
    channel.port1.onmessage = tick;
    channel.port2.postMessage(null);
  });
}

/**
 * Counts the render-item asks of the editors made from now on, in parts and
 * whole, before a second tab shows.
 */
function countItemAsks(page: Page): Promise<void> {
  return page.evaluate(() => {
    const w = window as unknown as Record<string, unknown>;
    const engine = (w.__kv as { store: { engine: { createEditor(a: number, b: number): Record<string, unknown> } } })
      .store.engine;
    const asks = { partsBeforeTab: 0, wholeBeforeTab: 0 };
    w.__itemAsks = asks;
    const own = engine.createEditor.bind(engine);
    engine.createEditor = (a: number, b: number) => {
      const ed = own(a, b);
      for (const [name, field] of [['renderItemsDeltaPart', 'partsBeforeTab'], ['renderItemsDelta', 'wholeBeforeTab']] as const) {
        const ask = ed[name] as (...x: unknown[]) => unknown;
        ed[name] = (...x: unknown[]) => {
          if (document.querySelectorAll('.pm-project-tab').length < 2) asks[field] += 1;
          return ask(...x);
        };
      }
      return ed;
    };
  });
}

it('opens a large project a slice at a time beside a tab that keeps editing, as a whole load reads it', async () => {
  const page = await openWithProject(suite, WORK, { viewport: { width: 1280, height: 860 } });
  const text = largeProject();
  await fakeAnswer(page, 'plugin:dialog|open', '/w/parts.kv');
  await fakeAnswer(page, 'read_text_file', text);
  await watchTurns(page);
  await countItemAsks(page);
  await chooseFromFileMenu(page, 'Open…');
  await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 2, undefined,
    { timeout: 120_000 });
  // Its first render items came in parts while it read, none in one call before the tab showed.
  const asks = await kv<{ partsBeforeTab: number; wholeBeforeTab: number }>(page, 'window.__itemAsks');
  expect(asks.partsBeforeTab).toBeGreaterThan(5);
  expect(asks.wholeBeforeTab).toBe(0);
  const turns = await kv<{ turns: number; edited: boolean; tabsWhenEdited: number }>(page, 'window.__turns');
  // Each slice of the engine's reading ends a task; read in one call, the page had no turn in it.
  expect(turns.edited).toBe(true);
  expect(turns.tabsWhenEdited).toBe(1);
  expect(turns.turns).toBeGreaterThan(10);

  // The new tab is the project a load in one call reads.
  const same = await page.evaluate((whole) => {
    const kvHandle = (window as unknown as { __kv: { editor: { toJsonCompact(): Uint8Array }; store: unknown } }).__kv;
    const engine = (kvHandle.store as { engine: { createEditor(w: number, h: number): {
      loadJson(t: string): void; toJsonCompact(): Uint8Array; free(): void } } }).engine;
    const ed = engine.createEditor(100, 100);
    ed.loadJson(whole);
    const a = ed.toJsonCompact(), b = kvHandle.editor.toJsonCompact();
    ed.free();
    return a.length === b.length && a.every((v, i) => v === b[i]);
  }, text);
  expect(same).toBe(true);
  await expect.poll(() => page.locator('.pm-project-tab-active .pm-project-tab-name').textContent()).toBe('parts.kv');

  // The Objects panel has a row per layer but draws only those in view.
  const rows = page.locator('.pm-objects .pm-object-row');
  await expect.poll(() => rows.first().textContent()).toContain(`Part ${LAYERS}`);
  expect(await rows.count()).toBeLessThan(80);
  await page.screenshot({ path: '/tmp/large-project-open.png' });

  // The tab shows what the same project read and drawn in one call shows: the canvas pixel for
  // pixel and the same rows (a tab restored from its text is read and its items asked whole).
  await settled(page);
  const shown = { rows: await rows.allTextContents(), pixels: await canvasPixels(page, 'large', 'keep') };
  await page.evaluate((whole) => {
    const store = (window as unknown as { __kv: { store: {
      restoreProjects(list: { docPath: string | null; doc: string }[]): boolean } } }).__kv.store;
    store.restoreProjects([{ docPath: '/w/whole.kv', doc: whole }]);
  }, text);
  await expect.poll(() => page.locator('.pm-project-tab-active .pm-project-tab-name').textContent()).toBe('whole.kv');
  await expect.poll(() => rows.first().textContent()).toContain(`Part ${LAYERS}`);
  await settled(page);
  expect(await rows.allTextContents()).toEqual(shown.rows);
  expect(await canvasPixels(page, 'large', 'compare')).toEqual({ worst: 0, apart: 0 });
  await page.evaluate(() => {
    const kvHandle = (window as unknown as { __kv: { store: { closeProject(i: number): void };
      state: { projects: unknown[] } } }).__kv;
    kvHandle.store.closeProject(kvHandle.state.projects.length - 1);
  });
  await expect.poll(() => page.locator('.pm-project-tab-active .pm-project-tab-name').textContent()).toBe('parts.kv');

  // Scrolled by the wheel to the bottom of the stack, the first part's row comes into view.
  const scroller = page.locator('.pm-object-scroll');
  const box = (await scroller.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + Math.min(40, box.height / 2));
  for (let i = 0; i < 200 && !(await page.locator('.pm-object-name', { hasText: /^Part 1$/ }).count()); i++) {
    await page.mouse.wheel(0, 30 * LAYERS);
  }
  const first = page.locator('.pm-object-row', { has: page.locator('.pm-object-name', { hasText: /^Part 1$/ }) });
  await expect.poll(() => first.count()).toBe(1);
  expect(await rows.count()).toBeLessThan(80);

  // A click selects its object; its Hide button hides it.
  await first.locator('.pm-object-name').click();
  await expect.poll(() => kv<number | null>(page, 'kv.state.selectedId')).toBe(1);
  await expect.poll(() => first.getAttribute('class')).toContain('pm-row-on');
  await first.getByRole('button', { name: 'Hide' }).click();
  await expect.poll(() => kv<string>(page, 'JSON.stringify(kv.editor.layerTree().at(0).objects[0].visible)')).toBe('false');
  await page.screenshot({ path: '/tmp/large-project-bottom.png' });

  // The first tab has its work and the edit made while the project was read.
  await page.locator('.pm-project-tab').first().click();
  await expect.poll(() => kv<number>(page, 'kv.editor.objectCenters().length')).toBe(2 * 5);
  await page.close();
}, 240_000);
