import { describe, expect, it } from 'vitest';
import { bridgeLines } from './bridgeLines';
import { joinCountLine, joinedLine } from './joinLines';
import { knockoutCountLine } from './KnockoutDialog';
import { invertValuePx, keepOriginalsNote, silhouetteCountLine, silhouetteEmptyLine } from './paintLines';

describe('the cutting dialogs\' sentences', () => {
  it.each([
    [0, 'Select the open paths to join.'],
    [1, '1 object selected.'],
    [3, '3 objects selected.'],
  ])('join count line for %i', (n, line) => expect(joinCountLine(n)).toBe(line));

  it.each([
    [{ id: 9, pieces: 1, chains: 1, closed: 1 }, '1 piece joined into 1 outline, 1 of them closed.', false],
    [{ id: 9, pieces: 4, chains: 2, closed: 1 }, '4 pieces joined into 2 outlines, 1 of them closed.', false],
    [{ id: 9, pieces: 2, chains: 2, closed: 0 },
      '2 pieces joined into 2 outlines, none closed. Raise the tolerance, or check for a gap.', true],
  ])('join result %o', (j, text, error) => expect(joinedLine(j)).toEqual({ text, error }));

  it('knockout count lines', () => {
    expect(knockoutCountLine(1)).toBe('Select at least two overlapping objects.');
    expect(knockoutCountLine(2)).toMatch(/^2 objects selected\. Each is cut by whatever overlaps it from above/);
  });

  it.each([
    [{ changed: [], bridges: 0, skipped: [] }, ['Nothing in the selection encloses a piece, so there is nothing to bridge.']],
    [{ changed: [1], bridges: 1, skipped: [] }, ['One bridge across one object, shown on the canvas.']],
    [{ changed: [1, 2], bridges: 3, skipped: [
      { id: 3, name: 'Dot', reason: 'no_islands' }, { id: 4, name: 'Bar', reason: 'no_islands' },
      { id: 5, name: 'Photo', reason: 'image' }, { id: 6, name: 'Logo', reason: 'locked' }] },
    ['3 bridges across 2 objects, shown on the canvas.',
      '2 objects enclose nothing and are left as they are: Dot, Bar.',
      'An image cannot be bridged: Photo. Vectorize it first.',
      'One object is locked and was skipped: Logo.']],
  ])('bridge report %#', (report, lines) => expect(bridgeLines(report)).toEqual(lines));

  it('silhouette and invert lines and values', () => {
    expect(silhouetteCountLine(0)).toBe('Select at least one object.');
    expect(silhouetteCountLine(1)).toBe('1 object selected.');
    expect(silhouetteEmptyLine(0)).toMatch(/^Nothing in the selection encloses an area\./);
    expect(silhouetteEmptyLine(2)).toBe('Nothing in the selection draws a line or encloses an area.');
    const px = (v: number) => v * 10;
    expect([invertValuePx('shape', '3', px), invertValuePx('border', '-1', px), invertValuePx('border', 'x', px),
      invertValuePx('artboard', '5', px)]).toEqual([30, 0, 0, 0]);
    expect(keepOriginalsNote(true)).toBe('The originals stay, stacked above the result. Black artwork will not show on the black artboard.');
  });
});
