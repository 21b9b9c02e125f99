// Text typed in place, the Text panel, kerning, the font picker and the
// Fonts menu as a user meets them: the real engine, the fake bridge with
// held outline answers (or the real dispatcher through the native route).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { distDir, fakeCalls, kv, openWithProject, type PageSetup, pageSuite, settled } from './harness';
import { heavyFont } from './fixtures/heavyFont';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 832 };
const FAMILIES = ['DejaVu Sans', 'DejaVu Serif', 'DejaVu Sans Mono'];
const OUTLINE = 'M0 0 L40 0 L40 96 L0 96 Z';

type Held = { id: number; cmd: string; args?: Record<string, unknown> };
type Obj = { id: number; name: string; transform: number[]; text?: Record<string, unknown>; geometry: Record<string, unknown> };

const screens = () => {
  const dir = path.join(distDir(), '..', 'test-screens');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
};

async function open(text: string, setup: PageSetup = {}): Promise<Page> {
  const page = await openWithProject(suite, text, {
    viewport: VIEWPORT, ...setup,
    fake: { hold: ['text_outline'], ...setup.fake,
      answers: { list_font_families: FAMILIES, font_bytes: [], list_font_faces: [], ...setup.fake?.answers } },
  });
  await page.evaluate(() => (window as never as { __kv: { setView(v: unknown): void } })
    .__kv.setView({ scale: 1, tx: 0, ty: 0 }));
  return page;
}

const held = (page: Page) => page.evaluate(() =>
  (window as never as { __KV_FAKE__: { pending(): Held[] } }).__KV_FAKE__.pending());
const settle = (page: Page, id: number, ok: boolean, value: unknown) => page.evaluate(([i, o, v]) =>
  (window as never as { __KV_FAKE__: { settle(i: number, o: boolean, v: unknown): boolean } }).__KV_FAKE__
    .settle(i as number, o as boolean, v), [id, ok, value] as const);

/** Answers every held outline request with the same path. */
async function answerAll(page: Page, d = OUTLINE): Promise<void> {
  for (const h of await held(page)) await settle(page, h.id, true, d);
}

async function objects(page: Page): Promise<Obj[]> {
  const doc = JSON.parse(await kv<string>(page, 'kv.editor.toJson()'));
  return doc.sheets[doc.active].doc.layers.flatMap((l: { objects: Obj[] }) => l.objects);
}

const setTool = (page: Page, name: string) => page.evaluate((t) =>
  (window as never as { __kv: { store: { setTool(t: string): void } } }).__kv.store.setTool(t), name);

const canvasPoint = async (page: Page, x: number, y: number): Promise<[number, number]> => {
  const box = (await page.locator('.pm-canvas-container').boundingBox())!;
  return [box.x + x, box.y + y];
};

const editorArea = (page: Page) => page.locator('textarea.pm-text-edit');
const empty = project(1152, 1152, []);

/** A page on a held clock with the text tool pressed at the canvas point and the editor open. */
async function typingAt(text: string, x: number, y: number): Promise<Page> {
  const page = await open(text);
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 1000);
  await setTool(page, 'text');
  await page.mouse.click(...(await canvasPoint(page, x, y)));
  await expect.poll(() => editorArea(page).count()).toBe(1);
  return page;
}
const oneRect = project(1152, 1152, [[{ id: 1, x: 600, y: 500, w: 100, h: 100 }]]);

