import { describe, expect, it } from 'vitest';
import { insetLine } from './MarginsSection';

describe('printer margins line', () => {
  it('gives the insets with one decimal, or why there are none', () => {
    const rows: [unknown, string, string | null][] = [
      [{ left: 3.175, top: 4.2333, right: 3.175, bottom: 12.7, width_mm: 215.9 }, 'Office', 'Printable inset: L 3.2 · T 4.2 · R 3.2 · B 12.7 mm'],
      [{ left: 0, top: 0, right: 0, bottom: 0 }, 'Office', 'Printable inset: L 0.0 · T 0.0 · R 0.0 · B 0.0 mm'],
      [null, 'Office', 'Margins for this printer aren\u2019t available (driverless queue).'],
      [{ left: 1, top: 1, right: 1 }, 'Office', 'Margins for this printer aren\u2019t available (driverless queue).'],
      [{ left: '1', top: 1, right: 1, bottom: 1 }, 'Office', 'Margins for this printer aren\u2019t available (driverless queue).'],
      [null, '', null],
    ];
    for (const [margins, printer, want] of rows) expect(insetLine(margins, printer), JSON.stringify(margins)).toBe(want);
  });
});
