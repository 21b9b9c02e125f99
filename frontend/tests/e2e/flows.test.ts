// The first minutes of a launch: the recovery prompt, files handed over by
// the shell, and the Start screen.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { decodeImage, pixel } from './decode';
import { distDir, fakeLog, pageSuite } from './harness';

const suite = pageSuite();

/** Where a screenshot of a step is kept, beside the built page. */
const shotPath = (name: string) => {
  const dir = path.join(distDir(), '..', 'test-screens');
  fs.mkdirSync(dir, { recursive: true });
  return path.join(dir, name);
};

// A complete project file: the engine's reader refuses objects that lack
// any of their required keys, as it does with a file from disk.
const project = (name: string, object = 'Rectangle') => JSON.stringify({
  korvantile: 2, active: 0,
  sheets: [{
    name,
    doc: {
      width: 300, height: 200, next_id: 3,
      layers: [{
        id: 2, name: 'Layer 1',
        objects: [{
          id: 1, name: object, transform: [1, 0, 0, 1, 10, 10],
          geometry: { type: 'primitive', kind: 'rect', width: 50, height: 40 },
          style: { fill: null, stroke: { color: { r: 0, g: 0, b: 0, a: 255 }, width: 1 } },
        }],
      }],
    },
  }],
});

const snapshot = {
  savedAt: Math.floor(Date.now() / 1000) - 150,
  projects: [{ docPath: '/home/ann/sign.kv', doc: project('Front') }, { docPath: null, doc: project('Back') }],
};