describe('in-place text editor', () => {
  it('creates a text once when Escape comes before the 40 ms pause, selected, one undo step', async () => {
    const page = await typingAt(empty, 200, 300);
    expect(await kv(page, 'kv.state.tool')).toBe('select');
    await page.keyboard.type('AB');
    await page.keyboard.press('Escape');
    expect(await editorArea(page).count()).toBe(0);
    const sent = await held(page);
    expect(sent.length).toBe(1);
    expect(sent[0].args).toMatchObject({ req: { text: 'AB', family: 'DejaVu Sans', size: 96, weight: 400 },
      layout: { type: 'straight' }, distort: { type: 'none' } });
    await settle(page, sent[0].id, true, OUTLINE);
    await expect.poll(async () => (await objects(page)).length).toBe(1);
    const [text] = await objects(page);
    expect(text.transform.slice(4)).toEqual([200, 300]);
    expect(text.text).toMatchObject({ content: 'AB', family: 'DejaVu Sans', size: 96 });
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([text.id]);
    await page.clock.runFor(200);
    expect((await fakeCalls(page, 'text_outline')).length).toBe(1);
    await kv(page, 'kv.store.undo()');
    expect(await objects(page)).toEqual([]);
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(false);
  });

  it('outlines after the pause, keeps the newest answer and updates in place; Enter is a new line', async () => {
    const page = await typingAt(empty, 100, 100);
    await page.keyboard.type('A');
    await page.clock.runFor(50);
    await page.keyboard.type('B');
    await page.keyboard.press('Enter');
    await page.keyboard.type('C');
    await page.clock.runFor(50);
    const [first, second] = await held(page);
    expect(second.args).toMatchObject({ req: { text: 'AB\nC' } });
    // The older answer arrives last and is dropped.
    await settle(page, second.id, true, 'M0 0 L10 0 L10 10 Z');
    await settle(page, first.id, true, OUTLINE);
    await expect.poll(async () => (await objects(page)).length).toBe(1);
    expect((await objects(page))[0].text).toMatchObject({ content: 'AB\nC' });
    expect(await editorArea(page).count()).toBe(1);
    await page.keyboard.press('Control+Enter');
    expect(await editorArea(page).count()).toBe(0);
    await answerAll(page);
    await expect.poll(() => kv(page, 'kv.editor.canUndo()')).toBe(true);
    await kv(page, 'kv.store.undo()');
    expect(await objects(page)).toEqual([]);
  });

  it('removes a text whose words were cleared when the user clicks elsewhere', async () => {
    const page = await typingAt(oneRect, 100, 100);
    await page.keyboard.type('Hi');
    await page.keyboard.press('Escape');
    await answerAll(page);
    await expect.poll(async () => (await objects(page)).length).toBe(2);
    const textId = (await objects(page))[1].id;

    await page.mouse.dblclick(...(await canvasPoint(page, 110, 150)));
    await expect.poll(() => editorArea(page).inputValue()).toBe('Hi');
    await page.keyboard.press('Backspace');
    await page.mouse.click(...(await canvasPoint(page, 900, 700)));
    expect(await editorArea(page).count()).toBe(0);
    const left = await objects(page);
    expect(left.map((o) => o.id)).not.toContain(textId);
    expect(left.length).toBe(1);
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([]);
  });

  it('keeps the editor font at 8 px or more and sizes the area to its words', async () => {
    const page = await open(empty);
    await page.evaluate(() => (window as never as { __kv: { setView(v: unknown): void } })
      .__kv.setView({ scale: 0.05, tx: 10, ty: 10 }));
    await setTool(page, 'text');
    await page.mouse.click(...(await canvasPoint(page, 300, 300)));
    await expect.poll(() => editorArea(page).count()).toBe(1);
    const style = () => editorArea(page).evaluate((el) => {
      const cs = getComputedStyle(el);
      return { font: cs.fontSize, width: el.getBoundingClientRect().width };
    });
    expect((await style()).font).toBe('8px');
    // An empty editor is still 0.6 × the font size wide (5 px rounded up), at this zoom scaled by 1/c.
    const c = 8 / 96;
    const scale = 0.05 / c;
    expect((await style()).width).toBeCloseTo(5 * scale, 1);
    await page.keyboard.type('WWWW');
    expect((await style()).width).toBeGreaterThan(5 * scale * 2);
  });
});

/** A page with one text "AB" (and a circle to pick) selected, outline answers given at once. */
async function withText(content = 'AB', setup: PageSetup = {}): Promise<Page> {
  const page = await open(project(1152, 1152, []), {
    ...setup, fake: { hold: [], ...setup.fake, answers: { text_outline: OUTLINE, ...setup.fake?.answers } },
  });
  await page.evaluate((words) => {
    const kvh = (window as never as { __kv: { editor: { addText(x: number, y: number, m: unknown, d: string): number;
      addEllipse(x: number, y: number, rx: number, ry: number): number };
      store: { setSelection(ids: number[]): void; bump(): void } } }).__kv;
    kvh.editor.addEllipse(700, 500, 80, 80);
    const id = kvh.editor.addText(100, 100, { content: words, family: 'DejaVu Sans', size: 96 }, 'M0 0 L40 0 L40 96 Z');
    kvh.store.setSelection([id]);
    kvh.store.bump();
  }, content);
  await page.getByRole('region', { name: 'Text' }).waitFor();
  return page;
}

