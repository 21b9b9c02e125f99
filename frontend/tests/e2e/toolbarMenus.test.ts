// The toolbar's first row, its menus and the window's keys as a user meets them.
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { fakeAnswer, fakeCalls, kv, openWithProject, pageSuite, settled } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const rects = project(600, 400, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }], [{ id: 2, x: 100, y: 10, w: 50, h: 40 }]]);

const menuButton = (page: Page, name: string) => page.getByRole('button', { name, exact: true });
const menu = (page: Page, name: string) => page.getByRole('menu', { name, exact: true });
const item = (page: Page, label: string) =>
  page.locator('.pm-menu-item').filter({ has: page.locator('.pm-menu-label').getByText(label, { exact: true }) });

async function hintOf(page: Page, label: string): Promise<string | null> {
  return item(page, label).locator('.pm-menu-hint').textContent();
}

describe('first row', () => {
  it('holds every menu and button in order with its tooltip', async () => {
    const page = await openWithProject(suite, rects);
    const row = page.locator('.pm-toolbar-row').first();
    const controls = await row.locator(':scope > *, .pm-toolbar-group > *, .pm-menu > button').evaluateAll((els) =>
      els.filter((el) => el.matches('span.pm-brand, button'))
        .map((el) => [(el.getAttribute('aria-label') ?? el.textContent ?? '').trim(), el.getAttribute('title') ?? '']));
    expect(controls).toEqual([
      ['Korvantile', ''],
      ['File', ''],
      ['Edit', ''],
      ['New', 'New document'],
      ['Plot', 'Send the design to the cutter'],
      ['Fonts', ''],
      ['Image Path', 'Image Path: draw an image or the selected objects as pen patterns'],
      ['Library', 'Design library'],
      ['Vectorize', 'Vectorize image'],
      ['Box', 'Box templates (cut and fold lines for a box from its dimensions)'],
      ['Model', '3D Model (slice a mesh into plottable contour lines)'],
      ['Preferences', 'Application preferences'],
      ['Help', ''],
      ['Ask Quibbo', 'Ask Quibbo (answers from the user guide)'],
    ]);
    const tours = await page.locator('.pm-toolbar-row').first().locator('[data-tour]')
      .evaluateAll((els) => els.map((el) => el.getAttribute('data-tour')));
    expect(tours).toEqual(['file-menu', 'edit-menu', 'plot', 'fonts-menu', 'image-tools', 'app-menus']);
    const dialogs = await page.locator('[data-tour="toolbar-dialogs"] > button').evaluateAll((els) =>
      els.map((el) => [el.textContent?.trim(), el.getAttribute('title'), (el as HTMLButtonElement).disabled]));
    expect(dialogs).toEqual([
      ['Array', 'Select objects to array', true],
      ['Weed box', 'Weed box (cut border around the design)', false],
      ['Auto-bridge', 'Select objects to bridge', true],
      ['Cut Layering', 'Cut Layering (one piece per color for layered vinyl or HTV, with registration marks)', false],
      ['Nest', 'Nest (pack the objects onto the artboard to save material)', false],
      ['Print', 'Print', false],
    ]);
    await page.screenshot({ path: path.join(process.env.KV_SHOT_DIR ?? os.tmpdir(), 'toolbar-first-row.png'),
      clip: { x: 0, y: 0, width: 1280, height: 100 } });

    // Help: its entries come with the assistant; the tour runs from here.
    await menuButton(page, 'Help').click();
    const help = await menu(page, 'Help').locator('.pm-menu-item, [role="separator"]').evaluateAll((els) =>
      els.map((el) => (el.getAttribute('role') === 'separator' ? '---' : el.textContent)));
    expect(help).toEqual(['Ask Quibbo…', 'User guide…', 'Guided tour…', 'Contact & feedback…', '---',
      'Check for updates…', 'About']);
    await item(page, 'Guided tour…').click();
    await page.locator('.pm-tour').first().waitFor();
    expect(await menu(page, 'Help').count()).toBe(0);
    await page.close();
  });
});

