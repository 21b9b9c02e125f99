// What the panel asks of the text side once a family is added: the
// installed list refreshed, the family's cached faces forgotten and its
// regular face loaded, the family put first among the recent fonts. The
// text panel's font module registers its own; until it does, the list is
// asked again and the recent fonts are written here.
import { listFontFamilies } from '../../bridge/commands';
import { sharedList, type SharedList } from '../../store/sharedList';
import { pageStorage, Prefs } from '../../store/prefs';

export const RECENT_LIMIT = 20;

export const recentFonts: SharedList<string> = sharedList(new Prefs(pageStorage), 'fonts.recent',
  (e) => (typeof e === 'string' && e !== '' ? e : null));

/** The family first, once, the rest in order, at most twenty. */
export function withRecent(list: readonly string[], family: string): string[] {
  return [family, ...list.filter((f) => f !== family)].slice(0, RECENT_LIMIT);
}

export interface FontHost {
  refreshFamilies(): Promise<unknown>;
  forgetFaces(family: string): void;
  loadRegularFace(family: string): Promise<unknown>;
  makeRecent(family: string): void;
}

const fallbackHost: FontHost = {
  refreshFamilies: () => listFontFamilies(),
  forgetFaces: () => {},
  loadRegularFace: () => Promise.resolve(),
  makeRecent: (family) => recentFonts.set(withRecent(recentFonts.get(), family)),
};

let host: FontHost = fallbackHost;

export function setFontHost(next: FontHost | null): void {
  host = next ?? fallbackHost;
}

export const fontHost = (): FontHost => host;
