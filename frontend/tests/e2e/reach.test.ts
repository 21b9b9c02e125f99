// Every control of the tool rail, of its fly-outs and of the toolbar's menus
// is where a user points at it: while its list is open under the real mouse,
// the topmost element at each entry's centre is that entry, inside the window,
// and the mouse can travel from the opening button to the entry with the list
// staying open.
import fs from 'node:fs';
import path from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { artboardPoint, distDir, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const doc = project(1152, 1152, [[{ id: 1, x: 100, y: 100, w: 200, h: 100 }], [{ id: 2, x: 400, y: 100, w: 100, h: 100 }]]);

const shotsDir = () => {
  const dir = path.join(distDir(), '..', 'test-screens');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
};

const centre = async (el: Locator): Promise<[number, number]> => {
  const b = (await el.boundingBox())!;
  return [b.x + b.width / 2, b.y + b.height / 2];
};

/**
 * What is wrong with reaching each displayed element of `entries`: outside
 * the window, or covered at its centre by something else (with what).
 */
async function misses(entries: Locator): Promise<{ count: number; wrong: string[] }> {
  const { found } = await missesOf(entries);
  return { count: found.length, wrong: found.map(([, w]) => w).filter(Boolean) };
}

/** Each displayed entry's name with what is wrong with reaching it ('' when nothing). */
async function missesOf(entries: Locator): Promise<{ found: [string, string][] }> {
  const found = await entries.evaluateAll((els) => els.flatMap((el): [string, string][] => {
    const r = el.getBoundingClientRect();
    if ((r.width === 0 && r.height === 0) || !el.checkVisibility({ visibilityProperty: true })) return [];
    const name = el.getAttribute('aria-label') ?? el.textContent?.trim() ?? el.tagName;
    if (r.left < 0 || r.top < 0 || r.right > window.innerWidth || r.bottom > window.innerHeight) {
      return [[name, `${name}: outside the window (${[r.left, r.top, r.right, r.bottom].map(Math.round)})`]];
    }
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (hit && (hit === el || el.contains(hit))) return [[name, '']];
    return [[name, `${name}: covered by ${hit ? hit.outerHTML.slice(0, 90) : 'nothing'}`]];
  }));
  return { found };
}

/**
 * As `misses`, for entries in a list that scrolls: the wheel is turned over
 * the list step by step to its end, and an entry counts as reached when it
 * was hit at some step. The list is scrolled back to its start afterwards.
 */
async function missesScrolled(page: Page, entries: Locator, scroller: Locator): Promise<{ count: number; wrong: string[] }> {
  const reached = new Map<string, string>();
  for (let step = 0; step < 20; step++) {
    // The mouse away while looking, so no fly-out it opens covers what is looked at.
    await page.mouse.move(page.viewportSize()!.width - 2, page.viewportSize()!.height / 2);
    const { found } = await missesOf(entries);
    for (const [name, wrong] of found) if (!reached.has(name) || !wrong) reached.set(name, wrong);
    const [top, height, full] = await scroller.evaluate((el) => [el.scrollTop, el.clientHeight, el.scrollHeight]);
    if (top + height >= full - 1) break;
    await page.mouse.move(...(await centre(scroller)));
    await page.mouse.wheel(0, height / 2);
    await expect.poll(() => scroller.evaluate((el) => el.scrollTop)).toBeGreaterThan(top);
  }
  await scroller.evaluate((el) => { el.scrollTop = 0; });
  return { count: reached.size, wrong: [...reached.values()].filter(Boolean) };
}

/**
 * Moves the real mouse from the opening button to each entry in turn as a
 * user does (across into the fly-out, then along it), checking that the entry
 * is the one hovered.
 */
async function travel(page: Page, list: Locator, entries: Locator, from: [number, number]): Promise<string[]> {
  const wrong: string[] = [];
  for (const entry of await entries.all()) {
    if (!(await entry.isVisible())) continue;
    await page.mouse.move(...from);
    const box = (await list.boundingBox())!;
    const to = await centre(entry);
    await page.mouse.move(to[0], Math.min(Math.max(from[1], box.y + 6), box.y + box.height - 6), { steps: 4 });
    await page.mouse.move(...to, { steps: 4 });
    if (!(await entry.evaluate((el) => el.matches(':hover')))) wrong.push(`${await entry.getAttribute('aria-label')}: not under the mouse`);
  }
  return wrong;
}

const windows: { name: string; viewport: { width: number; height: number }; prefs: Record<string, string> }[] = [
  { name: 'the opening window', viewport: { width: 1280, height: 832 }, prefs: {} },
  { name: 'the smallest window', viewport: { width: 960, height: 640 }, prefs: {} },
  { name: 'the smallest window with large icons', viewport: { width: 960, height: 640 }, prefs: { iconSize: 'large' } },
];

describe('the tool rail', () => {
  it.each(windows)('every button and fly-out entry can be pointed at in $name', async ({ viewport, prefs }) => {
    const page = await openWithProject(suite, doc, { viewport, prefs });
    // A selection enables the Boolean entries; reachability does not depend on it.
    await page.mouse.click(...(await artboardPoint(page, 150, 150)));
    // A rail taller than the window scrolls: what lies below is reached by turning the wheel over the rail.
    const rail = await missesScrolled(page, page.locator('.pm-rail button:not(.pm-flyout-item)'), page.locator('.pm-rail'));
    expect(rail.wrong).toEqual([]);
    expect(rail.count).toBeGreaterThanOrEqual(22);

    const pairs = page.locator('.pm-rail-pair');
    const names: string[] = [];
    for (const pair of await pairs.all()) {
      const button = pair.locator(':scope > button');
      // A button below the window's edge is first brought up with the wheel over the rail.
      const railBox = (await page.locator('.pm-rail').boundingBox())!;
      const scrolled = () => page.locator('.pm-rail').evaluate((el) => el.scrollTop);
      while ((await button.boundingBox())!.y + 48 > viewport.height) {
        const before = await scrolled();
        await page.mouse.move(railBox.x + railBox.width / 2, railBox.y + railBox.height / 2);
        await page.mouse.wheel(0, 60);
        await expect.poll(scrolled).toBeGreaterThan(before);
      }
      const from = await centre(button);
      await page.mouse.move(...from);
      // The fly-out is drawn on the page's body, named as the pair names it.
      const list = page.getByRole('menu', { name: (await pair.getAttribute('data-flyout'))!, exact: true });
      await expect.poll(() => list.isVisible()).toBe(true);
      names.push((await list.getAttribute('aria-label'))!);
      const entries = list.getByRole('menuitem');
      const inList = await misses(entries);
      expect(inList.wrong, names.at(-1)).toEqual([]);
      expect(inList.count, names.at(-1)).toBeGreaterThanOrEqual(2);
      expect(await travel(page, list, entries, from), names.at(-1)).toEqual([]);
      if (names.at(-1) === 'Zoom' && viewport.width === 1280) await page.screenshot({ path: path.join(shotsDir(), 'rail-zoom-flyout.png') });
      if (names.at(-1) === 'Ellipse and Circle' && viewport.width === 960) {
        await page.screenshot({ path: path.join(shotsDir(), 'rail-ellipse-flyout-small.png') });
      }
      await page.mouse.move(viewport.width / 2, viewport.height / 2);
      await expect.poll(() => list.isVisible()).toBe(false);
    }
    expect(names).toEqual(['Rectangle and Square', 'Ellipse and Circle', 'Node tools', 'Boolean', 'Zoom']);
    await page.close();
  });

  it('a fly-out entry chosen with the mouse does its work', async () => {
    const page = await openWithProject(suite, doc, { viewport: { width: 1280, height: 832 } });
    const pair = page.locator('[data-tour="tool-ellipse"]').locator('xpath=..');
    await page.mouse.move(...(await centre(pair.locator(':scope > button'))));
    await page.mouse.click(...(await centre(page.getByRole('menu', { name: 'Ellipse and Circle' })
      .getByRole('menuitem', { name: 'Circle (O)' }))));
    await expect.poll(() => page.locator('[data-tour="tool-ellipse"]').getAttribute('aria-label')).toBe('Circle');
    await page.close();
  });
});

describe('the toolbar menus', () => {
  it.each(windows.slice(0, 2))('every entry and submenu entry can be pointed at in $name', async ({ viewport }) => {
    const page = await openWithProject(suite, doc, { viewport });
    const seen: Record<string, number> = {};
    for (const name of ['File', 'Edit', 'Fonts', 'Help']) {
      const button = page.locator('.pm-menu-button').filter({ hasText: name });
      const from = await centre(button);
      await page.mouse.click(...from);
      const list = page.getByRole('menu', { name, exact: true });
      await expect.poll(() => list.isVisible(), { message: name }).toBe(true);
      const top = list.locator(':scope > [role^="menuitem"], :scope > * > [role^="menuitem"]');
      const entries = await misses(top);
      expect(entries.wrong, name).toEqual([]);
      seen[name] = entries.count;
      if (name === 'Help') await page.screenshot({ path: path.join(shotsDir(), `help-menu-${viewport.width}.png`) });
      for (const row of await list.locator('[aria-haspopup="menu"]').all()) {
        const label = (await row.textContent())!.trim();
        await page.mouse.move(...(await centre(row)), { steps: 4 });
        const nested = page.getByRole('menu', { name: label, exact: true });
        await expect.poll(() => nested.isVisible(), { message: `${name} → ${label}` }).toBe(true);
        const inner = await misses(nested.getByRole('menuitem').or(nested.getByRole('menuitemradio')));
        expect(inner.wrong, `${name} → ${label}`).toEqual([]);
        expect(inner.count, `${name} → ${label}`).toBeGreaterThan(0);
        seen[`${name} → ${label}`] = inner.count;
      }
      await page.keyboard.press('Escape');
      await expect.poll(() => list.count()).toBe(0);
    }
    expect(Object.keys(seen)).toEqual(['File', 'File → Import', 'File → Export', 'File → Export for', 'Edit',
      'Edit → Arrange', 'Edit → Paths', 'Edit → Guides', 'Fonts', 'Help']);
    expect(seen.Help).toBe(6);
    await page.close();
  });

  it('the canvas context menu stays inside the window beside the right edge', async () => {
    const page = await openWithProject(suite, doc, { viewport: { width: 960, height: 640 } });
    const canvas = (await page.locator('.pm-canvas-container').boundingBox())!;
    // The object dragged to the canvas's lower right corner, then right-clicked there.
    const press = await artboardPoint(page, 450, 150);
    await page.mouse.move(...press);
    await page.mouse.down();
    await page.mouse.move(canvas.x + canvas.width - 12, canvas.y + canvas.height - 12, { steps: 8 });
    await page.mouse.up();
    await page.mouse.click(canvas.x + canvas.width - 12, canvas.y + canvas.height - 12, { button: 'right' });
    const entries = await missesScrolled(page, page.locator('.pm-context-menu [role="menuitem"]'), page.locator('.pm-context-menu'));
    expect(entries.wrong).toEqual([]);
    expect(entries.count).toBeGreaterThan(5);
    await page.close();
  });
});

describe('the toolbar', () => {
  // No options, then the tools with the widest ones (by their keys: b arrow, m marker).
  const tools: { key: string | null; fields: number }[] = [{ key: null, fields: 0 }, { key: 'b', fields: 4 }, { key: 'm', fields: 2 }];
  it.each(windows)('every control stays inside $name and is hit at its centre, whatever the tool shows', async ({ name, viewport, prefs }) => {
    const page = await openWithProject(suite, doc, { viewport, prefs: { enable3d: 'true', ...prefs } });
    const controls = page.locator('.pm-toolbar button, .pm-toolbar input');
    for (const { key, fields } of tools) {
      if (key) await page.keyboard.press(key);
      await expect.poll(() => page.locator('.pm-tool-options input').count(), { message: `${key}` }).toBe(fields);
      const found = await misses(controls);
      expect(found.wrong, `${name}, key ${key}`).toEqual([]);
      // The first row's thirteen; undo and redo, ten view controls, six dialog buttons and the 3-D toggle.
      expect(found.count, `${name}, key ${key}`).toBe(32 + fields);
      if (viewport.width === 960 && !prefs.iconSize) {
        await page.screenshot({ path: path.join(shotsDir(), `toolbar-960-${key ?? 'select'}.png`), clip: { x: 0, y: 0, ...viewport, height: 200 } });
      }
    }
    await page.close();
  });
});
