// Small pieces the cutting dialogs share.

/** The selected ids, the primary one alone when the list is empty. */
export function selectionIds(state: { selectedIds: readonly number[]; selectedId: number | null }): number[] {
  if (state.selectedIds.length) return [...state.selectedIds];
  return state.selectedId !== null ? [state.selectedId] : [];
}

/** What a thrown engine error says. */
export function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
