import { describe, expect, it } from 'vitest';
import { VINYL_CHARTS } from './charts';
import { nearestIndex } from './colorMatch';
import { gapText, layerCount, skippedLine, summaryLine } from './layeringLines';
import { parseStash, withEntry, withoutEntry } from './stash';

describe('cut layering', () => {
  const oracal = VINYL_CHARTS[0].colors;
  it('has both charts whole', () => {
    expect(VINYL_CHARTS.map((c) => c.colors.length)).toEqual([38, 34]);
    expect(oracal[6]).toEqual({ name: '031 Red', hex: '#c8102e' });
  });

  it('matches as the engine does: near reds to 031 Red, a tie to the earlier entry', () => {
    expect(oracal[nearestIndex('#c81030', oracal)].name).toBe('031 Red');
    expect(nearestIndex('#101010', oracal)).toBe(1);
    expect(nearestIndex('#123456', [{ hex: '#000000' }, { hex: '#000000' }])).toBe(0);
    expect(layerCount(['#c81030', '#c90f2f', '#101010'], oracal)).toBe(2);
    expect(layerCount(['#c81030', '#c90f2f'], null)).toBe(2);
  });

  it.each([
    [0, 3, 3, false, 'Whole artboard, 3 colors → 3 layers'],
    [1, 1, 1, false, '1 selected object, 1 color → 1 layer'],
    [4, 3, 2, true, '4 selected objects, 3 colors matched to 2 → 2 layers'],
  ])('summary %#', (sel, colors, layers, charted, line) => expect(summaryLine(sel, colors, layers, charted)).toBe(line));

  it('gaps in the unit and the skipped line', () => {
    expect([gapText(0.3, 'mm'), gapText(-0.5, 'in'), gapText(6, 'in')]).toEqual(['0.3', '-0.02', '0.236']);
    expect(skippedLine(2)).toBe('2 objects have no fill or stroke and were left as they were.');
  });

  it('reads the stash entry by entry and keeps one entry per colour', () => {
    expect(parseStash('[{"hex":"#AABBCC","name":"A"},{"hex":"red"},5,{"hex":"#001122","name":7}]'))
      .toEqual([{ hex: '#aabbcc', name: 'A' }, { hex: '#001122', name: '' }]);
    expect(parseStash('not json')).toEqual([]);
    const list = withEntry([{ hex: '#aabbcc', name: 'A' }, { hex: '#001122', name: '' }], '#AABBCC', ' B ');
    expect(list).toEqual([{ hex: '#001122', name: '' }, { hex: '#aabbcc', name: 'B' }]);
    expect(withoutEntry(list, '#AABBCC')).toEqual([{ hex: '#001122', name: '' }]);
  });
});
