// The Fill profiles dialog as a user meets it: opened from the Fill tab,
// profiles typed, saved, refused and deleted, the list read back from the
// stored preference and the chosen profile from the real engine.
import os from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const MM = 96 / 25.4;

describe('Fill profiles dialog', () => {
  it('previews the spacing, saves under the summary, refuses a taken name, and the Fill tab applies a saved profile', async () => {
    const page = await openWithProject(suite, project(1152, 1152, [[{ id: 1, x: 0, y: 0, w: 100, h: 60 }]]),
      { viewport: { width: 1280, height: 900 } });
    await kv(page, 'kv.store.setUnit("mm")');
    await kv(page, 'kv.store.setSelection([1])');
    await page.getByRole('button', { name: 'Effects' }).click();
    await page.getByRole('tab', { name: 'Fill' }).click();
    const tab = page.locator('.pm-effect-tab[aria-label="Fill"]');
    await tab.getByRole('button', { name: 'Profiles…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Fill profiles' });
    const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('pelmorastix.fillProfiles') ?? 'null'));
    const caption = () => dialog.locator('.pm-fill-caption').textContent();
    const spacing = dialog.getByLabel('Spacing', { exact: true });
    const save = dialog.getByRole('button', { name: /^Save (profile|changes)$/ });

    // Seeded from the object's default fill: lines, 1.5 mm, 45° in this millimetre document.
    expect(await dialog.textContent()).toContain('No profiles yet. Set one up below and click Save profile.');
    expect(await dialog.getByRole('heading', { name: 'New profile' }).count()).toBe(1);
    expect(await spacing.inputValue()).toBe('1.5');
    const rows: [string, string][] = [
      ['1.5', 'Shown in a 50 × 25 mm rectangle.'],
      ['0.3', 'Shown in a 10 × 5 mm rectangle.'],
      ['', 'Enter a spacing above zero to see the fill.'],
      ['-1', 'Enter a spacing above zero to see the fill.'],
    ];
    for (const [text, expected] of rows) {
      await spacing.fill(text);
      expect([text, await caption()]).toEqual([text, expected]);
      expect([text, await save.isEnabled()]).toEqual([text, text === '1.5' || text === '0.3']);
    }
    await spacing.fill('1.5');
    expect(await dialog.locator('.pm-fill-preview path').getAttribute('d')).toMatch(/^M/);

    // An empty name takes the summary; the saved profile is picked for editing.
    await save.click();
    const list = dialog.getByRole('list', { name: 'Saved profiles' });
    expect(await list.locator('[title="Edit this profile"]').textContent()).toBe('Lines, 1.5 mm, 45° Lines, 1.5 mm, 45°');
    expect(await dialog.locator('h3').textContent()).toBe('Editing “Lines, 1.5 mm, 45°”');
    expect([await save.textContent(), await save.isEnabled()]).toEqual(['Save changes', false]);
    expect((await stored()).map((p: { name: string }) => p.name)).toEqual(['Lines, 1.5 mm, 45°']);

    // A second profile with the same summary is refused, case and spaces ignored for a typed name too.
    await dialog.getByRole('button', { name: 'New profile' }).click();
    const taken = 'Another profile is already named "Lines, 1.5 mm, 45°". Choose a different name.';
    expect([await dialog.locator('.pm-error').textContent(), await save.isEnabled()]).toEqual([taken, false]);
    await dialog.getByLabel('Name', { exact: true }).fill('  lines, 1.5 MM, 45°  ');
    expect(await save.isEnabled()).toBe(false);
    await dialog.getByLabel('Name', { exact: true }).fill('Fine pen');
    await spacing.fill('0.3');
    expect(await dialog.locator('.pm-error').count()).toBe(0);
    await save.click();
    expect((await stored()).map((p: { name: string; spacing: number }) => [p.name, p.spacing]))
      .toEqual([['Lines, 1.5 mm, 45°', 1.5], ['Fine pen', 0.3]]);
    await dialog.screenshot({ path: path.join(os.tmpdir(), 'kv-fill-profiles.png') });
    await dialog.getByRole('button', { name: 'Done' }).click();
    await expect.poll(() => dialog.count()).toBe(0);

    // The Fill tab shows the profile the fill matches and applies another as one undo step.
    const select = tab.getByLabel('Fill profile');
    expect(await select.evaluate((s: HTMLSelectElement) => s.selectedOptions[0].textContent)).toBe('Lines, 1.5 mm, 45°');
    await select.selectOption({ label: 'Fine pen' });
    expect(await kv<number>(page, 'kv.editor.objectHatch(1).spacing') / MM).toBeCloseTo(0.3, 9);

    // Deleting writes the whole list again; the fill applied stays, and one undo takes it back.
    await tab.getByRole('button', { name: 'Profiles…' }).click();
    await dialog.getByRole('button', { name: 'Delete Fine pen' }).click();
    expect((await stored()).map((p: { name: string }) => p.name)).toEqual(['Lines, 1.5 mm, 45°']);
    await dialog.getByRole('button', { name: 'Done' }).click();
    expect(await kv<number>(page, 'kv.editor.objectHatch(1).spacing') / MM).toBeCloseTo(0.3, 9);
    await kv(page, 'kv.store.undo()');
    expect(await kv<number>(page, 'kv.editor.objectHatch(1).spacing') / MM).toBeCloseTo(1.5, 9);
  });
});
