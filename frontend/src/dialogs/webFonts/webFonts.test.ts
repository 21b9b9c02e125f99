import { describe, expect, it } from 'vitest';
import { withRecent } from '../../text/fonts';
import { cssString } from '../../text/meta';
import {
  banners, countLine, filterFonts, fontTags, NO_FILTERS, previewFileUrl, previewFromContent, readCatalog,
  scriptChoices, type WebFont,
} from './webFonts';

const font = (family: string, more: Partial<WebFont> = {}): WebFont => ({
  family, variants: ['regular'], subsets: ['latin'], category: 'sans-serif', files: {}, axes: [], ...more,
});

describe('row tags', () => {
  it.each<[string, Partial<WebFont>, string[]]>([
    ['four variants in two weights', { variants: ['regular', 'italic', '700', '700italic'] }, ['Sans Serif', '2 weights', 'Italic']],
    ['one upright face', { variants: ['regular'] }, ['Sans Serif', '1 weight']],
    ['"400" and "regular" are one weight', { variants: ['400', 'regular', 'italic'] }, ['Sans Serif', '1 weight', 'Italic']],
    ['leading digits only', { variants: ['100', '100italic', '1000'] }, ['Sans Serif', '2 weights', 'Italic']],
    ['a variable serif', { category: 'serif', axes: [{ tag: 'wght' }] }, ['Serif', '1 weight', 'Variable']],
    ['a category without a chip shows its id', { category: 'blackletter' }, ['blackletter', '1 weight']],
  ])('%s', (_what, more, tags) => {
    expect(fontTags(font('F', more))).toEqual(tags);
  });
});

describe('filtering', () => {
  const catalog = [
    font('Roboto', { variants: ['regular', 'italic'], subsets: ['latin', 'cyrillic'] }),
    font('Roboto Slab', { category: 'serif', axes: [{}] }),
    font('Noto Sans JP', { subsets: ['japanese', 'latin'], axes: [{}] }),
    font('Caveat', { category: 'handwriting', variants: ['700italic'] }),
  ];
  it.each<[string, Partial<typeof NO_FILTERS>, string[]]>([
    ['no filters keep catalogue order', {}, ['Roboto', 'Roboto Slab', 'Noto Sans JP', 'Caveat']],
    ['search is trimmed and ignores case', { search: '  roBOTO ' }, ['Roboto', 'Roboto Slab']],
    ['category', { category: 'serif' }, ['Roboto Slab']],
    ['script', { script: 'cyrillic' }, ['Roboto']],
    ['variable', { variable: true }, ['Roboto Slab', 'Noto Sans JP']],
    ['italic', { italic: true }, ['Roboto', 'Caveat']],
    ['all conditions hold together', { search: 'o', variable: true, script: 'japanese' }, ['Noto Sans JP']],
    ['nothing matches', { search: 'zzz' }, []],
  ])('%s', (_what, f, families) => {
    expect(filterFonts(catalog, { ...NO_FILTERS, ...f }).map((x) => x.family)).toEqual(families);
  });

  it('offers every script once, sorted', () => {
    expect(scriptChoices(catalog)).toEqual(['cyrillic', 'japanese', 'latin']);
  });
});

describe('count line', () => {
  it.each([
    [0, '0 fonts'], [1, '1 font'], [400, '400 fonts'], [401, '401 fonts (showing first 400)'],
    [450, '450 fonts (showing first 400)'],
  ])('%i matches', (n, line) => {
    expect(countLine(n)).toBe(line);
  });
});