const textPanel = (page: Page) => page.getByRole('region', { name: 'Text' });
const lastOutline = async (page: Page) => (await fakeCalls(page, 'text_outline')).at(-1)!;
const textRecord = async (page: Page) => (await objects(page)).find((o) => o.text)!.text!;

describe('text panel', () => {
  it('sits at the top of the sidebar, above the Inspector and the Objects panel', async () => {
    const page = await withText();
    const order = await page.locator('.pm-sidebar > section').evaluateAll((els) => els.map((el) =>
      el.getAttribute('aria-label') ?? el.querySelector('h2')?.textContent ?? ''));
    expect(order[0]).toBe('Text');
    expect(order.findIndex((n) => /inspector/i.test(n))).toBeGreaterThan(0);
    await page.close();
  });

  it('turns straight into an arc of 240 / 140 centred, then onto a picked circle at start, offset 0', async () => {
    const page = await withText();
    const panel = textPanel(page);
    await panel.getByRole('group', { name: 'Shape' }).getByRole('button', { name: 'Arc' }).click();
    await expect.poll(async () => (await textRecord(page)).layout)
      .toEqual({ type: 'arc', radius: 240, sweep_deg: 140, align: 'center', flip: false, offset: 0 });
    expect((await lastOutline(page)).layout).toMatchObject({ type: 'arc', radius: 240, sweep_deg: 140, align: 'center' });
    await panel.getByLabel('Radius').fill('300');
    await panel.getByLabel('Radius').press('Enter');
    await expect.poll(async () => ((await textRecord(page)).layout as { radius: number }).radius).toBe(300);

    await panel.getByRole('group', { name: 'Shape' }).getByRole('button', { name: 'On a path' }).click();
    expect(await kv(page, 'kv.state.pickPathFor')).not.toBeNull();
    // The circle at (700, 500), radius 80: a press on its rim.
    await page.mouse.click(...(await canvasPoint(page, 780, 500)));
    await expect.poll(async () => ((await textRecord(page)).layout as { type: string }).type).toBe('path');
    const layout = (await textRecord(page)).layout as { align: string; offset: number; flip: boolean; d: string };
    // Coming from an arc, the position is the arc's; from straight it would be start.
    expect(layout).toMatchObject({ align: 'center', offset: 0, flip: false });
    expect(layout.d.length).toBeGreaterThan(10);
    expect(await kv(page, 'kv.state.pickPathFor')).toBeNull();
    // Arc again takes the remembered arc settings.
    await panel.getByRole('group', { name: 'Shape' }).getByRole('button', { name: 'Arc' }).click();
    await expect.poll(async () => (await textRecord(page)).layout)
      .toMatchObject({ type: 'arc', radius: 300, sweep_deg: 140 });
  });

  it('picks a path from straight at position start, offset 0; a press on nothing changes nothing', async () => {
    const page = await withText();
    const panel = textPanel(page);
    await panel.getByRole('group', { name: 'Shape' }).getByRole('button', { name: 'On a path' }).click();
    await page.mouse.click(...(await canvasPoint(page, 300, 400)));
    expect(await kv(page, 'kv.state.pickPathFor')).toBeNull();
    expect(JSON.stringify((await textRecord(page)).layout ?? { type: 'straight' })).toBe('{"type":"straight"}');
    await panel.getByRole('group', { name: 'Shape' }).getByRole('button', { name: 'On a path' }).click();
    await page.mouse.click(...(await canvasPoint(page, 700, 420)));
    await expect.poll(async () => (await textRecord(page)).layout).toMatchObject({ type: 'path', align: 'start', offset: 0 });
  });

  it('reads its fields: empty size is 1, bad tracking 0, width and slant clamped, blank leading automatic', async () => {
    const page = await withText();
    const panel = textPanel(page);
    const cases: [string, string, Record<string, unknown>][] = [
      ['Size', '', { size: 1 }],
      ['Size', '0', { size: 1 }],
      ['Width %', '900', { width: 400 }],
      ['Slant°', '-75', { slant: -60 }],
      ['Leading', '120', { leading: 120 }],
      ['Leading', '', { leading: undefined }],
    ];
    for (const [label, text, want] of cases) {
      const field = panel.getByLabel(label, { exact: true });
      await field.fill(text);
      await field.press('Enter');
      await expect.poll(async () => {
        const req = (await lastOutline(page)).req as Record<string, unknown>;
        return Object.fromEntries(Object.keys(want).map((k) => [k, req[k]]));
      }, { message: `${label} ${JSON.stringify(text)}` }).toEqual(want);
    }
  });

  it('lists a family\'s three faces and sends Bold as weight 700, upright', async () => {
    const page = await withText('AB', { fake: { answers: { list_font_faces: [
      { label: 'Regular', weight: 400, italic: false }, { label: 'Italic', weight: 400, italic: true },
      { label: 'Bold', weight: 700, italic: false }] } } });
    const style = textPanel(page).getByLabel('Style');
    await expect.poll(() => style.locator('option').allTextContents()).toEqual(['Regular', 'Italic', 'Bold']);
    await style.selectOption({ label: 'Bold' });
    await expect.poll(async () => (await lastOutline(page)).req).toMatchObject({ weight: 700, italic: false });
  });

  it('warps with the remembered amounts and shows a failure below the panel', async () => {
    const page = await withText();
    const panel = textPanel(page);
    await panel.getByLabel('Distort').selectOption({ label: 'Flag' });
    await expect.poll(async () => (await textRecord(page)).distort)
      .toEqual({ type: 'warp', style: 'flag', bend: 50, horizontal: 0, vertical: 0 });
    await expect.poll(() => panel.getByText('Bend 50%').count()).toBe(1);
    await page.evaluate(() => (window as never as { __KV_FAKE__: { setFailure(c: string, v: unknown): void } })
      .__KV_FAKE__.setFailure('text_outline', 'The font could not be read.'));
    await panel.getByLabel('Tracking').fill('50');
    await panel.getByLabel('Tracking').press('Enter');
    await expect.poll(() => panel.getByRole('alert').textContent()).toBe('The font could not be read.');
  });
});

