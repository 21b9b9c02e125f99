// The File menu as a user meets it: opening and importing by kind, placing
// images, saving with the recovery snapshot kept right, and vector export.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { chooseFromFileMenu, distDir, fakeLog, kv, openWithProject, pageSuite, settled } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });

const rects = project(600, 400, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }]]);
const SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80"><rect x="5" y="5" width="40" height="30"/></svg>';
// A 3 × 2 opaque red PNG.
const PNG = Array.from(Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAAEUlEQVR4nGP4z8DwH4YZkDkAm34L9XKwuTwAAAAASUVORK5CYII=', 'base64'));

type Fake = { setAnswer(c: string, v: unknown): void; setFailure(c: string, v: unknown): void };
const answer = (page: Page, cmd: string, value: unknown) =>
  page.evaluate(([c, v]) => (window as unknown as { __KV_FAKE__: Fake }).__KV_FAKE__.setAnswer(c as string, v), [cmd, value]);
const fail = (page: Page, cmd: string, value: unknown) =>
  page.evaluate(([c, v]) => (window as unknown as { __KV_FAKE__: Fake }).__KV_FAKE__.setFailure(c as string, v), [cmd, value]);
const calls = async (page: Page, cmd: string) =>
  (await fakeLog(page)).filter((e) => e.type === 'call' && e.cmd === cmd).map((e) => e.args ?? {});
const tabNames = (page: Page) => page.locator('.pm-project-tab-name').allTextContents();

const choose = chooseFromFileMenu;

describe('opening and importing', () => {
  it('opens an upper-case .SVG as a new dirty tab and reports a text file with the engine\'s sentence', async () => {
    const page = await openWithProject(suite, rects);
    await answer(page, 'plugin:dialog|open', '/w/drawing.SVG');
    await answer(page, 'read_text_file', SVG);
    await choose(page, 'Open…');
    await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 2);
    expect(await tabNames(page)).toEqual(['fixture.kv', 'Untitled 2']);
    expect(await kv(page, 'kv.state.activeProject')).toBe(1);
    expect(await kv(page, 'kv.state.projects[1].dirty')).toBe(true);
    const openFilters = (await calls(page, 'plugin:dialog|open'))[0].options as { filters: { name: string }[] };
    expect(openFilters.filters.map((f) => f.name)).toEqual(['All supported', 'Korvantile', 'SVG', 'DXF', 'PDF', 'EPS',
      'Adobe Illustrator', 'Images', '3D models']);

    await answer(page, 'plugin:dialog|open', '/w/notes.txt');
    await answer(page, 'read_text_file', 'shopping list');
    const engineSays = await kv<string>(page,
      'kv.store.openProject("/w/notes.txt", "shopping list", "txt").then(() => "opened", (e) => typeof e === "string" ? e : e.message)');
    await choose(page, 'Open…');
    const dialog = page.getByRole('dialog', { name: 'Could not open \u201cnotes.txt\u201d' });
    await dialog.waitFor();
    expect(await dialog.locator('.pm-error-line').textContent()).toBe(engineSays);
    expect(await tabNames(page)).toEqual(['fixture.kv', 'Untitled 2']);
    await page.close();
  });

  it.each([
    ['with the cut-out preference on, a clipped image', 'true', true, [0, 0, 2, 2]],
    ['with it off, an unclipped image at natural size', 'false', false, [0, 0, 3, 2]],
  ])('Import → Image… places %s', async (_, pref, clipped, bounds) => {
    const page = await openWithProject(suite, rects, { prefs: { autoTraceCutouts: pref } });
    await answer(page, 'plugin:dialog|open', '/w/logo.png');
    await answer(page, 'read_binary_file', PNG);
    await answer(page, 'transparent_cutout', { d: 'M0 0 L2 0 L2 2 L0 2 Z', width: 2, height: 2 });
    await answer(page, 'file_digest', 'abc123');
    await choose(page, 'Import', 'Image…');
    await page.waitForFunction(() => (window as unknown as { __kv: { state: { selectedIds: number[] } } }).__kv.state.selectedIds.length === 1);
    const open = await calls(page, 'plugin:dialog|open');
    expect((open[0].options as { filters: unknown }).filters).toEqual([{ name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'gif', 'bmp', 'webp'] }]);
    expect((await calls(page, 'transparent_cutout')).length).toBe(clipped ? 1 : 0);
    const id = await kv<number>(page, 'kv.state.selectedIds[0]');
    const b = await kv<number[]>(page, `Array.from(kv.editor.objectBounds(${id}))`);
    b.forEach((v, i) => expect(v).toBeCloseTo(bounds[i], 6));
    const placed = await kv<{ geometry: { type: string }; origin: unknown }>(page,
      `JSON.parse(kv.editor.toJson()).sheets.flatMap((s) => s.doc.layers.flatMap((l) => l.objects)).find((o) => o.id === ${id})`);
    expect(placed.origin).toEqual({ kind: 'image', source: 'logo.png', hash: 'abc123' });
    // A clipped image's geometry is its outline; an unclipped one is its rectangle.
    expect(placed.geometry.type !== 'primitive').toBe(clipped);
    expect(await kv(page, 'kv.state.projects[kv.state.activeProject].dirty')).toBe(true);
    await page.close();
  });
});

