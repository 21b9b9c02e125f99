// The Join dialog's sentences.

export interface JoinedRecord {
  id: number;
  pieces: number;
  chains: number;
  closed: number;
}

export const NOTHING_TO_JOIN = 'Nothing to join: the selection has no open paths.';

export function joinCountLine(count: number): string {
  if (count === 0) return 'Select the open paths to join.';
  return count === 1 ? '1 object selected.' : `${count} objects selected.`;
}

/** The line after a join; an error when nothing closed. */
export function joinedLine(j: JoinedRecord): { text: string; error: boolean } {
  const head = `${j.pieces} ${j.pieces === 1 ? 'piece' : 'pieces'} joined into ${j.chains} `
    + `${j.chains === 1 ? 'outline' : 'outlines'}`;
  if (j.closed > 0) return { text: `${head}, ${j.closed} of them closed.`, error: false };
  return { text: `${head}, none closed. Raise the tolerance, or check for a gap.`, error: true };
}
