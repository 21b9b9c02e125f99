// The process record's page side: pictures for the engine's edit record while
// recording, and the report saved as a web page with the user's local times.
import { writeTextFile } from '../bridge/commands';
import { saveDialog, shellVersion } from '../bridge/plugins';
import type { Editor } from '../engine/editor';
import { thumbnail } from '../render/raster';
import type { EditorStore } from '../store/editorStore';

export const FRAME_DELAY_MS = 800;
export const FRAME_SIDE = 320;
export const FRAME_QUALITY = 0.8;
export const COVER_SIDE = 1200;
export const COVER_QUALITY = 0.88;
export const REPORT_FILTER = { name: 'Web page', extensions: ['html', 'htm'] };

/** Gives the engine a picture when it says one is due; any failure only means no picture this time. */
export async function takeRecordFrame(editor: Editor): Promise<boolean> {
  try {
    const seq = editor.journalFrameDue();
    if (seq === undefined) return false;
    const url = await thumbnail(editor, FRAME_SIDE, FRAME_QUALITY);
    return editor.addJournalFrame(seq, url);
  } catch {
    return false;
  }
}

/** Asks for a picture 800 ms after each revision change of the active document; returns the stop function. */
export function watchRecordFrames(store: EditorStore): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let seen: [number, Editor | null] = [-1, null];
  const unsubscribe = store.subscribe(() => {
    const editor = store.editor;
    const revision = store.getState().revision;
    if (seen[0] === revision && seen[1] === editor) return;
    seen = [revision, editor];
    if (timer) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      // The editor may have gone with its tab; the call then fails and is ignored.
      // A stored picture redraws what counts them (Document settings).
      void takeRecordFrame(editor).then((stored) => { if (stored && store.editor === editor) store.refresh(); });
    }, FRAME_DELAY_MS);
  });
  return () => {
    if (timer) clearTimeout(timer);
    unsubscribe();
  };
}

function withoutExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

/** "sign.kv" → "sign process record.html"; an empty name is "Untitled". */
export function reportFileName(projectName: string): string {
  return `${withoutExtension(projectName.trim()) || 'Untitled'} process record.html`;
}

/** The path with ".html" added unless it already ends in ".html" or ".htm" (any case). */
export function htmlPath(path: string): string {
  return /\.html?$/i.test(path) ? path : `${path}.html`;
}

const TIME_ELEMENT = /<time\b([^>]*)>([^<]*)<\/time>/g;
const ZONE_SPAN = /<span data-tz>[^<]*<\/span>/g;

function attribute(attrs: string, name: string): string | undefined {
  return new RegExp(`\\b${name}="([^"]*)"`).exec(attrs)?.[1];
}

const escapeText = (s: string) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/**
 * The report with every time element's text in the user's local date
 * ("medium"), time ("short") or both, and the footer naming the time zone
 * when it is known; elements it cannot read keep their UTC text.
 */
export function localiseReport(html: string, locale?: string, timeZone?: string): string {
  const zone = timeZone ?? Intl.DateTimeFormat().resolvedOptions().timeZone;
  const styles: Record<string, Intl.DateTimeFormatOptions> = {
    date: { dateStyle: 'medium' },
    time: { timeStyle: 'short' },
    datetime: { dateStyle: 'medium', timeStyle: 'short' },
  };
  const out = html.replace(TIME_ELEMENT, (whole, attrs: string) => {
    const style = styles[attribute(attrs, 'data-f') ?? ''];
    const at = Date.parse(attribute(attrs, 'datetime') ?? '');
    if (!style || !Number.isFinite(at)) return whole;
    const text = new Intl.DateTimeFormat(locale, { ...style, timeZone: zone }).format(at);
    return `<time${attrs}>${escapeText(text)}</time>`;
  });
  return zone ? out.replace(ZONE_SPAN, `<span data-tz>the ${escapeText(zone)} time zone</span>`) : out;
}

/**
 * Asks where to save the active document's report and writes it; the path
 * written, or null when cancelled. Failures are thrown with their cause.
 */
export async function saveProcessReport(store: EditorStore): Promise<string | null> {
  const state = store.getState();
  const project = state.projects[state.activeProject];
  const editor = project.editor;
  const chosen = await saveDialog({ defaultPath: reportFileName(project.name), filters: [REPORT_FILTER] });
  if (!chosen) return null;
  const path = htmlPath(chosen);
  let cover: string | null = null;
  try {
    cover = await thumbnail(editor, COVER_SIDE, COVER_QUALITY);
  } catch {
    // The report is whole without its cover.
  }
  let version = '';
  try {
    version = await shellVersion();
  } catch {
    // The generator line then names the app alone.
  }
  const html = editor.processReport(withoutExtension(project.name.trim()), version, Date.now(), cover);
  await writeTextFile(path, localiseReport(html));
  return path;
}

export function recordHasEntries(editor: Editor): boolean {
  const summary = editor.journalSummary() as { entries?: unknown };
  return typeof summary.entries === 'number' && summary.entries > 0;
}
