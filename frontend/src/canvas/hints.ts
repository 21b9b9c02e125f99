// The hint line under the canvas, per tool; the tools' own issues fill in
// their gestures. Where a hint names the Alt key, `altKey()` gives its name.

export const TOOL_HINTS: Record<string, string> = {};

export function altKey(userAgent = typeof navigator === 'undefined' ? '' : navigator.userAgent): string {
  return /Mac|iPhone|iPad/.test(userAgent) ? '⌥' : 'Alt';
}
