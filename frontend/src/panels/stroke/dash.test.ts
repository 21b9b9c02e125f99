import { describe, expect, it } from 'vitest';
import { dashSummary, oddNote, presetSteps, stepLabel, stepsToPx } from './dash';

describe('dash steps', () => {
  it.each([
    [['3', '1.5', '6'], 'mm', 3, 'An odd number of steps repeats to an even one, so this reads as the list twice.'],
    [['2'], 'mm', 1, 'An odd number of steps repeats to an even one, so this reads as equal dashes and gaps.'],
    [['0.5', 'x', '-1', '', '0'], 'in', 2, 'An odd number of steps repeats to an even one, so this reads as the list twice.'],
    [['1', '2'], 'mm', 2, null],
  ] as const)('%j in %s sends %i lengths', (steps, unit, count, note) => {
    expect(stepsToPx(steps, unit)).toHaveLength(count);
    if (unit === 'in') expect(stepsToPx(steps, unit)).toEqual([48, 0]);
    expect(oddNote(steps.length)).toBe(note);
  });

  it('shows presets in the unit and summaries with three decimals', () => {
    expect(presetSteps([3, 1.5], 'mm')).toEqual(['3', '1.5']);
    expect(presetSteps([3, 1.5], 'in')).toEqual(['0.1181', '0.0591']);
    expect(dashSummary([], 'mm')).toBe('Solid');
    expect(dashSummary(stepsToPx(['3', '1.5'], 'mm'), 'mm')).toBe('3 1.5 mm');
    expect([0, 1, 2, 3].map(stepLabel)).toEqual(['Dash 1', 'Gap 1', 'Dash 2', 'Gap 2']);
  });
});