describe('kerning panel', () => {
  it('writes C of "AB\nCD" at entry 3, padding with zeros, and resets all', async () => {
    const page = await withText('AB\nCD');
    await textPanel(page).getByRole('button', { name: 'Kerning…' }).click();
    const panel = page.getByRole('dialog', { name: 'Kerning' });
    expect(await panel.locator('.pm-kerning-cell').count()).toBe(4);
    const c = panel.getByLabel('Kerning after C (4)');
    await c.fill('-40');
    await c.press('Enter');
    await expect.poll(async () => (await textRecord(page)).kerning).toEqual([0, 0, 0, -40]);
    await expect.poll(() => panel.locator('.pm-chooser-header span').textContent()).toBe('Kerning: 1 adjusted');
    expect(await textPanel(page).getByRole('button', { name: 'Kerning… (1)' }).count()).toBe(1);
    await panel.getByRole('button', { name: 'Reset all' }).click();
    await expect.poll(async () => (await textRecord(page)).kerning ?? []).toEqual([]);
    expect(await panel.getByRole('button', { name: 'Reset all' }).isDisabled()).toBe(true);
  });
});

describe('font picker and Fonts menu', () => {
  it('lists recent families newest first without an uninstalled one; the heart marks without choosing', async () => {
    const installed = ['Alpha', 'Beta', 'Gamma', 'Delta', 'Epsilon', 'DejaVu Sans'];
    const page = await withText('AB', { prefs: { tourAutoStart: 'false', 'fonts.recent': '["Gone"]' },
      fake: { answers: { list_font_families: installed } } });
    const panel = textPanel(page);
    const pickerButton = panel.locator('.pm-font-button');
    for (const f of ['Alpha', 'Beta', 'Gamma', 'Delta', 'Epsilon']) {
      await pickerButton.click();
      await page.getByRole('option', { name: f }).click();
      await expect.poll(() => pickerButton.textContent()).toBe(f);
    }
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem('pelmorastix.fonts.recent')))!))
      .toEqual(['Epsilon', 'Delta', 'Gamma', 'Beta', 'Alpha', 'Gone']);
    await pickerButton.click();
    await page.getByRole('button', { name: 'Recent', exact: true }).click();
    await page.screenshot({ path: path.join(screens(), 'text-font-picker.png') });
    const listed = () => page.getByRole('listbox', { name: 'Fonts' }).getByRole('option').allTextContents();
    expect(await listed()).toEqual(['Epsilon', 'Delta', 'Gamma', 'Beta', 'Alpha']);
    await page.getByRole('button', { name: 'Add Beta to favorites' }).click();
    expect(await page.evaluate(() => localStorage.getItem('pelmorastix.fonts.favorites'))).toBe('["Beta"]');
    expect(await pickerButton.textContent()).toBe('Epsilon');
    await page.getByRole('button', { name: 'Favorites', exact: true }).click();
    expect(await listed()).toEqual(['Epsilon', 'Beta']);
    await page.keyboard.press('Escape');
    expect(await page.getByRole('listbox', { name: 'Fonts' }).count()).toBe(0);

    // The Fonts menu lists the favourite and applies it to the selected text.
    await page.locator('[data-tour="fonts-menu"]').click();
    await page.getByRole('menu', { name: 'Fonts' }).getByRole('menuitem', { name: 'Beta' }).click();
    await expect.poll(async () => (await textRecord(page)).family).toBe('Beta');
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem('pelmorastix.fonts.recent')))!)[0]).toBe('Beta');
  });

  it('refuses a font of enormous letters with the sentence below the panel and keeps the outline', async () => {
    // The font locator of the native route sees the installed fonts and one
    // damaged font, whose every letter is 20,005 outline points.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-damaged-font-'));
    fs.mkdirSync(path.join(dir, 'fonts'));
    fs.writeFileSync(path.join(dir, 'fonts', 'Kv Damaged.ttf'), heavyFont(4001));
    fs.writeFileSync(path.join(dir, 'fonts.conf'), `<?xml version="1.0"?><fontconfig>
      <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
      <dir>${dir}/fonts</dir><cachedir>${dir}/cache</cachedir></fontconfig>`);
    const page = await withText('AB', {
      fake: { native: ['text_outline'], answers: { list_font_families: ['DejaVu Sans', 'Kv Damaged'] } },
      nativeEnv: { FONTCONFIG_FILE: path.join(dir, 'fonts.conf') },
    });
    const panel = textPanel(page);
    const before = await objects(page);
    await panel.locator('.pm-font-button').click();
    await page.getByRole('option', { name: 'Kv Damaged' }).click();
    await expect.poll(() => panel.getByRole('alert').textContent(), NATIVE)
      .toBe('This font\'s letters are too complex to outline (more than 20,000 points in one letter): the font file may be damaged.');
    await page.screenshot({ path: path.join(screens(), 'text-damaged-font.png') });
    // The text keeps the outline it had.
    expect((await objects(page)).map((o) => o.geometry)).toEqual(before.map((o) => o.geometry));
    await page.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });
});