const front = project(300, 200, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }]]);
const back = project(300, 200, [[{ id: 1, x: 90, y: 20, w: 30, h: 30 }]]);
const snapshot = {
  savedAt: Math.floor(Date.now() / 1000) - 30,
  projects: [{ docPath: '/w/sign.kv', doc: front }, { docPath: null, doc: back }],
};

async function restored(page: Page) {
  await page.getByRole('button', { name: 'Restore' }).click();
  await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 2);
}

const lastRecovery = async (page: Page) => (await calls(page, 'write_recovery')).at(-1)?.projects as { docPath: string | null }[];

describe('the recovery prompt', () => {
  it('keeps the work on Enter and on Escape: Restore is the default', async () => {
    const page = await suite.open({ prefs: { tourAutoStart: 'false' }, fake: { answers: { read_recovery: snapshot } } });
    const prompt = page.getByRole('dialog', { name: 'Recover unsaved work?' });
    await prompt.waitFor();
    const shots = path.join(distDir(), '..', 'test-screens');
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, 'recovery-prompt.png') });
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Restore');
    await page.keyboard.press('Escape');
    expect(await prompt.isVisible()).toBe(true);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 2);
    expect(await prompt.count()).toBe(0);
    expect(await calls(page, 'clear_recovery')).toHaveLength(1);
    await page.close();
  });
});

describe('saving', () => {
  it('writes toJson to the path, keeps the snapshot to the other dirty tab and empties it after both', async () => {
    const page = await suite.open({ prefs: { tourAutoStart: 'false' }, fake: { answers: { read_recovery: snapshot } } });
    await restored(page);
    const json = await kv<string>(page, 'kv.editor.toJson()');
    await page.keyboard.press('Control+s');
    await page.waitForFunction(() => !(window as unknown as { __kv: { state: { projects: { dirty: boolean }[] } } }).__kv.state.projects[0].dirty);
    expect(await calls(page, 'write_text_file')).toEqual([{ path: '/w/sign.kv', contents: json }]);
    expect(await calls(page, 'plugin:dialog|save')).toEqual([]);
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } }).__KV_FAKE__.calls('write_recovery').length > 0);
    expect((await lastRecovery(page)).map((p) => p.docPath)).toEqual([null]);

    await page.locator('.pm-project-tab').nth(1).click();
    await answer(page, 'plugin:dialog|save', '/w/back');
    await page.keyboard.press('Control+s');
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } }).__KV_FAKE__.calls('write_recovery').length > 1);
    expect(await lastRecovery(page)).toEqual([]);
    const save = (await calls(page, 'plugin:dialog|save'))[0].options;
    expect(save).toEqual({ defaultPath: 'Untitled 2.kv', filters: [{ name: 'Korvantile', extensions: ['kv'] }] });
    // Save As writes exactly the path the dialog gave.
    expect((await calls(page, 'write_text_file')).at(-1)?.path).toBe('/w/back');
    expect(await tabNames(page)).toEqual(['sign.kv', 'back']);
    await page.close();
  });

  it('reports a failing write and leaves the tab dirty', async () => {
    const page = await suite.open({ prefs: { tourAutoStart: 'false' }, fake: { answers: { read_recovery: snapshot } } });
    await restored(page);
    await fail(page, 'write_text_file', 'No space left on device.');
    await choose(page, 'Save');
    const dialog = page.getByRole('dialog', { name: 'Could not save \u201csign.kv\u201d' });
    await dialog.waitFor();
    expect(await dialog.locator('.pm-error-line').textContent()).toBe('No space left on device.');
    expect(await kv(page, 'kv.state.projects[0].dirty')).toBe(true);
    await page.close();
  });

  it('leaves Ctrl+S typed into a text field to the field', async () => {
    const page = await openWithProject(suite, rects);
    await page.evaluate(() => {
      const input = document.createElement('input');
      input.id = 'probe';
      document.body.append(input);
    });
    await page.focus('#probe');
    await page.keyboard.press('Control+s');
    await page.keyboard.press('Control+o');
    await settled(page);
    expect(await calls(page, 'plugin:dialog|save')).toEqual([]);
    expect(await calls(page, 'plugin:dialog|open')).toEqual([]);
    await page.close();
  });
});

