// Image files as data URLs for the engine's image objects.
import { fileDigest } from '../bridge/commands';
import { baseName } from '../store/units';

const TYPES: Record<string, string> = {
  png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', bmp: 'image/bmp', webp: 'image/webp',
};

export function imageType(ext: string): string {
  return TYPES[ext] ?? 'image/png';
}

/** Only these can carry a transparent background worth a cut-out. */
export const CUTOUT_KINDS = new Set(['png', 'webp', 'gif']);

// A bounded argument list for String.fromCharCode; the whole binary string is
// encoded once, since 32,768 is no multiple of 3 and chunked base64 would pad.
const CHUNK = 32_768;

export function toBase64(bytes: Uint8Array): string {
  // The browser's own encoder, where it has one, is several times faster than a binary string.
  const native = (bytes as Uint8Array & { toBase64?: () => string }).toBase64;
  if (typeof native === 'function') return native.call(bytes);
  let binary = '';
  for (let i = 0; i < bytes.length; i += CHUNK) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK) as unknown as number[]);
  }
  return btoa(binary);
}

export function dataUrl(bytes: Uint8Array, ext: string): string {
  return `data:${imageType(ext)};base64,${toBase64(bytes)}`;
}

/** The natural size of an encoded image; a file that does not decode is refused. */
export async function naturalSize(url: string): Promise<{ width: number; height: number }> {
  const img = new Image();
  img.src = url;
  try {
    await img.decode();
  } catch {
    throw 'Could not decode image.';
  }
  return { width: Math.max(1, img.naturalWidth), height: Math.max(1, img.naturalHeight) };
}

/** Where an object made from a file came from: its name and, when it can be had, its digest. */
export async function fileOrigin(path: string): Promise<{ source: string; hash: string | null }> {
  let hash: string | null = null;
  try {
    hash = await fileDigest(path);
  } catch (failure) {
    console.warn('file digest skipped:', failure);
  }
  return { source: baseName(path), hash };
}
