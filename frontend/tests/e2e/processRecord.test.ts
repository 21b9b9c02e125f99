// The process record as a user meets it: switched on in Document settings,
// pictures taken as the work goes on, the report saved with local times.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, describe, expect, it } from 'vitest';
import { fakeAnswer, fakeCalls, kv, newContext, openPage, openWithProject, pageSuite, type PageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const rects = project(600, 400, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }]]);
let berlin: BrowserContext | undefined;

afterAll(async () => { await berlin?.close(); });

/** The page in Berlin time, with "sign.kv" open. */
async function openSign(): Promise<Page> {
  berlin ??= await newContext(await suite.browser(), { timezoneId: 'Europe/Berlin', locale: 'en-GB' });
  const inBerlin = { open: (setup) => openPage(berlin!, suite.url, setup) } as PageSuite;
  return openWithProject(inBerlin, rects, { fake: { answers: { take_pending_open_files: ['/w/sign.kv'] } } });
}

async function settings(page: Page) {
  await page.getByRole('button', { name: 'File', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Document…' }).click();
  const dialog = page.getByRole('dialog', { name: 'Document settings' });
  await dialog.waitFor();
  return dialog;
}

const summary = (page: Page) => kv<{ entries: number; frames: number; enabled: boolean }>(page, 'kv.editor.journalSummary()');

describe('process record', () => {
  it('records with pictures once switched on, and saves its report as a web page in local time', async () => {
    const page = await openSign();
    // An empty record has no report: the menu entry opens the settings.
    await page.getByRole('button', { name: 'File', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Process report…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Document settings' });
    await dialog.waitFor();
    expect(await dialog.getByRole('button', { name: 'Export report…' }).isDisabled()).toBe(true);

    await dialog.getByRole('checkbox', { name: 'Record how this piece is made' }).check();
    expect(await summary(page)).toMatchObject({ enabled: true, entries: 1 });
    await page.waitForFunction(() => (window as unknown as { __kv: { editor: { journalSummary(): { frames: number } } } })
      .__kv.editor.journalSummary().frames === 1);
    const frame = await kv<string>(page, 'JSON.parse(kv.editor.toJson()).journal.frames[0].image');
    expect(frame.startsWith('data:image/jpeg;base64,')).toBe(true);
    await dialog.getByText('1 entry and 1 picture so far.').waitFor();
    await dialog.getByRole('button', { name: 'Cancel' }).click();

    // An edit while recording is an entry.
    await kv(page, 'kv.editor.translateObject(1, 20, 0)');
    await kv(page, 'kv.store.bump()');
    expect((await summary(page)).entries).toBe(2);

    await fakeAnswer(page, 'plugin:dialog|save', '/w/report');
    await page.getByRole('button', { name: 'File', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Process report…' }).click();
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } })
      .__KV_FAKE__.calls('write_text_file').length === 1);
    const save = (await fakeCalls(page, 'plugin:dialog|save'))[0].options;
    expect(save).toEqual({ defaultPath: 'sign process record.html', filters: [{ name: 'Web page', extensions: ['html', 'htm'] }] });
    const [written] = await fakeCalls(page, 'write_text_file');
    expect(written.path).toBe('/w/report.html');
    const html = written.contents as string;
    expect(html).toContain('<title>sign: process record</title>');
    expect(html).toContain('As it stood when this report was made.');
    const times = [...html.matchAll(/<time\b[^>]*>([^<]*)<\/time>/g)].map((m) => m[1]);
    expect(times.length).toBeGreaterThan(3);
    for (const t of times) expect(t).not.toContain(' UTC');
    expect(html).toContain('<span data-tz>the Europe/Berlin time zone</span>');

    const again = await settings(page);
    expect(await again.locator('.pm-doc-record .pm-pref-note').textContent()).toBe('2 entries and 1 picture so far.');
    await page.screenshot({ path: `${process.env.KV_SHOT_DIR ?? '/tmp'}/document-settings-record.png` });
    await page.close();
  });

  it('reports a failed write in the settings and from the menu, and deletes the record', async () => {
    const page = await openSign();
    let dialog = await settings(page);
    await dialog.getByRole('checkbox', { name: 'Record how this piece is made' }).check();
    await page.evaluate(() => (window as unknown as { __KV_FAKE__: { setFailure(c: string, v: unknown): void } })
      .__KV_FAKE__.setFailure('write_text_file', 'No space left on device'));
    await fakeAnswer(page, 'plugin:dialog|save', '/w/r.htm');
    await dialog.getByRole('button', { name: 'Export report…' }).click();
    expect(await dialog.getByRole('alert').textContent()).toBe('Could not save the report: No space left on device');
    expect((await fakeCalls(page, 'write_text_file'))[0].path).toBe('/w/r.htm');
    await dialog.getByRole('button', { name: 'Cancel' }).click();

    await page.getByRole('button', { name: 'File', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Process report…' }).click();
    const error = page.getByRole('dialog', { name: 'Could not save the process report' });
    await error.waitFor();
    expect(await error.locator('.pm-error-line').textContent()).toBe('No space left on device');
    await error.getByRole('button', { name: 'Close' }).click();

    dialog = await settings(page);
    await dialog.getByRole('button', { name: 'Delete record' }).click();
    expect(await summary(page)).toMatchObject({ enabled: false, entries: 0, frames: 0 });
    expect(await dialog.getByRole('checkbox', { name: 'Record how this piece is made' }).isChecked()).toBe(false);
    expect(await kv(page, 'kv.state.projects[kv.state.activeProject].dirty')).toBe(true);
    await page.close();
  });
});
