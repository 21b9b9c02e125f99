import { describe, expect, it } from 'vitest';
import { toolHint } from './hints';

const base = { snapToCenters: false, hasSelection: false, arrowSelected: false, hoverArrow: null };

describe('tool hints', () => {
  it.each([
    [{ tool: 'profile' }, 'Click an object to give it a variable-width stroke'],
    [{ tool: 'profile', hasSelection: true },
      'Click the path to add a width point · drag a handle to set thickness · Delete removes'],
    [{ tool: 'select', hasSelection: true, shadowSelected: true },
      'Drag the shadow handle to shape it · its type and color are in the Inspector'],
    [{ tool: 'select', hasSelection: true }, undefined],
    [{ tool: 'round', roundStyle: null }, 'Click an object with corners to round'],
    [{ tool: 'round', roundStyle: 'chamfer' as const }, 'Drag up or down to set the chamfer distance · click a corner '
      + 'to chamfer only that one · Shift-click to add · type an exact value in the panel'],
  ])('%j', (input, hint) => {
    expect(toolHint({ ...base, ...input }, 'Alt')).toBe(hint);
  });
});
