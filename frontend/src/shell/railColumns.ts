import type { IconSize } from '../store/prefs';

/** The tool rail goes to three columns on low windows, sooner with bigger icons. */
export function railColumns(windowHeight: number, iconSize: IconSize): 2 | 3 {
  const limit = iconSize === 'large' ? 810 : iconSize === 'medium' ? 720 : 580;
  return windowHeight < limit ? 3 : 2;
}
