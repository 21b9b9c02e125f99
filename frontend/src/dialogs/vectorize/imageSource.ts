// The picture a tracing dialog starts from, read through the shell.
import { readBinaryFile } from '../../bridge/commands';
import { naturalSize, sizeRefusal, toBase64 } from '../../files/imageData';
import { imageMime } from './fields';

export interface SourceImage {
  url: string;
  width: number;
  height: number;
}

/** The open dialog's filter for the images the tracers read. */
export const TRACE_IMAGE_FILTER = { name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'bmp'] };

/** The file as a data address; throws the sentence when its header states a size past the bounds. */
export async function imageDataUrl(path: string): Promise<string> {
  const bytes = await readBinaryFile(path);
  const refused = sizeRefusal(bytes);
  if (refused) throw refused;
  return `data:${imageMime(path)};base64,${toBase64(bytes)}`;
}

/** The file as a data address with its pixel size; throws the sentence when it does not decode. */
export async function readSourceImage(path: string): Promise<SourceImage> {
  const url = await imageDataUrl(path);
  try {
    return { url, ...(await naturalSize(url)) };
  } catch {
    throw 'could not decode image for embedding';
  }
}

