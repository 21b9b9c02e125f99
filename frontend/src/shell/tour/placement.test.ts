import { describe, expect, it } from 'vitest';
import { placeBubble, type Rect } from './placement';

const win = { width: 1000, height: 700 };
const bubble = { width: 340, height: 160 };
const box = (left: number, top: number, width = 40, height = 40): Rect => ({ left, top, width, height });

describe('placeBubble', () => {
  it.each([
    { what: 'no target', target: null, side: 'bottom', expect: { left: 330, top: 270, side: null, arrow: null } },
    { what: 'a centred step', target: box(10, 10), side: 'center', expect: { left: 330, top: 270, side: null, arrow: null } },
    { what: 'below a menu', target: box(100, 10), side: 'bottom', expect: { left: 12, top: 70, side: 'bottom', arrow: 108 } },
    { what: 'right of a rail button', target: box(10, 300), side: 'right', expect: { left: 70, top: 240, side: 'right', arrow: 80 } },
    { what: 'near the right edge: the next side that fits', target: box(900, 300), side: 'right',
      expect: { left: 648, top: 360, side: 'bottom', arrow: 272 } },
    { what: 'the arrow stays 16 px from the corner', target: box(0, 0, 4, 4), side: 'right',
      expect: { left: 24, top: 12, side: 'right', arrow: 16 } },
  ] as const)('$what', ({ target, side, expect: placement }) => {
    expect(placeBubble(win, bubble, target, side)).toEqual(placement);
  });

  it('centres the bubble without an arrow when the window is too small for any side', () => {
    const small = { width: 350, height: 170 };
    expect(placeBubble(small, bubble, box(150, 60), 'right')).toEqual({ left: 5, top: 5, side: null, arrow: null });
  });
});
