// Whether a project text is worth a recovery snapshot: some artboard holds
// an object. Read from whole texts and from texts that come in slices; it
// imports nothing.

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

/**
 * `compactHasContent` over a text that comes in slices: a match may run
 * across the end of one slice into the next.
 */
export function contentScanner(): { feed(slice: Uint8Array): void; found(): boolean } {
  const reach = OBJECTS.length - 1;
  let found = false;
  // The last bytes of the text so far, fewer than a match.
  let tail = new Uint8Array(0);
  return {
    feed(slice) {
      if (found || slice.length === 0) return;
      // A match begun in the tail ends within the slice's first bytes.
      const across = new Uint8Array(tail.length + Math.min(slice.length, reach));
      across.set(tail);
      across.set(slice.subarray(0, across.length - tail.length), tail.length);
      found = compactHasContent(across) || compactHasContent(slice);
      const joined = new Uint8Array(tail.length + slice.length > reach ? reach : tail.length + slice.length);
      const fromSlice = Math.min(joined.length, slice.length);
      joined.set(tail.subarray(tail.length - (joined.length - fromSlice)));
      joined.set(slice.subarray(slice.length - fromSlice), joined.length - fromSlice);
      tail = joined;
    },
    found: () => found,
  };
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