describe('exporting', () => {
  it.each([['/w/art', '/w/art.svg'], ['/w/Art.Svg', '/w/Art.Svg']])('SVG… answered %s writes %s with toSvg([])', async (answered, written) => {
    const page = await openWithProject(suite, rects);
    await answer(page, 'plugin:dialog|save', answered);
    await choose(page, 'Export', 'SVG…');
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } }).__KV_FAKE__.calls('write_text_file').length > 0);
    const svg = await kv<string>(page, 'kv.editor.toSvg([])');
    expect(await calls(page, 'write_text_file')).toEqual([{ path: written, contents: svg }]);
    expect((await calls(page, 'plugin:dialog|save'))[0].options).toEqual({ defaultPath: 'untitled.svg', filters: [{ name: 'SVG', extensions: ['svg'] }] });
    await page.close();
  });

  it('keeps the menu open on "Selection only" and exports everything once nothing is selected', async () => {
    const page = await openWithProject(suite, rects);
    await kv(page, 'kv.store.setSelection([1])');
    await page.getByRole('button', { name: 'File', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Export', exact: true }).hover();
    const only = page.getByRole('menuitemradio', { name: 'Selection only' });
    expect(await only.getAttribute('aria-checked')).toBe('false');
    await only.click();
    expect(await only.getAttribute('aria-checked')).toBe('true');
    expect(await page.getByRole('menuitemradio', { name: 'Whole artboard' }).getAttribute('aria-checked')).toBe('false');
    await page.keyboard.press('Escape');
    expect(await page.getByRole('menu').count()).toBe(0);

    await kv(page, 'kv.store.setSelection([])');
    await answer(page, 'plugin:dialog|save', '/w/all.dxf');
    await choose(page, 'Export', 'DXF…');
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } }).__KV_FAKE__.calls('write_text_file').length > 0);
    expect((await calls(page, 'write_text_file'))[0].contents).toBe(await kv<string>(page, 'kv.editor.toDxf([])'));
    await page.close();
  });

  it('shows the platform hints and closes on an outside press', async () => {
    const page = await openWithProject(suite, rects);
    await page.getByRole('button', { name: 'File', exact: true }).click();
    expect(await page.locator('.pm-menu-hint').allTextContents()).toEqual(['Ctrl+O', 'Ctrl+S', '\u21e7Ctrl+S']);
    await page.mouse.click(600, 500);
    expect(await page.getByRole('menu').count()).toBe(0);
    await page.close();
  });
});

describe('export for a preset', () => {
  it('writes toPreset under the preset\'s extension and says where it went', async () => {
    const page = await openWithProject(suite, rects);
    const preset = await kv<{ id: string; label: string; ext: string; note: string; status: string }>(page, 'kv.store.exportPresets()[0]');
    await answer(page, 'plugin:dialog|save', '/w/job');
    await choose(page, 'Export for', `${preset.label}…`);
    const dialog = page.getByRole('dialog', { name: `Exported for ${preset.label}` });
    await dialog.waitFor();
    expect(await dialog.textContent()).toContain(`Saved as job.${preset.ext}.`);
    expect((await calls(page, 'plugin:dialog|save'))[0].options).toEqual(
      { defaultPath: `untitled.${preset.ext}`, filters: [{ name: preset.label, extensions: [preset.ext] }] });
    const contents = await kv<string>(page, `kv.editor.toPreset([], ${JSON.stringify(preset.id)})`);
    expect(await calls(page, 'write_text_file')).toEqual([{ path: `/w/job.${preset.ext}`, contents }]);
    await page.close();
  });
});

