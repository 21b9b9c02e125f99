// Tile pictures while the Library window is open: each element's SVG, outside
// references dropped, as an object URL of type image/svg+xml, so it shows in
// an <img> where its scripts never run. A failure is not kept, so the next
// showing of the tile tries again.
import { libraryArtwork } from './artwork';

interface Entry {
  promise: Promise<string | null>;
  url?: string;
}

const cache = new Map<string, Entry>();

/** The element's picture address, or null when it could not be had. */
export function thumbnailFor(id: string): Promise<string | null> {
  const known = cache.get(id);
  if (known) return known.promise;
  const entry: Entry = { promise: Promise.resolve(null) };
  entry.promise = libraryArtwork(id).then((answer) => {
    if (!answer.svg) throw new Error('no artwork');
    const url = URL.createObjectURL(new Blob([answer.svg], { type: 'image/svg+xml' }));
    if (cache.get(id) !== entry) {
      // Dropped while it loaded.
      URL.revokeObjectURL(url);
      return null;
    }
    entry.url = url;
    return url;
  }).catch(() => {
    if (cache.get(id) === entry) cache.delete(id);
    return null;
  });
  cache.set(id, entry);
  return entry.promise;
}

/** Forgets every picture and releases its address. */
export function dropThumbnails(): void {
  for (const entry of cache.values()) if (entry.url) URL.revokeObjectURL(entry.url);
  cache.clear();
}
