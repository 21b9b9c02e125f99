import { describe, expect, it } from 'vitest';
import { type PaintJob, runJobs, startOf } from './paintJobs';

/** Jobs that note each unit they paint, as `job:unit`. */
function noting(counts: readonly number[], step?: number): { jobs: PaintJob[]; painted: string[] } {
  const painted: string[] = [];
  const jobs = counts.map((count, j) => ({ count, step, paint: (a: number, b: number) => {
    for (let u = a; u < b; u++) painted.push(`${j}:${u}`);
  } }));
  return { jobs, painted };
}

describe('paint jobs', () => {
  it.each([
    ['one unit a step', [3, 0, 2, 1], undefined],
    ['several units a step, past the end of a job', [5, 0, 0, 7], 3],
    ['nothing to paint', [0, 0], undefined],
  ])('paints every unit once, in order, however often it stops: %s', (_, counts, step) => {
    const once = noting(counts, step);
    expect(runJobs(once.jobs, startOf())).toBe(true);
    // Stopped after every step and gone on with, it paints what one go paints.
    const parts = noting(counts, step);
    const cursor = startOf();
    let calls = 0;
    while (!runJobs(parts.jobs, cursor, () => true)) calls++;
    expect(parts.painted).toEqual(once.painted);
    expect(once.painted.length).toBe(counts.reduce((a, b) => a + b, 0));
    expect(calls).toBeLessThanOrEqual(once.painted.length);
    // A finished painting paints nothing more.
    expect(runJobs(parts.jobs, cursor, () => true)).toBe(true);
    expect(parts.painted.length).toBe(once.painted.length);
  });
});
