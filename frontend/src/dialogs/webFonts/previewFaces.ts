// The rows' preview faces: one per family for the session, registered with
// the page's fonts as "GFPreview {family}". A face that fails to load leaves
// its row in the default face.
import { cssString } from '../../text/meta';
import { previewFileUrl, type WebFont } from './webFonts';

export const previewFamily = (family: string): string => `GFPreview ${family}`;


/** The font-family value of a row in its preview face, the page's own face after it. */
export const previewFontFamily = (family: string): string => `${cssString(previewFamily(family))}, sans-serif`;

const loads = new Map<string, Promise<boolean>>();

/** Loads the family's preview face once; the answer says whether it is in the page's fonts. */
export function loadPreviewFace(font: WebFont): Promise<boolean> {
  let load = loads.get(font.family);
  if (!load) {
    const url = previewFileUrl(font);
    load = !url || typeof FontFace === 'undefined' ? Promise.resolve(false)
      : new FontFace(previewFamily(font.family), `url(${cssString(url)})`).load().then((face) => {
        document.fonts.add(face);
        return true;
      }, () => false);
    loads.set(font.family, load);
  }
  return load;
}
