import { describe, expect, it } from 'vitest';
import { defaultValues, packagingRecord, placement, sizeText } from './boxTemplates';

const choices = { notch: true, reverse: true, seal: 'rounded' as const, fold: 'perforate' as const };

describe('box templates', () => {
  it('sends lengths in pixels, facets rounded to at least 1 and unreadable fields as 0', () => {
    const rec = packagingRecord('wedge', { length: '10', angleDeg: '45', height: 'x', facets: '0.4' }, choices, 'mm');
    expect(rec).toMatchObject({ kind: 'wedge', length: 10 * 96 / 25.4, height: 0, angleDeg: 45, facets: 1, notch: false, reverse: false });
    expect(packagingRecord('wedge', { facets: '2.6' }, choices, 'in').facets).toBe(3);
    expect(packagingRecord('tuck_end', { length: '1' }, choices, 'in')).toMatchObject({ length: 96, reverse: true, notch: true,
      sealFlap: 'rounded', fold: 'perforate' });
    for (const v of Object.values(packagingRecord('tray', { length: 'NaN', width: '' }, choices, 'mm'))) {
      expect(v === null || (typeof v === 'number' && Number.isNaN(v))).toBe(false);
    }
  });

  it('names a placed piece by its typed size', () => {
    expect(sizeText('tray', defaultValues('tray', 'mm'), 'mm')).toBe('100 × 70 × 30 mm');
    expect(sizeText('envelope', defaultValues('envelope', 'in'), 'in')).toBe('7.25 × 5.25 in');
    expect(sizeText('wedge', defaultValues('wedge', 'mm'), 'mm')).toBe('R130 45° × 40 mm');
    expect(sizeText('pillow', { length: '', height: '3' }, 'in')).toBe('0 × 3 in');
  });

  it('centres a net that fits and grows the artboard for one that does not', () => {
    expect(placement({ width: 100, height: 50 }, { width: 300, height: 150 }, 'mm', true)).toEqual({ x: 100, y: 50, grow: null });
    expect(placement({ width: 400, height: 50 }, { width: 300, height: 150 }, 'in', true)).toEqual({ x: 24, y: 24, grow: [448, 150] });
    expect(placement({ width: 400, height: 50 }, { width: 300, height: 150 }, 'in', false)).toEqual({ x: 24, y: 24, grow: null });
  });
});
