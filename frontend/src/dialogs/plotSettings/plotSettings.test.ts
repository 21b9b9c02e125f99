import { describe, expect, it } from 'vitest';
import type { Editor } from '../../engine/editor';
import { applyPlot, initialFields, MIXED, type PlotFields, plotMachine, validate } from './plotSettings';

const cutter = { name: 'Brandy Cutter 24', heads: [], force: { min: 10, max: 400 }, speed: { min: 1, max: 80 } };
const base: PlotFields = { role: 'cut', head: 'auto', force: '', speed: '', passes: '' };

describe('plot settings', () => {
  it('opens shared values and blanks the ones that differ', () => {
    expect(initialFields([{ role: 'cut', force: 20, passes: 2 }, { role: 'cut', force: 30, passes: 2 }]))
      .toEqual({ role: 'cut', head: 'auto', force: '', speed: '', passes: '2' });
    expect(initialFields([{ role: 'cut', head: 1 }, { role: 'draw' }])).toMatchObject({ role: MIXED, head: MIXED });
  });

  it.each([
    [{ force: 'abc' }, 'Force must be a number.'],
    [{ force: '1e999' }, 'Force must be a number.'],
    [{ speed: 'Infinity' }, 'Cut speed must be a number.'],
    [{ force: '500' }, 'Force must be between 10 and 400 on Brandy Cutter 24.'],
    [{ speed: '0.5' }, 'Cut speed must be between 1 and 80 on Brandy Cutter 24.'],
    [{ passes: '0' }, 'Passes must be a whole number from 1 to 10.'],
    [{ passes: '11' }, 'Passes must be a whole number from 1 to 10.'],
    [{ passes: 'x' }, 'Passes must be a whole number from 1 to 10.'],
  ])('%o is refused', (part, error) => {
    expect(validate({ ...base, ...part }, cutter)).toEqual({ error });
  });

  it('rounds passes and leaves blank fields out', () => {
    expect(validate({ ...base, passes: '2.4', force: ' 50 ' }, cutter)).toEqual({ values: { force: 50, speed: undefined, passes: 2 } });
    expect(validate({ ...base, force: '500' }, { ...cutter, name: null })).toEqual({ error: 'Force must be between 10 and 400.' });
  });

  it('keeps each target its own role while mixed, and its own head on a single-head machine', () => {
    const own: Record<number, object> = { 1: { role: 'draw', head: 1 }, 2: { role: 'ignore' } };
    const sent: unknown[][] = [];
    const editor = { objectPlot: (id: number) => own[id], setObjectPlot: (...a: unknown[]) => sent.push(a) } as unknown as Editor;
    applyPlot(editor, [1, 2], { ...base, role: MIXED, head: 'auto' }, { force: 20 }, cutter);
    expect(sent).toEqual([[1, 'draw', 20, undefined, undefined, 1], [2, 'ignore', 20, undefined, undefined, undefined]]);
    sent.length = 0;
    applyPlot(editor, [1], { ...base, head: 'auto' }, {}, { ...cutter, heads: ['Blade', 'Pen'] });
    expect(sent).toEqual([[1, 'cut', undefined, undefined, undefined, undefined]]);
  });

  it('reads the active machine from the catalogue entry', () => {
    const m = plotMachine({ activeId: 'a', machines: [{ id: 'a', catalog: { brand: 'Brandy', model: '',
      capabilities: { heads: ['Blade', 'Pen'] }, limits: { force: { min: 1, max: 9 }, speed: null } } }] });
    expect(m).toEqual({ name: 'Brandy', heads: ['Blade', 'Pen'], force: { min: 1, max: 9 }, speed: null });
    expect(plotMachine({ activeId: null, machines: [] })).toEqual({ name: null, heads: [], force: null, speed: null });
  });
});