describe('autosave', () => {
  it('writes each dirty tab\'s project text, staged in slices, as the tab holds it', async () => {
    const page = await suite.open({ prefs: { tourAutoStart: 'false', autosaveEnabled: 'false' } });
    await page.waitForFunction(() => (window as unknown as { __kv?: unknown }).__kv !== undefined);
    // Two tabs: one with an embedded image of some megabytes, one small.
    const texts = await kv<string[]>(page, `(() => {
      const bytes = new Uint8Array(2_500_000);
      for (let i = 0; i < bytes.length; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
      kv.store.newProject(1152, 1152, 'in');
      kv.editor.addImage(10, 10, 300, 200, kv.files.dataUrl(bytes, 'png'), { kind: 'image', source: 'noise.png', hash: null });
      kv.editor.setObjectName(kv.editor.objectSummaries()[0].id, 'é😀 "sign"');
      kv.store.bump();
      kv.store.newProject(1152, 1152, 'in');
      kv.editor.addEllipse(50, 50, 20, 20);
      kv.store.bump();
      return kv.state.projects.filter((p) => p.dirty).map((p) => new TextDecoder().decode(p.editor.toJsonCompact()));
    })()`);
    // One tick of the autosave the layout runs, on the page's own bridge, due at once.
    await page.evaluate(async () => {
      const w = window as unknown as { __kv: { state: Record<string, unknown>; files: {
        Autosave: new (d: unknown) => { tick(): Promise<void> }; writeRecovery: unknown; stageRecoveryText: unknown } } };
      let clock = 0;
      await new w.__kv.files.Autosave({
        now: () => (clock += 3_600_000),
        state: () => ({ ...w.__kv.state, autosaveEnabled: true, showStart: false }),
        write: w.__kv.files.writeRecovery,
        stage: w.__kv.files.stageRecoveryText,
        written: () => {},
      }).tick();
    });
    const written = (await calls(page, 'write_recovery')).at(-1)?.projects as { docPath: string | null; key: string; staged: number }[];
    const keys = await kv<string[]>(page, 'kv.state.projects.filter((p) => p.dirty).map((p) => `tab-${p.id}`)');
    expect(written.map((p) => p.key)).toEqual(keys);
    expect(keys).toHaveLength(2);
    // The text the native side puts in the file: the parts staged under each key, joined.
    const parts = (await calls(page, 'stage_recovery_text')) as { key: string; at: number; bytes: Uint8Array }[];
    expect(parts.filter((p) => p.key === keys[0]).length).toBeGreaterThan(2);
    for (const [i, entry] of written.entries()) {
      const mine = parts.filter((p) => p.key === entry.key);
      expect(mine.map((p) => p.at)).toEqual(mine.map((_, k) => mine.slice(0, k).reduce((n, p) => n + p.bytes.length, 0)));
      expect(mine.every((p) => p.bytes.length <= 1 << 20)).toBe(true);
      const joined = Buffer.concat(mine.map((p) => Buffer.from(p.bytes)));
      expect(joined.length).toBe(entry.staged);
      expect(joined.toString('utf8')).toBe(texts[i]);
    }
    expect(texts[0].length).toBeGreaterThan(3_000_000);
    await page.close();
  });
});

