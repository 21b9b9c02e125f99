import { describe, expect, it } from 'vitest';
import { placeMenu } from './ContextMenu';
import { LatestRequest } from '../store/latestRequest';
import { nudgeStep } from './keys';
import { pageMapper, toolMarkText } from './overlays';
import { objectList, stepNumber } from './toolNames';
import { TOOLS, toolForKey, tooltip, VARIANT_PAIRS } from './tools';

describe('tools', () => {
  it('has 21 tools on 19 buttons', () => {
    expect(TOOLS).toHaveLength(21);
    expect(TOOLS.length - VARIANT_PAIRS.length).toBe(19);
    expect(tooltip(TOOLS[0])).toBe('Select (S)');
  });

  it('R three times from select gives rectangle, square, rectangle', () => {
    const seen: string[] = [];
    let tool = 'select';
    for (let i = 0; i < 3; i++) seen.push((tool = toolForKey('r', tool, false)!));
    expect(seen).toEqual(['rect', 'square', 'rect']);
    expect(toolForKey('o', 'rect', false)).toBe('ellipse');
    expect(toolForKey('v', 'select', false)).toBeNull();
    expect(toolForKey('v', 'select', true)).toBe('orbit');
    expect(toolForKey('q', 'select', true)).toBeNull();
  });

  it('nudges 1 mm, 0.1 mm, 1/16 in and 1/64 in', () => {
    const steps = [nudgeStep('mm', false), nudgeStep('mm', true), nudgeStep('in', false), nudgeStep('in', true)];
    [96 / 25.4, 9.6 / 25.4, 6, 1.5].forEach((px, i) => expect(steps[i]).toBeCloseTo(px, 12));
  });
});

describe('tool names', () => {
  it('merges repeated names and sums up the rest', () => {
    expect(objectList({ label: 'Blade', objects: ['A', 'A', 'B', 'C', 'D', 'E', 'F'] })).toBe('A ×2, B, C, D +2 more');
  });

  it('numbers tool-change lines by their place in the job, one past the end when absent', () => {
    const tools = [{ label: 'Pen', color: '#ff0000', head: null }, { label: 'Blade', color: null, head: 'Head 2' }];
    expect(toolMarkText(tools, { ...tools[1], objects: ['Star', 'Star'] })).toBe('2. Blade (Head 2): Star ×2');
    expect(stepNumber(tools, { label: 'Pen', color: '#00ff00' })).toBe(3);
  });
});

describe('overlays and menus', () => {
  it('maps toolpath points through p0, p1 and p3; degenerate pages give nothing', () => {
    const map = pageMapper([[0, 0], [1000, 0], [1000, 500], [0, 500]], 200, 100)!;
    expect(map([500, 250])).toEqual([100, 50]);
    const skewed = pageMapper([[0, 0], [10, 0], [999, 999], [0, 10]], 100, 100)!;
    expect(skewed([5, 5])).toEqual([50, 50]);
    expect(pageMapper([[0, 0], [10, 0], [10, 10]], 100, 100)).toBeNull();
    expect(pageMapper([[0, 0], [0, 0], [10, 10], [0, 10]], 100, 100)).toBeNull();
  });

  it('flips a menu near the right edge to the left, keeping 4 px inside', () => {
    expect(placeMenu(10, 10, 100, 50, 500, 400)).toEqual([10, 10]);
    expect(placeMenu(450, 10, 100, 50, 500, 400)).toEqual([350, 10]);
    expect(placeMenu(480, 380, 100, 50, 500, 400)).toEqual([380, 330]);
    expect(placeMenu(50, 10, 100, 50, 120, 400)).toEqual([4, 10]);
  });

  it('keeps only the newest answer, one request in flight', async () => {
    const got: unknown[] = [];
    const latest = new LatestRequest<string>((r) => got.push(r.ok ? r.value : `error ${String(r.error)}`));
    const held: ((v: string) => void)[] = [];
    let started = 0;
    const ask = (name: string) => () => { started++; return new Promise<string>((res) => held.push(() => res(name))); };
    latest.request(ask('first'));
    latest.request(ask('second'));
    latest.request(ask('third'));
    expect(started).toBe(1);
    held[0]('');
    await Promise.resolve(); await Promise.resolve(); await Promise.resolve();
    expect(started).toBe(2);
    held[1]('');
    await new Promise((r) => setTimeout(r, 0));
    expect(got).toEqual(['third']);
  });
});