describe('menus', () => {
  it('shows the shortcut hints for the platform', async () => {
    const page = await openWithProject(suite, rects);
    await menuButton(page, 'File').click();
    expect([await hintOf(page, 'Open…'), await hintOf(page, 'Save'), await hintOf(page, 'Save As…')])
      .toEqual(['Ctrl+O', 'Ctrl+S', '\u21e7Ctrl+S']);
    await page.addInitScript(() => Object.defineProperty(Navigator.prototype, 'platform', { get: () => 'MacIntel' }));
    await page.reload();
    await page.waitForFunction(() => document.querySelector('.pm-project-tab-name')?.textContent === 'fixture.kv');
    await menuButton(page, 'File').click();
    expect([await hintOf(page, 'Save'), await hintOf(page, 'Save As…')]).toEqual(['\u2318S', '\u21e7\u2318S']);
    await page.close();
  });

  it('lists the canvas\'s commands under Edit, greyed and inert when they need a selection', async () => {
    const page = await openWithProject(suite, rects);
    await menuButton(page, 'Edit').click();
    const top = await menu(page, 'Edit').locator(':scope > .pm-menu-item, :scope > .pm-menu-sub > .pm-menu-item')
      .evaluateAll((els) => els.map((el) => `${el.textContent}${el.getAttribute('aria-disabled') ? ' (off)' : ''}`));
    expect(top).toEqual(['Arrange', 'Group selection (off)', 'Ungroup (off)', 'Paths', 'Silhouette… (off)',
      'Invert… (off)', 'Image Path… (off)', 'Crop image to shape (off)', 'Release crop (off)', 'Auto-bridge… (off)',
      'Cut Layering…', 'Guides', 'Mirror horizontal (off)', 'Mirror vertical (off)', 'Array…A (off)', 'Weed box… (off)',
      'Weed lines… (off)', 'Plot settings… (off)', 'Edit text (off)']);
    // A disabled entry does nothing and leaves the menu open.
    await item(page, 'Array…').click({ force: true });
    expect(await menu(page, 'Edit').count()).toBe(1);
    expect(await kv(page, 'kv.state.arrayOpen')).toBeFalsy();

    // A submenu opens on hover, closes when the mouse leaves, and toggles on click.
    // Each step waits for the last one to show: a click that arrives before
    // the hover's update has drawn would toggle a submenu that still reads closed.
    const arrange = item(page, 'Arrange');
    const arrangeOpen = () => expect.poll(() => menu(page, 'Arrange').count());
    await arrange.hover();
    await arrangeOpen().toBe(1);
    await item(page, 'Cut Layering…').hover();
    await arrangeOpen().toBe(0);
    await arrange.hover();
    await arrangeOpen().toBe(1);
    await arrange.click();
    await arrangeOpen().toBe(0);
    await arrange.click();
    await arrangeOpen().toBe(1);
    await arrange.click();
    await arrangeOpen().toBe(0);
    await page.keyboard.press('Escape');
    expect(await menu(page, 'Edit').count()).toBe(0);

    // With a selection the same entries apply; choosing one closes the whole menu first.
    await kv(page, 'kv.store.setSelection([1, 2])');
    await menuButton(page, 'Edit').click();
    await item(page, 'Arrange').hover();
    expect(await item(page, 'To top').getAttribute('aria-disabled')).toBeNull();
    await item(page, 'Group selection').click();
    expect(await menu(page, 'Edit').count()).toBe(0);
    expect(await kv(page, 'kv.editor.groupLayerOf(1) !== undefined && kv.editor.groupLayerOf(1) === kv.editor.groupLayerOf(2)')).toBe(true);
    await page.close();
  });

  it('closes an open menu on Escape and leaves the selection alone', async () => {
    const page = await openWithProject(suite, rects);
    await kv(page, 'kv.store.setSelection([1])');
    await menuButton(page, 'File').click();
    await page.keyboard.press('Escape');
    expect(await menu(page, 'File').count()).toBe(0);
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([1]);
    // With no menu open, Escape clears it.
    await page.keyboard.press('Escape');
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([]);
    await page.close();
  });
});

describe('keys', () => {
  it('follow the map: file keys outside text fields, letters without modifiers, orbit only in 3-D', async () => {
    const page = await openWithProject(suite, rects);
    await fakeAnswer(page, 'plugin:dialog|open', null);
    await page.keyboard.press('Control+o');
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } })
      .__KV_FAKE__.calls('plugin:dialog|open').length === 1);
    await page.keyboard.press('Meta+o');
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } })
      .__KV_FAKE__.calls('plugin:dialog|open').length === 2);

    await kv(page, 'kv.store.setTool("rectangle")');
    for (const key of ['v', 'Control+v', 'Alt+s']) {
      await page.keyboard.press(key);
      expect(await kv(page, 'kv.state.tool'), key).toBe('rectangle');
    }
    await page.keyboard.press('s');
    expect(await kv(page, 'kv.state.tool')).toBe('select');

    // In a dialog's text field: typing, not commands.
    await menuButton(page, 'New').click();
    const field = page.getByRole('textbox', { name: 'Name (optional)' });
    await field.click();
    for (const key of ['Control+o', 'Control+s', 'Control+Shift+s']) await page.keyboard.press(key);
    await page.keyboard.type('m');
    expect(await field.inputValue()).toBe('m');
    // Once the page has settled any stray call has arrived.
    await settled(page);
    expect((await fakeCalls(page, 'plugin:dialog|open')).length).toBe(2);
    expect(await fakeCalls(page, 'plugin:dialog|save')).toEqual([]);
    expect(await kv(page, 'kv.state.tool')).toBe('select');
    await page.close();
  });
});