// The real dispatcher starts once per call and reads the installed fonts: seconds on a busy machine.
const NATIVE = { timeout: 30_000 };

/**
 * The canvas as the page painted it against a full repaint of every item
 * (the e2e hook's `redraw`): pixels apart by more than two levels, and the
 * dark pixels (letters) inside a box of canvas pixels.
 */
async function againstFullRepaint(page: Page, box: number[]): Promise<{ apart: number; ink: number; inkRight: number }> {
  return page.evaluate(([x0, y0, x1, y1]) => {
    const canvas = document.querySelector<HTMLCanvasElement>('canvas.pm-canvas')!;
    const read = () => canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
    const shown = read();
    (window as never as { __kv: { redraw(): void } }).__kv.redraw();
    const full = read();
    let apart = 0, ink = 0, inkRight = -Infinity;
    for (let i = 0; i < shown.length; i++) if (Math.abs(shown[i] - full[i]) > 2) apart++;
    const r = devicePixelRatio;
    for (let y = Math.floor(y0 * r); y < y1 * r; y++) for (let x = Math.floor(x0 * r); x < x1 * r; x++) {
      const i = (y * canvas.width + x) * 4;
      if (shown[i] < 90 && shown[i + 1] < 90 && shown[i + 2] < 90 && shown[i + 3] > 200) {
        ink++;
        inkRight = Math.max(inkRight, (x + 1) / r);
      }
    }
    return { apart, ink, inkRight };
  }, box);
}

