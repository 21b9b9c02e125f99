import { describe, expect, it } from 'vitest';
import { gapValue, selectionHint, summaryLines } from './nestSummary';

describe('nest summary', () => {
  it('counts and names what was left, one line per reason', () => {
    const rows: { report: Parameters<typeof summaryLines>[0]; selection: boolean; lines: string[] }[] = [
      { report: { moved: [], left: [] }, selection: true, lines: ['Nothing to nest. The selected objects are hidden or have no outline.'] },
      { report: { moved: [], left: [] }, selection: false, lines: ['Nothing to nest. Add some objects to the artboard first.'] },
      { report: { moved: [1], left: [{ ids: [2], name: 'Star', reason: 'locked' }] }, selection: false,
        lines: ['One object was nested.', 'One object is locked, so it stayed put and was packed around: Star.'] },
      { report: { moved: [1, 2, 3], left: [
        { ids: [4], name: 'A', reason: 'empty' }, { ids: [5], name: 'B', reason: 'no_fit' }, { ids: [6], name: 'C', reason: 'no_fit' }] },
      selection: false, lines: ['3 objects were nested.',
        '2 objects did not fit and stayed where they were: B, C. Reduce the gap, allow rotation, or enlarge the artboard and nest again.',
        'One object has no outline to measure and was skipped: A.'] },
      { report: { moved: [], left: [{ ids: [4], name: '', reason: 'no_fit' }, { ids: [5], name: 'x', reason: 'locked' },
        { ids: [6], name: 'y', reason: 'locked' }] }, selection: true, lines: ['Nothing was moved.',
        'One object did not fit and stayed where it was: . Reduce the gap, allow rotation, or enlarge the artboard and nest again.',
        '2 objects are locked, so they stayed put and were packed around: x, y.'] },
    ];
    for (const r of rows) expect(summaryLines(r.report, r.selection)).toEqual(r.lines);
  });

  it('words the selection and reads the gap', () => {
    expect(selectionHint(0)).toBe('Select objects on the canvas first. With nothing selected, everything on the artboard is nested.');
    expect(selectionHint(1)).toBe('Only the selected object is packed. Untick to nest everything on the artboard instead.');
    expect(selectionHint(4)).toBe('Only the 4 selected objects are packed. Untick to nest everything on the artboard instead.');
    expect(['2.5', '-1', 'x', '', ' '].map(gapValue)).toEqual([2.5, 0, 0, 0, 0]);
  });
});
