import { describe, expect, it } from 'vitest';
import { REG_MARK_DEFAULTS } from '../../store/prefs';
import { applyMeasurement, openingState, pairValue, readingValue, typedOffset, wizardOptions } from './alignment';

describe('alignment arithmetic', () => {
  it.each([
    ['an unaligned holder starts coarse', [0, 0], 'coarse'],
    ['a holder with an offset refines it', [1.2, -3.4], 'fine'],
    ['one axis set is enough to refine', [0, 0.5], 'fine'],
  ] as const)('%s', (_n, offset, stage) => {
    expect(openingState({ offset: [...offset] })).toEqual({ offset, stage, ran: false, readings: ['0', '0'], pairs: [8, 8] });
  });

  it.each([
    ['ruler readings 2.5, -1 on [0, 0]', [0, 0], [2.5, -1], [-2.5, 1]],
    ['pairs 10 and 5 on [1, 1]', [1, 1], [pairValue(10), pairValue(5)], [0.6, 1.6]],
    ['rounded to a thousandth of a mm', [0.1, 0.2], [0.0004, -0.0006], [0.1, 0.201]],
    ['no change stays put', [3.25, -1.5], [0, 0], [3.25, -1.5]],
  ] as const)('%s', (_n, offset, r, applied) => {
    expect(applyMeasurement([...offset], [...r])).toEqual(applied);
  });

  it.each([
    [1, -1.4], [8, 0], [15, 1.4], [9, 0.2],
  ])('pair %d is %d mm', (pair, mm) => expect(pairValue(pair)).toBe(mm));

  it.each([
    ['2.5', 2.5], ['-20', -20], ['abc', 0], ['', 0], ['Infinity', 0],
  ])('ruler reading %j counts %d', (text, n) => expect(readingValue(text)).toBe(n));

  it.each([
    ['1.2345', 1.235], ['x', null], ['', null], ['-0', 0],
  ])('typed offset %j commits %j', (text, n) => expect(typedOffset(text)).toBe(n));
});

describe('pattern job options', () => {
  it('cut at the blade, prompt for the pen, marks off with their settings kept, one Pen offset', () => {
    const base = { units: 'mm', cut_mode: 'artboard', prompt_tool_change: false,
      reg_marks: { ...REG_MARK_DEFAULTS, enabled: true, offset: 7 },
      tool_offsets: [{ label: 'Pen', color: '#ff0000', offset: [5, 5] }] };
    const o = wizardOptions(base, [1.5, -2]);
    expect(o).toMatchObject({ units: 'mm', cut_mode: 'knifepoint', prompt_tool_change: true,
      reg_marks: { enabled: false, offset: 7, shape: 'l20' } });
    expect(o.tool_offsets).toEqual([{ label: 'Pen', offset: [1.5, -2] }]);
  });
});
