// What the panel asks of the text side once a family is added: the
// installed list refreshed, the family's cached faces forgotten and its
// regular face loaded, the family put first among the recent fonts.
import { dropFaces, ensurePageFont, loadFamilies, recordRecent } from '../../text/fonts';

export interface FontHost {
  refreshFamilies(): Promise<unknown>;
  forgetFaces(family: string): void;
  loadRegularFace(family: string): Promise<unknown>;
  makeRecent(family: string): void;
}

const textFonts: FontHost = {
  refreshFamilies: () => loadFamilies(true),
  forgetFaces: (family) => dropFaces(family),
  loadRegularFace: (family) => ensurePageFont(family),
  makeRecent: (family) => recordRecent(family),
};

export const fontHost = (): FontHost => textFonts;
