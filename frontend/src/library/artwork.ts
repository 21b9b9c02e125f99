// Design-library artwork is remote content. Before a tile shows it or an
// insert adds it to the document, every reference to anything outside the
// artwork itself is dropped (links and images by address, style sheets'
// imports and url() values), so showing or inserting an element never makes
// the page fetch anything. What stays: references into the artwork ("#id")
// and pictures carried in it (data: addresses).
import { libraryItemSvg } from '../bridge/commands';

export const UNREADABLE_ARTWORK = 'The element\u2019s artwork could not be read.';

const REFERENCE_NAMES = new Set(['href', 'src']);
const OUTSIDE_URL = /url\(\s*(['"]?)(?!\s*#|\s*data:)[^)]*\1\s*\)/gi;
const IMPORT_RULE = /@import[^;]*;?/gi;

function isOutside(value: string): boolean {
  const v = value.trim();
  return !(v.startsWith('#') || /^data:/i.test(v));
}

function withoutOutsideUrls(text: string): string {
  return text.replace(IMPORT_RULE, '').replace(OUTSIDE_URL, 'none');
}

/** The artwork without outside references; throws `UNREADABLE_ARTWORK` for text that is no XML. */
export function withoutOutsideReferences(svg: string): string {
  const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
  if (doc.getElementsByTagName('parsererror').length > 0 || !doc.documentElement) throw UNREADABLE_ARTWORK;
  // A document type may name outside entities.
  doc.doctype?.remove();
  for (const element of Array.from(doc.getElementsByTagName('*'))) {
    for (const attribute of Array.from(element.attributes)) {
      if (REFERENCE_NAMES.has(attribute.localName.toLowerCase()) && isOutside(attribute.value)) {
        element.removeAttributeNode(attribute);
      } else if (/url\(|@import/i.test(attribute.value)) {
        attribute.value = withoutOutsideUrls(attribute.value);
      }
    }
    if (element.localName.toLowerCase() === 'style') element.textContent = withoutOutsideUrls(element.textContent ?? '');
  }
  return new XMLSerializer().serializeToString(doc);
}

/** An element's artwork as the library answers it, outside references dropped. */
export async function libraryArtwork(id: string): Promise<{ svg: string; hash: string }> {
  const answer = await libraryItemSvg(id);
  const svg = typeof answer?.svg === 'string' ? answer.svg : '';
  const hash = typeof answer?.hash === 'string' ? answer.hash : '';
  return { svg: svg ? withoutOutsideReferences(svg) : '', hash };
}