describe('project tabs', () => {
  it('asks before discarding a dirty tab and rewrites the snapshot without it', async () => {
    const page = await suite.open({ prefs: { tourAutoStart: 'false' }, fake: { answers: { read_recovery: snapshot } } });
    await restored(page);
    const second = page.locator('.pm-project-tab').nth(1);
    expect(await second.getAttribute('title')).toBe('Untitled 2');
    expect(await page.locator('.pm-project-tab').first().getAttribute('title')).toBe('/w/sign.kv');
    expect(await second.getByTitle('Unsaved changes').count()).toBe(1);
    await page.getByRole('button', { name: 'Close Untitled 2' }).click();
    // The close button does not make its tab active.
    expect(await kv(page, 'kv.state.activeProject')).toBe(0);
    const ask = page.getByRole('dialog', { name: 'Unsaved changes' });
    expect(await ask.locator('.pm-dialog-text').textContent())
      .toBe('\u201cUntitled 2\u201d has changes that have not been saved. Closing it discards them.');
    await ask.getByRole('button', { name: 'Keep open' }).click();
    expect(await tabNames(page)).toEqual(['sign.kv', 'Untitled 2']);

    await page.getByRole('button', { name: 'Close Untitled 2' }).click();
    await page.getByRole('button', { name: 'Close without saving' }).click();
    expect(await tabNames(page)).toEqual(['sign.kv']);
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } }).__KV_FAKE__.calls('write_recovery').length > 0);
    expect((await lastRecovery(page)).map((p) => p.docPath)).toEqual(['/w/sign.kv']);
    expect(await calls(page, 'write_text_file')).toEqual([]);
    await page.close();
  });

  it('opens a new tab of the active size and unit (an A4 mm tab gives one) and reorders by dragging', async () => {
    const page = await openWithProject(suite, rects);
    await page.getByRole('button', { name: 'New', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'New document' });
    await dialog.getByLabel('Size', { exact: true }).selectOption({ label: 'A4' });
    await dialog.getByRole('button', { name: 'Create' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 2);
    await page.getByRole('button', { name: 'New project' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 3);
    const [w, h, unit] = await kv<[number, number, string]>(page, '[kv.editor.width, kv.editor.height, kv.store.unit]');
    expect([w * 25.4 / 96, h * 25.4 / 96, unit]).toEqual([expect.closeTo(210, 9), expect.closeTo(297, 9), 'mm']);
    await page.locator('.pm-project-tab').nth(2).dragTo(page.locator('.pm-project-tab').nth(1));
    expect(await tabNames(page)).toEqual(['fixture.kv', 'Untitled 3', 'Untitled 2']);
    await page.close();
  });
});

describe('the tab strip', () => {
  it('scrolls each new tab into sight once the tabs overflow it', async () => {
    const page = await openWithProject(suite, rects, { viewport: { width: 960, height: 640 } });
    const strip = page.locator('.pm-project-tabs');
    const outside: string[] = [];
    for (let n = 2; n <= 14; n++) {
      await page.getByRole('button', { name: 'New project' }).click();
      await page.waitForFunction((k) => document.querySelectorAll('.pm-project-tab').length === k, n);
      const seen = await strip.evaluate((el) => {
        const s = el.getBoundingClientRect();
        const t = el.querySelector('.pm-project-tab-active')!.getBoundingClientRect();
        return { whole: t.left >= s.left - 0.5 && t.right <= s.right + 0.5, overflows: el.scrollWidth > el.clientWidth,
          name: el.querySelector('.pm-project-tab-active .pm-project-tab-name')!.textContent! };
      });
      if (!seen.whole) outside.push(seen.name);
      if (n === 14) expect(seen.overflows).toBe(true);
    }
    expect(outside).toEqual([]);
    await page.close();
  });
});

