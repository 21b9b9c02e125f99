// What the Plotter benchmarks share: the project, one stored HPGL machine and the figures' summaries.
import { project } from '../../frontend/tests/e2e/fixtures/projects';

export const doc = project(960, 960, [[{ id: 1, x: 100, y: 100, w: 200, h: 100 }]]);
export const machines = JSON.stringify({ machines: [{ profileId: 'generic-hpgl', label: 'HPGL cutter',
  options: { units: 'mm', scale: 1, profile_id: 'generic-hpgl' }, transport: 'wifi' }], activeId: 'generic-hpgl' });

export const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
export const list = (xs: number[]) => xs.map((x) => x.toFixed(0)).join(', ');