describe('recovery check', () => {
  it('offers the snapshot instead of the Start screen, which follows a Discard', async () => {
    const page = await suite.open({ fake: { answers: { read_recovery: snapshot } } });
    const prompt = page.getByRole('dialog', { name: 'Recover unsaved work?' });
    await prompt.waitFor();
    expect(await prompt.textContent()).toContain('Korvantile autosaved 2 documents (sign.kv, untitled) ' +
      'about 3 minutes ago, and those changes were never saved to a file. You can restore them as tabs or start fresh.');
    expect(await page.locator('.pm-start').count()).toBe(0);
    await page.keyboard.press('Escape');
    expect(await prompt.count()).toBe(1);
    await page.getByRole('button', { name: 'Discard' }).click();
    await page.waitForSelector('.pm-start');
    expect((await fakeLog(page)).some((e) => e.type === 'call' && e.cmd === 'clear_recovery')).toBe(true);
    await page.close();
  });

  it('restores the snapshot into tabs and skips the Start screen', async () => {
    const page = await suite.open({ fake: { answers: { read_recovery: snapshot } } });
    await page.getByRole('button', { name: 'Restore' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 2);
    expect(await page.locator('.pm-project-tab-name').allTextContents()).toEqual(['sign.kv', 'Untitled 2']);
    expect(await page.locator('.pm-start').count()).toBe(0);
    await page.close();
  });

  it.each([
    ['the older single-project form', { savedAt: snapshot.savedAt, docPath: '/home/ann/sign.kv', doc: project('Front') }],
    ['the form written before unchanged tabs stayed behind', { savedAt: snapshot.savedAt,
      projects: [{ docPath: '/home/ann/sign.kv', doc: project('Front') }] }],
  ])('restores a snapshot file in %s through the real command', async (_form, file) => {
    const config = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-recovery-'));
    const folder = path.join(config, 'com.fenwoldtrix.korvantile', 'recovery');
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(path.join(folder, 'autosave.json'), JSON.stringify(file));
    const page = await suite.open({ fake: { native: ['read_recovery', 'clear_recovery'] }, nativeEnv: { XDG_CONFIG_HOME: config } });
    await page.getByRole('dialog', { name: 'Recover unsaved work?' }).waitFor();
    await page.getByRole('button', { name: 'Restore' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 1 &&
      document.querySelector('.pm-project-tab-name')?.textContent === 'sign.kv');
    expect(await page.locator('.pm-start').count()).toBe(0);
    // Restored, the snapshot is cleared.
    await expect.poll(() => fs.existsSync(path.join(folder, 'autosave.json'))).toBe(false);
    await page.close();
    fs.rmSync(config, { recursive: true, force: true });
  });

  it('stays open with its error line when no entry can be read', async () => {
    const cut = project('Front');
    const broken = { savedAt: snapshot.savedAt, projects: [{ docPath: null, doc: cut.slice(0, cut.length / 2) }] };
    const page = await suite.open({ fake: { answers: { read_recovery: broken } } });
    await page.getByRole('button', { name: 'Restore' }).click();
    const prompt = page.getByRole('dialog', { name: 'Recover unsaved work?' });
    expect(await prompt.locator('.pm-error-line').textContent()).toBe('That recovered work could not be opened.');
    expect(await page.locator('.pm-project-tab-name').allTextContents()).toEqual(['Untitled 1']);
    expect((await fakeLog(page)).some((e) => e.type === 'call' && e.cmd === 'clear_recovery')).toBe(false);
    await page.close();
  });

  it('does not offer a snapshot without content', async () => {
    const empty = { savedAt: 0, projects: [{ docPath: null, doc: '{"sheets":[{"doc":{"layers":[]}}]}' }] };
    const page = await suite.open({ fake: { answers: { read_recovery: empty } } });
    await page.waitForSelector('.pm-start');
    expect(await page.getByRole('dialog', { name: 'Recover unsaved work?' }).count()).toBe(0);
    await page.close();
  });
});

describe('files from the command line', () => {
  it('opens each into a new tab and shows a failure verbatim', async () => {
    const missing = 'Could not read /gone/old.kv: No such file or directory (os error 2)';
    const page = await suite.open({
      fake: {
        answers: { take_pending_open_files: ['/work/sign.kv', '/work/notes.txt'], read_text_file: project('Front') },
      },
    });
    // notes.txt has no reader of its own and opens as a project file. The untouched untitled tab gives way.
    await expect.poll(() => page.locator('.pm-project-tab-name').allTextContents()).toEqual(['sign.kv', 'notes.txt']);
    expect(await page.locator('.pm-start').count()).toBe(0);
    await page.close();

    const second = await suite.open({
      fake: { answers: { take_pending_open_files: ['/gone/old.kv'] }, failures: { read_text_file: missing } },
    });
    const dialog = second.getByRole('dialog', { name: 'Could not open \u201cold.kv\u201d' });
    await dialog.waitFor();
    expect(await dialog.locator('.pm-error-line').textContent()).toBe(missing);
    await second.close();
  });
});

describe('a drawing named on the command line of a fresh start', () => {
  const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80"><rect x="5" y="5" width="40" height="30"/></svg>';
  it.each([
    ['an SVG drawing', '/work/drawing.svg', svg, true],
    ['a project', '/work/sign.kv', project('Front'), false],
  ])('opens %s in the only tab: the untouched untitled one gives way', async (_what, file, text, dirty) => {
    const page = await suite.open({ prefs: { tourAutoStart: 'false' },
      fake: { answers: { take_pending_open_files: [file], read_text_file: text } } });
    await page.waitForSelector('.pm-start', { state: 'detached' });
    // The drawing's tab, named after the file or untitled (an import), is the only one. An import
    // starts its worker and engine first: on a busy machine that alone takes longer than a poll's
    // default second, so the wait is for the tab, however long it takes to come.
    await expect.poll(() => page.locator('.pm-project-tab-name').allTextContents(), { timeout: 30_000 })
      .toEqual([dirty ? 'Untitled 2' : 'sign.kv']);
    await expect.poll(() => page.locator('.pm-objects .pm-object-row').count(), { timeout: 30_000 }).toBe(1);
    expect(await page.locator('.pm-project-tab').count()).toBe(1);
    await page.close();
  });
});

describe('a file from the command line with work to recover', () => {
  it('keeps the file open beside the restored tabs, each with its own artwork', async () => {
    const page = await suite.open({
      viewport: { width: 1280, height: 832 }, prefs: { tourAutoStart: 'false' },
      fake: { answers: { take_pending_open_files: ['/work/poster.kv'], read_text_file: project('Poster', 'Frame'), read_recovery: snapshot } },
    });
    const prompt = page.getByRole('dialog', { name: 'Recover unsaved work?' });
    await prompt.waitFor();
    await expect.poll(() => page.locator('.pm-project-tab-name').allTextContents()).toEqual(['poster.kv']);
    await page.getByRole('button', { name: 'Restore' }).click();
    await prompt.waitFor({ state: 'detached' });
    await expect.poll(() => page.locator('.pm-project-tab-name').allTextContents()).toEqual(['poster.kv', 'sign.kv', 'Untitled 2']);
    expect(await page.locator('.pm-project-tab-active .pm-project-tab-name').textContent()).toBe('sign.kv');
    await page.screenshot({ path: shotPath('restore-beside-named-file.png') });
    // Each tab, chosen with the mouse, shows its own artboard and object.
    const seen: [string, string, string[]][] = [];
    for (const tab of await page.locator('.pm-project-tab-name').all()) {
      await tab.click();
      const name = (await tab.textContent())!;
      await expect.poll(() => page.locator('.pm-project-tab-active .pm-project-tab-name').textContent()).toBe(name);
      seen.push([name, (await page.locator('.pm-sheet-tab').first().textContent())!.trim(),
        await page.locator('.pm-objects .pm-object-row').allTextContents()]);
    }
    expect(seen).toEqual([['poster.kv', 'Poster', ['Frame']], ['sign.kv', 'Front', ['Rectangle']], ['Untitled 2', 'Back', ['Rectangle']]]);
    expect(await page.locator('.pm-start').count()).toBe(0);
    await page.close();
  });
});

describe('Start screen', () => {
  it('refuses a size that is not positive and makes the chosen one', async () => {
    const page = await suite.open();
    await page.waitForSelector('.pm-start');
    const width = page.getByLabel('W', { exact: true });
    for (const typed of ['0', '']) {
      await width.fill(typed);
      await page.getByRole('button', { name: 'Create' }).click();
      expect(await page.locator('.pm-start .pm-error-line').textContent()).toBe('Enter positive dimensions.');
    }
    const updateChecks = async () => (await fakeLog(page)).filter((e) => e.type === 'call' && e.cmd === 'check_for_update');
    expect(await updateChecks()).toEqual([]);
    await page.getByRole('button', { name: /^A4/ }).click();
    await page.waitForSelector('.pm-start', { state: 'detached' });
    expect(await page.locator('.pm-project-tab').allTextContents()).toEqual(['Untitled 1']);
    // The silent update check runs once the Start screen has gone.
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { log: { cmd: string }[] } })
      .__KV_FAKE__.log.some((e) => e.cmd === 'check_for_update'));
    expect(await updateChecks()).toHaveLength(1);
    await page.close();
  });
});

