// Text typed in place, the Text panel, kerning, the font picker and the
// Fonts menu as a user meets them: the real engine, the fake bridge with
// held outline answers (or the real dispatcher through the native route).
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { distDir, fakeCalls, kv, openWithProject, type PageSetup, pageSuite } from './harness';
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
const oneRect = project(1152, 1152, [[{ id: 1, x: 600, y: 500, w: 100, h: 100 }]]);

describe('in-place text editor', () => {
  it('creates a text once when Escape comes before the 40 ms pause, selected, one undo step', async () => {
    const page = await open(empty);
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 1000);
    await setTool(page, 'text');
    await page.mouse.click(...(await canvasPoint(page, 200, 300)));
    await expect.poll(() => editorArea(page).count()).toBe(1);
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
    const page = await open(empty);
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 1000);
    await setTool(page, 'text');
    await page.mouse.click(...(await canvasPoint(page, 100, 100)));
    await expect.poll(() => editorArea(page).count()).toBe(1);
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
    const page = await open(oneRect);
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 1000);
    await setTool(page, 'text');
    await page.mouse.click(...(await canvasPoint(page, 100, 100)));
    await expect.poll(() => editorArea(page).count()).toBe(1);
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
