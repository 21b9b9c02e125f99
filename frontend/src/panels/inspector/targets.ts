import type { StoreState } from '../../store/state';

/** What the sidebar edits: the selection, else the primary object. */
export function inspectorTargets(s: Pick<StoreState, 'selectedIds' | 'selectedId'>): number[] {
  if (s.selectedIds.length) return s.selectedIds;
  return s.selectedId !== null ? [s.selectedId] : [];
}
