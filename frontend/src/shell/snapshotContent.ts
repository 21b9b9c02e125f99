// Whether a project text is worth a recovery snapshot: some artboard holds
// an object. Shared by the page and the snapshot worker, so it imports nothing.

function layersHaveObjects(layers: unknown): boolean {
  return Array.isArray(layers) &&
    layers.some((l) => Array.isArray((l as { objects?: unknown })?.objects) &&
      (l as { objects: unknown[] }).objects.length > 0);
}

/** A project text has content when some artboard holds an object; unreadable text counts as content. */
export function hasContent(json: string): boolean {
  let project: { sheets?: { doc?: { layers?: unknown } }[]; layers?: unknown };
  try {
    project = JSON.parse(json);
  } catch {
    return true;
  }
  if (typeof project !== 'object' || project === null) return true;
  if (Array.isArray(project.sheets)) return project.sheets.some((s) => layersHaveObjects(s?.doc?.layers));
  return layersHaveObjects(project.layers);
}
