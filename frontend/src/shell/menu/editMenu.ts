// The Edit menu's entries come from the canvas: while it is mounted it
// registers a builder of the object commands for the current selection.
import { type CommandEntry, isSubmenu } from '../../canvas/tools/commandList';
import { action, type MenuEntry, submenu } from './entries';

type Builder = () => readonly CommandEntry[];

let builder: Builder | null = null;

/** The canvas's registration; null when it unmounts (the menu is then empty). */
export function setEditMenuBuilder(fn: Builder | null): void {
  builder = fn;
}

/** Object commands as menu entries: those that do not apply are greyed, never hidden. */
export function commandMenuEntries(entries: readonly CommandEntry[]): MenuEntry[] {
  return entries.map((e) => (isSubmenu(e)
    ? submenu(e.label, commandMenuEntries(e.entries))
    : action(e.label, e.action, { disabled: !e.enabled, hint: e.hint })));
}

export function editMenuEntries(): MenuEntry[] {
  return builder ? commandMenuEntries(builder()) : [];
}
