// A launch as a user meets it: the Start screen (or the recovery prompt) is
// drawn before the editor's own parts, and what is chosen there before they
// have come is what they then show.
import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { distDir, kv, pageSuite, releaseEditor } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });

const EDITOR_PARTS = ['.pm-toolbar', '.pm-rail', '.pm-canvas', '.pm-sidebar'];

async function editorPartsShown(page: import('playwright-core').Page): Promise<number[]> {
  return Promise.all(EDITOR_PARTS.map((p) => page.locator(p).count()));
}

describe('launch', () => {
  it('draws the Start screen before the editor, and a size chosen at once is the document the editor then shows', async () => {
    const page = await suite.open({ holdEditor: true, prefs: { tourAutoStart: 'false' } });
    await page.waitForSelector('.pm-start');
    expect(await editorPartsShown(page)).toEqual([0, 0, 0, 0]);
    const shots = path.join(distDir(), '..', 'test-screens');
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, 'start-before-editor.png') });

    await page.locator('.pm-start-size', { hasText: 'A4' }).click();
    await page.waitForSelector('.pm-start', { state: 'detached' });
    await releaseEditor(page);
    await page.waitForSelector('.pm-canvas');
    expect(await editorPartsShown(page)).toEqual([1, 1, 1, 1]);
    await page.waitForFunction(() => 'view' in ((window as unknown as { __kv?: object }).__kv ?? {}));
    const got = await kv<{ w: number; h: number; unit: string; tabs: number; dirty: boolean }>(page,
      '({ w: kv.editor.width, h: kv.editor.height, unit: kv.store.unit, tabs: kv.state.projects.length, ' +
      'dirty: kv.state.projects[0].dirty })');
    expect(got.w).toBeCloseTo(210 / 25.4 * 96, 6);
    expect(got.h).toBeCloseTo(297 / 25.4 * 96, 6);
    expect(got).toMatchObject({ unit: 'mm', tabs: 1, dirty: false });
    // The artboard is fitted into the canvas as the Start screen asks, although
    // the canvas was not there when it asked.
    const fit = await page.evaluate(() => {
      const k = (window as unknown as { __kv: { view: { scale: number; tx: number; ty: number }; editor: { width: number; height: number } } }).__kv;
      const box = document.querySelector('.pm-canvas')!.getBoundingClientRect();
      const { scale, tx, ty } = k.view;
      return { left: tx, top: ty, right: tx + k.editor.width * scale, bottom: ty + k.editor.height * scale,
        w: box.width, h: box.height };
    });
    expect(fit.left).toBeGreaterThanOrEqual(0);
    expect(fit.top).toBeGreaterThanOrEqual(0);
    expect(fit.right).toBeLessThanOrEqual(fit.w);
    expect(fit.bottom).toBeLessThanOrEqual(fit.h);
    // Fitted: the artboard fills the canvas's height but for the margin.
    expect(fit.bottom - fit.top).toBeGreaterThan(fit.h * 0.8);
    await page.close();
  });

  it('shows the recovery prompt before the editor, and Restore opens its tabs once the editor is there', async () => {
    const snapshot = {
      savedAt: Math.floor(Date.now() / 1000) - 30,
      projects: [{ docPath: '/w/sign.kv', doc: project(300, 200, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }]]) }],
    };
    const page = await suite.open({ holdEditor: true, prefs: { tourAutoStart: 'false' }, fake: { answers: { read_recovery: snapshot } } });
    const prompt = page.getByRole('dialog', { name: 'Recover unsaved work?' });
    await prompt.waitFor();
    expect(await editorPartsShown(page)).toEqual([0, 0, 0, 0]);
    expect(await page.locator('.pm-start').count()).toBe(0);
    await page.getByRole('button', { name: 'Restore' }).click();
    await releaseEditor(page);
    await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 1 &&
      document.querySelector('.pm-project-tab-name')?.textContent?.startsWith('sign') === true);
    expect(await page.locator('.pm-start').count()).toBe(0);
    await page.close();
  });
});
