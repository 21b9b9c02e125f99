import { describe, expect, it } from 'vitest';
import type { RenderItem } from '../../engine/records';
import { chooserColor, paletteTooltip, readDocColors } from './palette';

describe('document palette and chooser start colour', () => {
  it.each([
    [{ color: '#ff0000', fill: 2, stroke: 1 }, '#ff0000 · 2 fills, 1 stroke'],
    [{ color: '#00ff00', fill: 0, stroke: 3 }, '#00ff00 · 3 strokes'],
    [{ color: '#0000ff', fill: 1, stroke: 0 }, '#0000ff · 1 fill'],
  ])('%j', (c, head) => {
    expect(paletteTooltip(c)).toBe(`${head}\nClick to use · Right-click to select all`);
  });

  it('drops unreadable colours and counts', () => {
    expect(readDocColors([{ color: 'ABC', fill: 1 }, { color: 'nope' }, null, { color: '#123456', stroke: 'x' }]))
      .toEqual([{ color: '#aabbcc', fill: 1, stroke: 0 }, { color: '#123456', fill: 0, stroke: 0 }]);
    expect(readDocColors('x')).toEqual([]);
  });

  const item = { fill: 'rgb(255, 0, 10)', stroke: { color: '#123456', width: 1 } } as unknown as RenderItem;
  it.each([
    ['shadow', 'fill', item, '#11182780', '#cccccc', '#111827'],
    ['hatch', 'fill', item, undefined, '#cccccc', '#000000'],
    ['paint', 'fill', item, undefined, '#cccccc', '#ff000a'],
    ['paint', 'stroke', item, undefined, '#cccccc', '#123456'],
    ['paint', 'stroke', undefined, undefined, '#00ff00', '#00ff00'],
    ['paint', 'fill', { fill: undefined } as unknown as RenderItem, undefined, null, '#000000'],
  ] as const)('%s %s starts at the right colour', (target, paint, it0, effect, fallback, hex) => {
    expect(chooserColor(target, paint, it0, effect, fallback)).toBe(hex);
  });
});
