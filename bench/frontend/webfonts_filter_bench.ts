// Filtering a 1,700-family web-font catalogue as the Google Fonts panel does
// on each keystroke or filter change (goal: within 5 ms). Reports p50 and
// p95 per filter setting; asserts nothing.
import { it } from 'vitest';
import { filterFonts, fontTags, NO_FILTERS, ROW_LIMIT, scriptChoices, type FontFilters, type WebFont }
  from '../../frontend/src/dialogs/webFonts/webFonts';

const CATEGORY = ['sans-serif', 'serif', 'display', 'handwriting', 'monospace'];
const SUBSETS = ['latin', 'latin-ext', 'cyrillic', 'cyrillic-ext', 'greek', 'vietnamese', 'japanese', 'korean',
  'arabic', 'hebrew', 'devanagari', 'thai', 'chinese-simplified', 'tamil', 'bengali'];
const WEIGHTS = ['100', '200', '300', 'regular', '500', '600', '700', '800', '900'];

/** A catalogue shaped like the service's: up to 18 variants, a few subsets, a third variable. */
function catalogue(n: number): WebFont[] {
  let seed = 7;
  const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  return Array.from({ length: n }, (_, i) => {
    const weights = WEIGHTS.filter(() => rnd() < 0.45);
    const variants = (weights.length ? weights : ['regular'])
      .flatMap((w) => (rnd() < 0.5 ? [w, w === 'regular' ? 'italic' : `${w}italic`] : [w]));
    return {
      family: `Family ${i} ${['Sans', 'Serif', 'Display', 'Script', 'Mono'][i % 5]} ${String.fromCharCode(65 + (i % 26))}`,
      variants,
      subsets: ['latin', ...SUBSETS.filter(() => rnd() < 0.2)],
      category: CATEGORY[i % CATEGORY.length],
      files: Object.fromEntries(variants.map((v) => [v, `https://fonts.example/${i}/${v}.ttf`])),
      axes: rnd() < 0.33 ? [{ tag: 'wght', start: 100, end: 900 }] : [],
    };
  });
}

const quantiles = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.floor(p * s.length))].toFixed(3);
  return `p50 ${q(0.5)} ms, p95 ${q(0.95)} ms`;
};

it('filters 1,700 web fonts', () => {
  const fonts = catalogue(1700);
  const settings: [string, Partial<FontFilters>][] = [
    ['no filters', {}],
    ['search "sans"', { search: 'sans' }],
    ['search "family 1"', { search: 'family 1' }],
    ['serif + cyrillic', { category: 'serif', script: 'cyrillic' }],
    ['variable + italic', { variable: true, italic: true }],
  ];
  const lines: string[] = [];
  // Warm the JIT first: the panel filters on every keystroke, so the steady state is what counts.
  for (let run = 0; run < 100; run++) for (const [, f] of settings) filterFonts(fonts, { ...NO_FILTERS, ...f });
  for (const [name, f] of settings) {
    const filters = { ...NO_FILTERS, ...f };
    const times: number[] = [];
    let shown = 0;
    for (let run = 0; run < 300; run++) {
      const t = performance.now();
      const matches = filterFonts(fonts, filters);
      // The tags of the rows that a screen shows are worked out with them.
      for (const font of matches.slice(0, 12)) fontTags(font);
      shown = Math.min(ROW_LIMIT, matches.length);
      times.push(performance.now() - t);
    }
    lines.push(`${name.padEnd(20)} ${quantiles(times)} (${shown} rows)`);
  }
  const t = performance.now();
  scriptChoices(fonts);
  lines.push(`script choices       ${(performance.now() - t).toFixed(3)} ms once`);
  console.log(`web-font filtering over ${fonts.length} families (goal 5 ms):\n${lines.join('\n')}`);
});
