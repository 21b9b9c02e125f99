// Whether a project text is worth a recovery snapshot: some artboard holds
// an object. Shared by the page and the snapshot worker, so it imports nothing.

function layersHaveObjects(layers: unknown): boolean {
  return Array.isArray(layers) &&
    layers.some((l) => Array.isArray((l as { objects?: unknown })?.objects) &&
      (l as { objects: unknown[] }).objects.length > 0);
}

const OBJECTS = new TextEncoder().encode('"objects":[{');

/**
 * Whether compact project text (the engine's, without white space) holds an
 * object: the key and the bracket come together only there, since inside a
 * string the key's closing quote would be escaped.
 */
export function compactHasContent(bytes: Uint8Array): boolean {
  for (let at = bytes.indexOf(OBJECTS[0]); at >= 0 && at + OBJECTS.length <= bytes.length;
    at = bytes.indexOf(OBJECTS[0], at + 1)) {
    let k = 1;
    while (k < OBJECTS.length && bytes[at + k] === OBJECTS[k]) k++;
    if (k === OBJECTS.length) return true;
  }
  return false;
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