describe('typing with real keys', () => {
  it('the box follows the words, the letters drawn match a full repaint, and undo brings the words back', async () => {
    const page = await open(empty, { fake: { hold: [], native: ['text_outline'] } });
    // The file's pages share a context whose clock earlier tests hold; here the pause before each outline is real.
    await page.clock.resume();
    await setTool(page, 'text');
    await page.mouse.click(...(await canvasPoint(page, 200, 200)));
    await expect.poll(() => editorArea(page).count()).toBe(1);
    const area = () => editorArea(page).evaluate((el: HTMLTextAreaElement) => ({
      width: el.getBoundingClientRect().width, right: el.getBoundingClientRect().right, left: el.getBoundingClientRect().left,
      scrollLeft: el.scrollLeft, fits: el.scrollWidth <= el.clientWidth, caret: el.selectionStart, length: el.value.length,
    }));
    // Layout read back by the page while a typed letter goes in (its input event and the editor's update
    // in the microtasks after it): after the keystroke's style writes, each read forces a layout.
    await page.evaluate(() => {
      const w = window as never as { __layoutReads: number };
      w.__layoutReads = 0;
      let typing = false;
      window.addEventListener('input', () => { typing = true; }, true);
      window.addEventListener('input', () => queueMicrotask(() => queueMicrotask(() => { typing = false; })));
      const rect = Element.prototype.getBoundingClientRect;
      Element.prototype.getBoundingClientRect = function (this: Element) {
        if (typing) w.__layoutReads++;
        return rect.call(this);
      };
      for (const [proto, name] of [[Element.prototype, 'scrollWidth'], [Element.prototype, 'scrollHeight'],
        [Element.prototype, 'clientWidth'], [Element.prototype, 'clientHeight'], [HTMLElement.prototype, 'offsetWidth'],
        [HTMLElement.prototype, 'offsetHeight']] as const) {
        const get = Object.getOwnPropertyDescriptor(proto, name)!.get!;
        Object.defineProperty(proto, name, { configurable: true, get(this: Element) {
          if (typing) w.__layoutReads++;
          return get.call(this);
        } });
      }
    });
    const layoutReads = () => page.evaluate(() => {
      const w = window as never as { __layoutReads: number };
      const n = w.__layoutReads;
      w.__layoutReads = 0;
      return n;
    });
    const widths: number[] = [];
    for (const key of 'Wave') {
      await layoutReads();
      await page.keyboard.press(key);
      expect(await layoutReads(), `layout read while typing ${key}`).toBe(0);
      const a = await area();
      widths.push(a.width);
      // The words fit the box as the page lays them out, nothing scrolled, the caret after the last letter.
      expect(a).toMatchObject({ scrollLeft: 0, fits: true, caret: a.length });
    }
    expect(widths.every((w, i) => i === 0 || w > widths[i - 1]), `${widths}`).toBe(true);
    await expect.poll(async () => (await objects(page))[0]?.text?.content, NATIVE).toBe('Wave');
    await settled(page);
    const canvas = (await page.locator('canvas.pm-canvas').boundingBox())!;
    const typed = await area();
    // The letters lie between the press and the box's right edge, the box 2 px past the last letter's ink at most a little.
    const seen = await againstFullRepaint(page, [200, 100, 200 + typed.width + 40, 300]);
    await page.screenshot({ path: path.join(screens(), 'text-typed-in-place.png') });
    expect(seen.apart).toBe(0);
    expect(seen.ink).toBeGreaterThan(1000);
    expect(Math.abs(canvas.x + seen.inkRight - (typed.right - 2))).toBeLessThan(8);

    await page.keyboard.press('Escape');
    await expect.poll(() => kv(page, 'kv.editor.canUndo()'), NATIVE).toBe(true);
    const id = (await objects(page))[0].id;
    const bounds = await kv<number[]>(page, `Array.from(kv.editor.selectionBounds([${id}]))`);
    await page.mouse.dblclick(...(await canvasPoint(page, (bounds[0] + bounds[2]) / 2, (bounds[1] + bounds[3]) / 2 + 10)));
    await expect.poll(() => editorArea(page).inputValue()).toBe('Wave');
    await page.keyboard.press('End');
    await page.keyboard.press('s');
    await page.keyboard.press('Escape');
    await expect.poll(async () => (await objects(page))[0]?.text?.content, NATIVE).toBe('Waves');
    await page.keyboard.press('Control+z');
    await expect.poll(async () => (await objects(page))[0]?.text?.content).toBe('Wave');
    await settled(page);
    const undone = await againstFullRepaint(page, [200, 100, 200 + typed.width + 40, 300]);
    expect(undone.apart).toBe(0);
    expect(Math.abs(undone.inkRight - seen.inkRight)).toBeLessThan(1);
    expect(Math.abs(undone.ink - seen.ink)).toBeLessThan(seen.ink * 0.02);
    await page.close();
  });
});

