// The effects project as a user opens it: every effect an item carries
// drawn on a DPR-2 screen, its 3-D faces once the view turns, and a
// selection change that repaints without asking the engine for new items.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { kv, nextFrame, openPage, openWithProject, pageSuite, type PageSuite } from './harness';

const suite = pageSuite({ mode: 'e2e' });
const effects = fs.readFileSync(path.join(import.meta.dirname, '../../../zarvik-editor/tests/fixtures/render_effects.kv'),
  'utf8');

/** Counts the active engine's renderItems calls from now on. */
function countItemCalls(page: Page): Promise<void> {
  return page.evaluate(() => {
    const w = window as unknown as { __kv: { editor: Record<string, unknown> }; __itemCalls: number };
    const editor = w.__kv.editor;
    const own = editor.renderItems as () => unknown;
    w.__itemCalls = 0;
    editor.renderItems = () => { w.__itemCalls += 1; return own(); };
  });
}

const itemCalls = (page: Page) => page.evaluate(() => (window as unknown as { __itemCalls: number }).__itemCalls);

function shot(page: Page, name: string) {
  return page.screenshot({ path: path.join(process.env.KV_SHOT_DIR ?? os.tmpdir(), name) });
}

describe('effects project', () => {
  it('draws at twice the backing resolution on a DPR-2 screen, with its faces once the view is 3-D', async () => {
    const context = await suite.browser.newContext({ deviceScaleFactor: 2, viewport: { width: 1100, height: 760 } });
    const hiDpi = { open: (setup) => openPage(context, suite.url, setup) } as PageSuite;
    const page = await openWithProject(hiDpi, effects, { recordDraws: true });
    const size = await page.evaluate(() => {
      const c = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
      const r = c.getBoundingClientRect();
      return { backing: [c.width, c.height], css: [Math.round(r.width), Math.round(r.height)] };
    });
    expect(size.backing).toEqual([size.css[0] * 2, size.css[1] * 2]);

    const flat = await nextFrame(page);
    const flatFills = flat.filter((c) => c.op === 'fill').length;
    expect(flatFills).toBeGreaterThan(5);
    // Dashes and line fills come through as the items carry them.
    expect(flat.some((c) => c.op === 'stroke' && c.dash.length > 0)).toBe(true);
    await shot(page, 'canvas-effects-dpr2.png');

    await page.evaluate(() => {
      const s = (window as unknown as { __kv: { store: { setEnable3d(b: boolean): void; setCamera(t: number, u: number): void } } })
        .__kv.store;
      s.setEnable3d(true);
      s.setCamera(35.264, -45);
    });
    const turned = await nextFrame(page);
    // Each extruded face is its own filled item.
    expect(turned.filter((c) => c.op === 'fill').length).toBeGreaterThan(flatFills);
    await shot(page, 'canvas-effects-3d.png');
    await context.close();
  });

  it('a selection change repaints from the kept items; a move asks again', async () => {
    const page = await openWithProject(suite, effects, { recordDraws: true });
    await nextFrame(page);
    await countItemCalls(page);
    const first = await kv<number>(page, 'kv.editor.objectSummaries()[0].id');
    await page.evaluate((id) => (window as unknown as { __kv: { store: { setSelectedId(i: number): void } } })
      .__kv.store.setSelectedId(id), first);
    await nextFrame(page);
    expect(await kv<number[]>(page, 'kv.state.selectedIds')).toEqual([first]);
    expect(await itemCalls(page)).toBe(0);

    await page.evaluate((id) => {
      const k = (window as unknown as { __kv: { editor: { translateObject(i: number, x: number, y: number): void };
        store: { refresh(): void } } }).__kv;
      k.editor.translateObject(id, 5, 0);
      k.store.refresh();
    }, first);
    await nextFrame(page);
    expect(await itemCalls(page)).toBeGreaterThan(0);
    await page.close();
  });
});
