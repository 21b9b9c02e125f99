// The user guide: twelve Markdown chapters packed with the page, cut into
// topics and sections once at start. Sections are addressed by anchors made
// from their headings, so links and the assistant's error table stay stable.
import chapterFiles from './guideFiles';

export interface GuideSection {
  id: string;
  heading: string;
  markdown: string;
  text: string;
}

export interface GuideTopic {
  id: string;
  title: string;
  keywords: string[];
  intro: string;
  introText: string;
  sections: GuideSection[];
}

export interface GuidePlace {
  topic: GuideTopic;
  section: GuideSection | null;
}

const FENCE = /^\s*```/;
const TITLE = /^#\s+(.*)$/;
const SECTION = /^##\s+(.+)$/;

export function anchorOf(heading: string): string {
  const a = heading
    .toLowerCase()
    .replace(/[`*_]/g, '')
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  return a || 'section';
}

/** Markdown reduced to the words a reader sees, for search and snippets. */
export function plainText(markdown: string): string {
  return markdown
    .replace(/\r\n?/g, '\n')
    .replace(/```[\s\S]*?(```|$)/g, ' ')
    .replace(/^#{1,6}\s+/gm, '')
    .replace(/^\s*> ?/gm, '')
    .replace(/^\s*(?:[-*]|\d+\.)\s+/gm, '')
    .replace(/!\[[^\]]*\]\([^)]*\)/g, ' ')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/[`*_]/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}

function topicIdOf(path: string): string {
  const name = path.split('/').pop() ?? path;
  return name.replace(/\.md$/i, '').replace(/^\d+-/, '');
}

export function parseChapter(path: string, source: string): GuideTopic {
  const id = topicIdOf(path);
  const lines = source.replace(/\r\n?/g, '\n').split('\n');
  let title: string | null = null;
  let keywords: string[] | null = null;
  const intro: string[] = [];
  const sections: { heading: string; lines: string[] }[] = [];
  let inFence = false;
  for (const line of lines) {
    if (FENCE.test(line)) {
      inFence = !inFence;
    } else if (!inFence) {
      const t: RegExpExecArray | null = title === null ? TITLE.exec(line) : null;
      if (t) {
        title = t[1].trim();
        continue;
      }
      if (title !== null && keywords === null && line.trim().toLowerCase().startsWith('keywords:')) {
        keywords = line.trim().slice('keywords:'.length).split(',').map((k) => k.trim().toLowerCase()).filter(Boolean);
        continue;
      }
      const s = SECTION.exec(line);
      if (s) {
        sections.push({ heading: s[1].trim(), lines: [line] });
        continue;
      }
    }
    (sections.length ? sections[sections.length - 1].lines : intro).push(line);
  }
  const used = new Set<string>();
  const introMd = intro.join('\n').trim();
  return {
    id,
    title: title ?? id,
    keywords: keywords ?? [],
    intro: introMd,
    introText: plainText(introMd),
    sections: sections.map(({ heading, lines: body }) => {
      const base = anchorOf(heading);
      let anchor = base;
      for (let n = 2; used.has(anchor); n++) anchor = `${base}-${n}`;
      used.add(anchor);
      const markdown = body.join('\n').trim();
      return { id: anchor, heading, markdown, text: plainText(markdown) };
    }),
  };
}

export function parseGuide(files: Record<string, string>): GuideTopic[] {
  return Object.keys(files).sort().map((path) => parseChapter(path, files[path]));
}

export const guideTopics: readonly GuideTopic[] = parseGuide(chapterFiles.chapters);

/** A topic id, a section anchor (the preferred topic searched first) or a chapter title's anchor. */
export function findPlace(
  id: string,
  preferred?: GuideTopic | null,
  topics: readonly GuideTopic[] = guideTopics,
): GuidePlace | null {
  const key = id.replace(/^#/, '').trim().toLowerCase();
  if (!key) return null;
  const topic = topics.find((t) => t.id === key);
  if (topic) return { topic, section: null };
  const order = preferred ? [preferred, ...topics.filter((t) => t !== preferred)] : topics;
  for (const t of order) {
    const section = t.sections.find((s) => s.id === key);
    if (section) return { topic: t, section };
  }
  const byTitle = topics.find((t) => anchorOf(t.title) === key);
  return byTitle ? { topic: byTitle, section: null } : null;
}

/** The guide's screenshots and the section heading each one illustrates. */
export const SCREENSHOTS: readonly { file: string; heading: string }[] = [
  ['01-start-screen@2x.webp', 'The Start screen'],
  ['01-interface-tour.webp', 'A tour of the interface'],
  ['01-drawing-toggles-row@2x.webp', 'A tour of the interface'],
  ['02-document-settings@2x.webp', 'Document settings'],
  ['02-document-settings-record@2x.webp', 'Document settings'],
  ['02-sheet-tabs-menu@2x.webp', 'Sheets: several artboards in one project'],
  ['02-guides@2x.webp', 'Grid, snapping, rulers and guides'],
  ['03-arrow-handles@2x.webp', 'Arrows'],
  ['03-pen-tool-curve@2x.webp', 'Pen: drawing paths'],
  ['03-round-corners@2x.webp', 'Round corners'],
  ['04-right-click-menu@2x.webp', 'The Edit menu and the right-click menu'],
  ['04-array-ring@2x.webp', 'Array'],
  ['04-offset-path@2x.webp', 'Offset path'],
  ['05-line-fill@2x.webp', 'Line fills: hatching, zigzag, concentric, crosshatch, wave and cells'],
  ['05-color-chooser@2x.webp', 'The Color Chooser'],
  ['05-objects-panel@2x.webp', 'The Objects panel'],
  ['06-font-picker@2x.webp', 'The Text panel'],
  ['06-google-fonts@2x.webp', 'The Google Fonts window'],
  ['06-text-arc@2x.webp', 'Curving a word around a circle'],
  ['07-vectorize@2x.webp', 'Vectorize: tracing an image into paths'],
  ['08-favicon-set@2x.webp', 'Favicon set'],
  ['08-print-options@2x.webp', 'Printer, paper and driver options'],
  ['08-print-dialog@2x.webp', 'Reading the print preview'],
  ['08-print-with-marks@2x.webp', 'Printing the sheet with marks'],
  ['09-plotter-output@2x.webp', 'Opening the Plotter dialog'],
  ['09-machines@2x.webp', 'Adding your machine'],
  ['09-toolpath-canvas@2x.webp', 'The toolpath preview'],
  ['09-print-and-cut@2x.webp', 'Print-and-cut: cutting a printed sheet'],
  ['10-preferences@2x.webp', 'Opening Preferences'],
].map(([file, heading]) => ({ file, heading }));

const screenshotTable: ReadonlyMap<string, string | null> = new Map(
  SCREENSHOTS.map(({ file }) => [`images/${file}`, chapterFiles.images[`images/${file}`] ?? null]),
);

export function isScreenshotPath(path: string): boolean {
  return screenshotTable.has(path.replace(/^\.\//, ''));
}

/** "images/NAME" -> the served asset, or null for a picture the page does not carry. */
export function screenshotUrl(path: string): string | null {
  return screenshotTable.get(path.replace(/^\.\//, '')) ?? null;
}

export { chapterFiles };