describe('text outlined natively', () => {
  it('stores the real outline of "AB" in DejaVu Sans, and lays a word on an arc', async () => {
    const page = await open(empty, { fake: { hold: [], native: ['text_outline'] } });
    await setTool(page, 'text');
    await page.mouse.click(...(await canvasPoint(page, 200, 200)));
    await expect.poll(() => editorArea(page).count()).toBe(1);
    await page.keyboard.type('AB');
    await page.keyboard.press('Escape');
    await expect.poll(async () => (await objects(page)).length, NATIVE).toBe(1);
    const id = (await objects(page))[0].id;
    // A has an outer and an inner ring, B an outer and two inner ones: far more than a box's four anchors.
    await expect.poll(() => kv<number>(page, `kv.editor.nodeCount(${id})`)).toBeGreaterThan(20);
    const box = await kv<number[]>(page, `Array.from(kv.editor.selectionBounds([${id}]))`);
    // 96 px capitals: about 70 px tall, sitting on the baseline 96 px below the press.
    expect(box[3] - box[1]).toBeGreaterThan(60);
    expect(box[3] - box[1]).toBeLessThan(80);
    expect(box[3]).toBeCloseTo(296, -1);

    // A point on a letter's ink (the view is 1:1 with the canvas corner).
    const ink = await page.evaluate(([x0, y0, x1, y1, id]) => {
      const ed = (window as never as { __kv: { editor: { hitTest(x: number, y: number, t: number): number | undefined } } }).__kv.editor;
      for (let y = y0; y < y1; y += 2) for (let x = x0; x < x1; x += 2) if (ed.hitTest(x, y, 0) === id) return [x, y];
      return null;
    }, [box[0], box[1], box[2], box[3], id]);
    expect(ink).not.toBeNull();
    await page.mouse.dblclick(...(await canvasPoint(page, ink![0], ink![1])));
    await expect.poll(() => editorArea(page).count()).toBe(1);
    await page.keyboard.press('End');
    await page.screenshot({ path: path.join(screens(), 'text-editing.png') });
    await page.keyboard.press('Control+a');
    await page.keyboard.type('Korvantile');
    await page.keyboard.press('Escape');
    await expect.poll(async () => (await textRecord(page)).content, NATIVE).toBe('Korvantile');
    await textPanel(page).getByRole('group', { name: 'Shape' }).getByRole('button', { name: 'Arc' }).click();
    await expect.poll(async () => ((await textRecord(page)).layout as { type?: string } | undefined)?.type, NATIVE).toBe('arc');
    await page.evaluate(() => (window as never as { __kv: { setView(v: unknown): void } })
      .__kv.setView({ scale: 1, tx: 250, ty: 100 }));
    await page.screenshot({ path: path.join(screens(), 'text-on-arc.png') });
  });
});
