// Menu entries as plain records, and the shortcut hints shown beside them.

export interface MenuAction {
  type: 'action';
  label: string;
  run: () => void;
  hint?: string;
  disabled?: boolean;
  /** A tick entry: one choice among several. */
  checked?: boolean;
  keepOpen?: boolean;
}

export interface MenuSubmenu {
  type: 'submenu';
  label: string;
  entries: MenuEntry[];
}

export interface MenuSeparator {
  type: 'separator';
}

export type MenuEntry = MenuAction | MenuSubmenu | MenuSeparator;

/** A fixed list, or a builder run each time the menu is drawn. */
export type MenuEntries = readonly MenuEntry[] | (() => readonly MenuEntry[]);

export const SEPARATOR: MenuSeparator = { type: 'separator' };

export function action(label: string, run: () => void, more: Omit<MenuAction, 'type' | 'label' | 'run'> = {}): MenuAction {
  return { type: 'action', label, run, ...more };
}

export function submenu(label: string, entries: MenuEntry[]): MenuSubmenu {
  return { type: 'submenu', label, entries };
}

export function isMacPlatform(platform: string): boolean {
  return platform.toLowerCase().includes('mac');
}

/** "⌘S" on a Mac, else "Ctrl+S"; Shift is "⇧" in front. */
export function shortcutHint(key: string, options: { shift?: boolean; platform?: string } = {}): string {
  const platform = options.platform ?? (typeof navigator === 'undefined' ? '' : navigator.platform);
  const base = isMacPlatform(platform) ? `\u2318${key}` : `Ctrl+${key}`;
  return options.shift ? `\u21e7${base}` : base;
}