describe('guided tour', () => {
  it.each([
    ['false', 41], ['true', 42],
  ])('starts once the Start screen is gone (3-D enabled: %s, %i steps) and ends for good', async (enable3d, count) => {
    const page = await suite.open({ prefs: { enable3d } });
    await page.waitForSelector('.pm-start');
    await page.getByRole('button', { name: /^Letter/ }).click();
    await page.waitForSelector('.pm-tour');
    expect(await page.locator('.pm-tour-title').textContent()).toBe('Welcome to Korvantile');
    expect(await page.locator('.pm-tour-count').textContent()).toBe(`1 / ${count}`);
    expect(await page.getByRole('button', { name: 'Back' }).isDisabled()).toBe(true);
    await page.keyboard.press('Enter');
    expect(await page.locator('.pm-tour-title').textContent()).toBe('File');
    await page.waitForSelector('.pm-tour-hole');
    await page.keyboard.press('ArrowLeft');
    expect(await page.locator('.pm-tour-title').textContent()).toBe('Welcome to Korvantile');
    await page.keyboard.press('Escape');
    expect(await page.locator('.pm-tour').count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem('pelmorastix.tourAutoStart'))).toBe('false');
    await page.close();
  });
});

describe('the tour\'s dimming', () => {
  // Whether the spotlight's shadow covers each window corner even where an engine rounds the shadow's corners
  // with the hole's radius plus the spread (as the shipped webview does): the corner must then lie within that
  // radius of the nearest corner arc's centre.
  const uncovered = (page: Page) => page.evaluate(() => {
    const hole = document.querySelector('.pm-tour-hole')!;
    const style = getComputedStyle(hole);
    const spread = Math.max(...[...style.boxShadow.matchAll(/(\d+(?:\.\d+)?)px/g)].map((m) => Number(m[1])));
    const radius = parseFloat(style.borderTopLeftRadius);
    const r = hole.getBoundingClientRect();
    const [cx, cy, halfW, halfH] = [r.left + r.width / 2, r.top + r.height / 2, r.width / 2 - radius, r.height / 2 - radius];
    return [[0, 0], [innerWidth, 0], [0, innerHeight], [innerWidth, innerHeight]].filter(([x, y]) =>
      Math.hypot(Math.max(0, Math.abs(x - cx) - halfW), Math.max(0, Math.abs(y - cy) - halfH)) > radius + spread);
  });
  // A pixel two in from each corner of the window.
  const corners = async (page: Page) => {
    const { width, height } = page.viewportSize()!;
    const seen: number[][] = [];
    for (const [x, y] of [[2, 2], [width - 3, 2], [2, height - 3], [width - 3, height - 3]]) {
      seen.push(pixel(decodeImage(await page.screenshot({ clip: { x, y, width: 1, height: 1 } }), 'png'), 0, 0).slice(0, 3));
    }
    return seen;
  };

  it('reaches every corner of the window at the steps that point near the top left', async () => {
    const page = await suite.open({ viewport: { width: 1280, height: 832 }, prefs: { tourAutoStart: 'false' } });
    await page.getByRole('button', { name: /^Letter/ }).click();
    await page.waitForSelector('.pm-start', { state: 'detached' });
    const before = await corners(page);
    const scrim = await page.evaluate(() => {
      const probe = document.createElement('div');
      probe.style.color = 'var(--pm-scrim)';
      document.body.append(probe);
      const rgb = getComputedStyle(probe).color.match(/\d+/g)!.slice(0, 3).map(Number);
      probe.remove();
      return rgb;
    });
    const dimmed = before.map((rgb) => rgb.map((v, i) => Math.round(v * 0.38 + scrim[i] * 0.62)));
    await page.getByRole('button', { name: 'Help', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Guided tour…' }).click();
    await page.waitForSelector('.pm-tour');
    for (const step of [2, 12, 20]) {
      while ((await page.locator('.pm-tour-count').textContent()) !== `${step} / 41`) await page.keyboard.press('ArrowRight');
      // The hole glides to its place (a transition of 0.22 s): read it once the glide has ended.
      await page.waitForFunction(() => document.querySelector('.pm-tour-hole')?.getAnimations().length === 0);
      expect(await uncovered(page), `step ${step}`).toEqual([]);
      const seen = await corners(page);
      seen.forEach((rgb, i) => rgb.forEach((v, k) => expect(Math.abs(v - dimmed[i][k]), `step ${step}, corner ${i}`).toBeLessThanOrEqual(3)));
      if (step === 2) {
        await page.screenshot({ path: shotPath('tour-step-2.png') });
      }
    }
    await page.close();
  });
});
