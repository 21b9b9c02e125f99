// The hand-over to the support form. The form itself is not in the app yet,
// so the buttons that lead to it stay disabled while this is false.
import type { SupportPrefill } from './assistant';

export const supportFormAvailable = false;

export function openSupportForm(_prefill?: SupportPrefill): void {}
