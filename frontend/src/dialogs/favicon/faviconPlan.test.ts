import { describe, expect, it } from 'vitest';
import {
  DEFAULT_LOOK, type FaviconLook, ICON_SIZES, iconBackground, manifestBackground, scopeIds, typedPadding,
} from './faviconPlan';

const off: FaviconLook = DEFAULT_LOOK;
const solid: FaviconLook = { ...DEFAULT_LOOK, solid: true, color: '#112233' };

describe('icon backgrounds', () => {
  const rows: { name: string; look: FaviconLook; artboard: string | undefined; icons: (string | null)[]; meta: string }[] = [
    { name: 'off, transparent artboard', look: off, artboard: undefined,
      icons: [null, null, null, null, null, null], meta: '#ffffff' },
    { name: 'off, coloured artboard: only the touch icon', look: off, artboard: '#336699',
      icons: [null, null, null, '#336699', null, null], meta: '#336699' },
    { name: 'off, artboard with alpha: its opaque part, lower case', look: off, artboard: '#33AA9980',
      icons: [null, null, null, '#33aa99', null, null], meta: '#33aa99' },
    { name: 'solid wins over the artboard everywhere', look: solid, artboard: '#336699',
      icons: Array(6).fill('#112233'), meta: '#112233' },
  ];
  it.each(rows)('$name', ({ look, artboard, icons, meta }) => {
    expect(ICON_SIZES.map((s) => iconBackground(s, look, artboard))).toEqual(icons);
    expect(manifestBackground(look, artboard)).toBe(meta);
  });
});

describe('typed padding', () => {
  const rows: [string, number][] = [
    ['55', 40], ['40', 40], ['0', 0], ['-5', 0], [' 15 ', 15], ['7', 7],
    ['12.5', 10], ['', 10], ['abc', 10], ['1e1', 10],
  ];
  it.each(rows)('%j from 10 gives %d', (text, want) => expect(typedPadding(text, 10)).toBe(want));
});

describe('scope', () => {
  it('takes the given ids, even none, over the selection; the selection when none were given', () => {
    expect(scopeIds([4], [1, 2])).toEqual([4]);
    expect(scopeIds([], [1, 2])).toEqual([]);
    expect(scopeIds(null, [1, 2])).toEqual([1, 2]);
  });
});
