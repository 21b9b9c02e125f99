// A painting too long for one frame is a list of jobs, each a run of units
// painted in order (the tiles of a run of tiles, the items of a range). A
// cursor keeps how far it got, so that a later frame goes on where the last
// one stopped: the units are painted once each, in the same order, so the
// pixels are those of painting it all in one go.

export interface PaintJob {
  /** How many units the job paints. */
  count: number;
  /** Paints units `from` to `to` (exclusive). */
  paint(from: number, to: number): void;
  /** Units painted between looks at the clock (one, unless a unit is cheap). */
  step?: number;
}

export interface PaintCursor {
  job: number;
  at: number;
}

export function startOf(): PaintCursor {
  return { job: 0, at: 0 };
}

/**
 * Paints from the cursor on, a step at a time, until every job is done or
 * `enough()` says to stop (asked after each step); true once all is done.
 */
export function runJobs(jobs: readonly PaintJob[], cursor: PaintCursor, enough: () => boolean = () => false): boolean {
  while (cursor.job < jobs.length) {
    const job = jobs[cursor.job];
    if (cursor.at >= job.count) {
      cursor.job++;
      cursor.at = 0;
      continue;
    }
    const to = Math.min(job.count, cursor.at + (job.step ?? 1));
    job.paint(cursor.at, to);
    cursor.at = to;
    if (cursor.at >= job.count) {
      cursor.job++;
      cursor.at = 0;
    }
    if (cursor.job < jobs.length && enough()) return false;
  }
  return true;
}