describe('closing the window', () => {
  const emitClose = (page: Page) => page.evaluate(() =>
    (window as unknown as { __KV_FAKE__: { emit(e: string, p: unknown): number } }).__KV_FAKE__.emit('app-close-requested', null));
  const order = async (page: Page) => (await fakeLog(page))
    .filter((e) => e.type === 'call' && ['write_recovery', 'clear_recovery', 'confirm_close'].includes(e.cmd)).map((e) => e.cmd);

  it('saves what it can, stays on a cancelled save dialog, and Cancel still writes the snapshot', async () => {
    const page = await suite.open({ prefs: { tourAutoStart: 'false', autosaveEnabled: 'false' },
      fake: { answers: { read_recovery: snapshot } } });
    await restored(page);
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { listeners(e: string): number } }).__KV_FAKE__.listeners('app-close-requested') > 0);
    await emitClose(page);
    const dialog = page.getByRole('dialog', { name: 'Save before closing?' });
    await dialog.getByRole('button', { name: 'Save all' }).click();
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } }).__KV_FAKE__.calls('plugin:dialog|save').length > 0);
    await page.waitForFunction(() => !(window as unknown as { __kv: { state: { projects: { dirty: boolean }[] } } }).__kv.state.projects[0].dirty);
    expect((await calls(page, 'write_text_file')).map((c) => c.path)).toEqual(['/w/sign.kv']);
    await dialog.getByRole('button', { name: 'Cancel' }).waitFor();
    expect(await dialog.count()).toBe(1);
    expect(await order(page)).not.toContain('confirm_close');
    const before = (await calls(page, 'write_recovery')).length;
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await page.waitForFunction((n) => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } }).__KV_FAKE__.calls('write_recovery').length > n, before);
    expect((await lastRecovery(page)).map((p) => p.docPath)).toEqual([null]);
    await page.close();
  });

  it.each([
    ['one dirty document', 'Save', [snapshot.projects[0]], ['/w/sign.kv']],
    ['two dirty documents', 'Save all', snapshot.projects, ['/w/sign.kv', '/w/back.kv']],
  ])('keeps the work of %s on Enter: the close prompt opens on %s', async (_what, label, projects, written) => {
    const page = await suite.open({ prefs: { tourAutoStart: 'false' },
      fake: { answers: { read_recovery: { ...snapshot, projects }, 'plugin:dialog|save': '/w/back.kv' } } });
    await page.getByRole('button', { name: 'Restore' }).click();
    await page.waitForFunction((n) => document.querySelectorAll('.pm-project-tab').length === n, projects.length);
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { listeners(e: string): number } }).__KV_FAKE__.listeners('app-close-requested') > 0);
    await emitClose(page);
    const dialog = page.getByRole('dialog', { name: 'Save before closing?' });
    await dialog.waitFor();
    await page.waitForFunction(() => document.activeElement?.closest('[role=dialog]'));
    expect.soft(await page.evaluate(() => document.activeElement?.textContent)).toBe(label);
    const shots = path.join(distDir(), '..', 'test-screens');
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, `close-prompt-${projects.length}.png`) });
    const before = (await order(page)).length;
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } }).__KV_FAKE__.calls('confirm_close').length > 0);
    // Saved first, and only then closed: the snapshot is emptied because nothing is left unsaved.
    expect((await calls(page, 'write_text_file')).map((c) => c.path)).toEqual(written);
    expect((await order(page)).slice(before)).toEqual(['write_recovery', 'confirm_close']);
    expect(await lastRecovery(page)).toEqual([]);
    await page.close();
  });

  it('"Don\'t save" clears the snapshot before the window closes', async () => {
    const page = await suite.open({ prefs: { tourAutoStart: 'false' }, fake: { answers: { read_recovery: snapshot } } });
    await restored(page);
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { listeners(e: string): number } }).__KV_FAKE__.listeners('app-close-requested') > 0);
    await emitClose(page);
    const before = (await order(page)).length;
    await page.getByRole('button', { name: "Don't save" }).click();
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } }).__KV_FAKE__.calls('confirm_close').length > 0);
    expect((await order(page)).slice(before)).toEqual(['clear_recovery', 'confirm_close']);
    await page.close();
  });
});

describe('an engine that stopped', () => {
  it('says so, draws on without a crash screen and saves each tab as it last was', async () => {
    const page = await openWithProject(suite, rects);
    await page.evaluate(() => (window as unknown as { __kv: { stopEngine(): Promise<void> } }).__kv.stopEngine());
    const notice = page.getByRole('alert').filter({ hasText: 'The drawing engine ran out of memory and stopped.' });
    await notice.waitFor();
    expect(await notice.textContent()).toBe(
      'The drawing engine ran out of memory and stopped. Each tab keeps its text from just before: save your tabs, then restart the editor.');
    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, 120);
    await page.screenshot({ path: '/tmp/files-engine-stopped.png' });
    expect(await page.locator('.pm-crash').count()).toBe(0);
    await page.keyboard.press('Control+s');
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } }).__KV_FAKE__.calls('write_text_file').length > 0);
    expect(await calls(page, 'write_text_file')).toEqual([{ path: '/work/fixture.kv', contents: rects }]);
    await page.close();
  });
});