describe('preview face address', () => {
  const G = 'https://fonts.gstatic.com/s/f/';
  it.each<[string, Partial<WebFont>, string | null]>([
    ['regular first', { variants: ['700', 'regular'], files: { 700: `${G}b.ttf`, regular: `${G}r.ttf` } }, `${G}r.ttf`],
    ['else the first variant', { variants: ['700', '300'], files: { 300: `${G}l.ttf`, 700: `${G}b.ttf` } }, `${G}b.ttf`],
    ['else the first file', { variants: ['900'], files: { 100: `${G}t.ttf` } }, `${G}t.ttf`],
    ['http becomes https', { files: { regular: 'http://fonts.gstatic.com/s/r.ttf' } }, 'https://fonts.gstatic.com/s/r.ttf'],
    ['the API host', { files: { regular: 'https://fonts.googleapis.com/r.ttf' } }, 'https://fonts.googleapis.com/r.ttf'],
    // The catalogue is remote: no preview makes the page fetch from another host.
    ['another host', { files: { regular: 'https://tracker.example/r.ttf' } }, null],
    ['a look-alike host', { files: { regular: 'https://fonts.gstatic.com.example/r.ttf' } }, null],
    ['the bare parent', { files: { regular: 'https://gstatic.com/r.ttf' } }, null],
    ['a page-relative address', { files: { regular: '/r.ttf' } }, null],
    ['another scheme', { files: { regular: 'ftp://fonts.gstatic.com/r.ttf' } }, null],
    ['no file', { files: {} }, null],
  ])('%s', (_what, more, url) => {
    expect(previewFileUrl(font('F', more))).toBe(url);
  });
});

describe('banners', () => {
  const none = { loadError: null, source: null, hasKey: true, addError: null } as const;
  it.each<[string, Partial<Parameters<typeof banners>[0]>, [string, string][]]>([
    ['live with a key says nothing', { source: 'live' }, []],
    ['bundled with a key', { source: 'bundled' }, [['warning', 'Couldn\u2019t reach Google Fonts, so this is the list included with this build. Adding a font still works while you\u2019re online.']]],
    ['bundled without a key', { source: 'bundled', hasKey: false }, [['warning', 'This build has no Google Fonts API key, so this is the list included with it. Adding a font still works; the list just can\u2019t refresh.']]],
    ['cached without a key', { source: 'cached', hasKey: false }, [['plain', 'No Google Fonts API key in this build, showing the last list this machine downloaded. Adding a font still works.']]],
    ['a load error, then an add error', { loadError: 'boom.', addError: { family: 'Lobster', error: 'Font is too large (99 bytes)' } },
      [['warning', 'Couldn\u2019t load the font list. boom.'], ['warning', 'Lobster: Font is too large (99 bytes)']]],
  ])('%s', (_what, s, expected) => {
    expect(banners({ ...none, ...s }).map((b) => [b.tone, b.text])).toEqual(expected);
  });
});

describe('reading the catalogue and the selected words', () => {
  it('drops entries without a family and reads missing lists as empty', () => {
    const read = readCatalog([{ family: 'A', variants: ['regular', 3], files: { regular: 'https://x', bad: 1 } },
      { variants: [] }, null, 'B', { family: '' }]);
    expect(read).toEqual([{ family: 'A', variants: ['regular'], subsets: [], category: '', files: { regular: 'https://x' }, axes: [] }]);
    expect(readCatalog(undefined)).toEqual([]);
  });

  it.each<[unknown, string]>([
    ['  Hello there \nsecond', 'Hello there'],
    ['\nSecond line', 'current'],
    ['   ', 'current'],
    [undefined, 'current'],
  ])('content %j previews as %j', (content, preview) => {
    expect(previewFromContent(content, 'current')).toBe(preview);
  });
});

describe('recent fonts and CSS names', () => {
  it('puts a family first once and keeps twenty', () => {
    const twenty = Array.from({ length: 20 }, (_, i) => `F${i}`);
    expect(withRecent(['A', 'B', 'C'], 'B')).toEqual(['B', 'A', 'C']);
    const next = withRecent(twenty, 'New');
    expect([next.length, next[0], next[19]]).toEqual([20, 'New', 'F18']);
  });

  it.each([
    ['Roboto', '"Roboto"'],
    ['A"B\\C', '"A\\"B\\\\C"'],
    ['two\nlines', '"two\\a lines"'],
  ])('%j is quoted as %s', (name, css) => {
    expect(cssString(name)).toBe(css);
  });
});
