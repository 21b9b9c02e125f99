// The recovery snapshot's read can start with the page: the layout's check
// then takes that answer instead of asking again. Only the first check takes
// it; any later one (a layout mounted again) reads afresh.
import { readRecovery, type RecoverySnapshot } from '../bridge/commands';

let ahead: Promise<RecoverySnapshot | null> | null = null;

/** Asks for the snapshot now, for the first check to take. */
export function readRecoveryAhead(): void {
  ahead ??= readRecovery();
  // A failure is the check's to handle (it offers nothing then).
  ahead.catch(() => {});
}

/** The snapshot as the native side answers it: the read started ahead, once, else a new one. */
export function takeRecoveryRead(): Promise<RecoverySnapshot | null> {
  const read = ahead ?? readRecovery();
  ahead = null;
  return read;
}
