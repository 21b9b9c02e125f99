// The Library window's search over 2,000 elements, one keystroke at a time,
// in Chromium: the input event's filter and render (React flushes a typed
// character at once), the count of pictures asked for, and the filter alone
// in Node for comparison. Reports p50 and p95; asserts nothing.
import { it } from 'vitest';
import { fakeCalls, openWithProject, pageSuite } from '../../frontend/tests/e2e/harness';
import { project } from '../../frontend/tests/e2e/fixtures/projects';
import { ALL, filterItems, readCatalog } from '../../frontend/src/library/catalog';

const suite = pageSuite({ mode: 'e2e' });

const quantiles = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(2);
  return `p50 ${q(0.5)} ms, p95 ${q(0.95)} ms (${s.length} runs)`;
};

const WORDS = ['leaf', 'star', 'flower', 'heart', 'arrow', 'frame', 'wave', 'badge'];

it('library search per keystroke over 2,000 elements', async () => {
  const categories = Array.from({ length: 40 }, (_, i) => ({
    id: `c${i}`, slug: `c${i}`, name: `Category ${i}`, parentId: i < 10 ? null : `c${i % 10}`, sortOrder: i % 7,
  }));
  const items = Array.from({ length: 2000 }, (_, i) => ({
    id: `e${i}`, title: `${WORDS[i % WORDS.length]} ${i}`, categoryId: `c${i % 40}`,
    tags: [WORDS[(i * 7) % WORDS.length], 'outline'], url: '', width: 40, height: 40, bytes: 100, updatedAt: '',
  }));
  const page = await openWithProject(suite, project(600, 400, [[{ id: 1, x: 10, y: 10, w: 20, h: 20 }]]), {
    viewport: { width: 1280, height: 900 },
    fake: { answers: { library_catalog: { updatedAt: '', source: 'live', error: null, categories, items } } },
  });
  await page.getByRole('button', { name: 'Library', exact: true }).click();
  await page.locator('.pm-library-tile').first().waitFor();
  const times = await page.evaluate(async (words) => {
    const input = document.querySelector<HTMLInputElement>('.pm-library-search')!;
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    const out: number[] = [];
    for (let round = 0; round < 5; round++) {
      for (const word of words) {
        for (let n = 0; n <= word.length; n++) {
          const text = word.slice(0, word.length - n);
          const t0 = performance.now();
          setValue.call(input, text);
          input.dispatchEvent(new Event('input', { bubbles: true }));
          out.push(performance.now() - t0);
          await new Promise((r) => requestAnimationFrame(() => r(null)));
        }
      }
    }
    return out;
  }, WORDS);
  const parsed = readCatalog({ updatedAt: '', source: 'live', error: null, categories, items });
  const alone: number[] = [];
  for (let round = 0; round < 5; round++) {
    for (const word of WORDS) {
      for (let n = 0; n <= word.length; n++) {
        const t0 = performance.now();
        filterItems(parsed, round % 2 ? 'c3' : ALL, word.slice(0, word.length - n));
        alone.push(performance.now() - t0);
      }
    }
  }
  console.log(`filter alone (Node): ${quantiles(alone)}`);
  const tiles = await page.locator('.pm-library-tile').count();
  const asked = new Set((await fakeCalls(page, 'library_item_svg')).map((a) => a.id)).size;
  console.log(`library search, 2,000 elements: ${quantiles(times)}; ${tiles} tiles on screen, ${asked} pictures asked for`);
  await page.close();
});
