// Export file names: the dialog's path, with the format's extension added when missing.

/** `path` unchanged when it ends with "." and one of `exts` (any case), else with the first appended. */
export function withExtension(path: string, exts: readonly string[]): string {
  const lower = path.toLowerCase();
  return exts.some((e) => lower.endsWith(`.${e.toLowerCase()}`)) ? path : `${path}.${exts[0]}`;
}

/** The object list of an export: the selection only when asked for and not empty; [] means everything. */
export function exportIds(selectionOnly: boolean, selected: readonly number[]): number[] {
  return selectionOnly && selected.length > 0 ? [...selected] : [];
}
