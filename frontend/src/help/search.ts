// The assistant's search over the user guide: normalised words, stop words,
// synonyms and light stemming, weighted by how rare a word is in the guide.
// Everything is pure; the tables are built once from the topics.
import { findPlace, type GuideSection, type GuideTopic, guideTopics } from './guide';
import { STOP_WORDS, SYNONYMS, type SynonymRow } from './searchTables';

export interface QueryTerm {
  text: string;
  own: RegExp;
  syn: RegExp | null;
  weight: number;
  bonus: boolean;
}

export interface SearchHit {
  topic: GuideTopic;
  section: GuideSection | null;
  score: number;
  snippet: string;
  coverage: number;
  headingCoverage: number;
}

export type ErrorArea = 'file' | 'plot' | 'print' | 'update' | 'fonts' | 'image';

const SYNONYM_FACTOR = 0.7;
const MAX_COUNT = 20;
const SNIPPET_LENGTH = 170;
const SNIPPET_LEAD = 60;

export function normalizeText(text: string): string {
  return text
    .toLowerCase()
    .replace(/['\u2019`]/g, '')
    .replace(/[^a-z0-9+#]+/g, ' ')
    .replace(/(?<![a-z0-9+#])(col|fav|behavi)our/g, '$1or')
    .replace(/(?<![a-z0-9+#])(cent|millimet)re(s?)(?![a-z0-9+#])/g, '$1er$2')
    .replace(/(?<![a-z0-9+#])(vector|optim|organ|custom|recogn|minim|maxim)is(e|es|ed|ing|ation)(?![a-z0-9+#])/g, '$1iz$2')
    .replace(/(?<![a-z0-9+#])grey/g, 'gray')
    .replace(/(?<![a-z0-9+#])licence/g, 'license')
    .trim();
}

const PROBLEM = new RegExp(
  '(?<![a-z0-9+#])(?:(?:not|no|wont|cant|cannot|doesnt|didnt|isnt|never|nothing|wrong|broken|stuck|stop|stops|stopped|unable|missing|why)(?![a-z0-9+#])'
  + '|fail|error|problem|issue|trouble)',
);

const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const NO_WORD_AFTER = '(?![a-z0-9])';

/** The forms of a word of five letters or more that a question's word should also find. */
export function stemPattern(word: string): string | null {
  if (word.length < 5 || !/^[a-z]+$/.test(word)) return null;
  if (word.endsWith('ies')) return `${word.slice(0, -3)}(?:y|ies|ied|ying)${NO_WORD_AFTER}`;
  let stem: string;
  let verb = false;
  if (word.endsWith('ing')) [stem, verb] = [word.slice(0, -3), true];
  else if (word.endsWith('ed')) [stem, verb] = [word.slice(0, -2), true];
  else if (word.endsWith('es')) stem = word.slice(0, -2);
  else if (word.endsWith('s') && !/(ss|us|is)$/.test(word)) stem = word.slice(0, -1);
  else return null;
  let optional = '';
  const last = stem[stem.length - 1];
  if (verb && stem.length >= 2 && last === stem[stem.length - 2] && !'aeiouylsz'.includes(last)) {
    optional = `${last}?`;
    stem = stem.slice(0, -1);
  }
  if (stem.length < 3) return null;
  return `${stem}${optional}(?:e|es|ed|ing|s)?${NO_WORD_AFTER}`;
}

function phraseSource(text: string, stem: boolean): string {
  const words = text.split(' ').filter(Boolean).map((w) => {
    const stemmed = stem ? stemPattern(w) : null;
    return stemmed ? `(?:${escape(w)}|${stemmed})` : escape(w);
  });
  return `(?<![a-z0-9])${words.join('[\\s-]+')}`;
}

function matches(text: string, pattern: RegExp | null): boolean {
  if (!pattern) return false;
  pattern.lastIndex = 0;
  const found = pattern.test(text);
  pattern.lastIndex = 0;
  return found;
}

function count(text: string, pattern: RegExp | null): number {
  if (!pattern) return 0;
  pattern.lastIndex = 0;
  let n = 0;
  while (n < MAX_COUNT && pattern.exec(text)) n++;
  pattern.lastIndex = 0;
  return n;
}

function firstIndex(text: string, pattern: RegExp | null): number {
  if (!pattern) return -1;
  pattern.lastIndex = 0;
  const m = pattern.exec(text);
  pattern.lastIndex = 0;
  return m ? m.index : -1;
}

const wordCount = (p: string) => p.split(' ').length;

function sortedPhrases(phrases: Iterable<string>): string[] {
  const unique = [...new Set([...phrases].filter((p) => p.includes(' ')))];
  return unique.sort((a, b) => wordCount(b) - wordCount(a) || b.length - a.length);
}

/** The tables the ranking needs, built once from a guide. */
export interface GuideIndex {
  topics: readonly GuideTopic[];
  documents: string[];
  meanLength: number;
  sayPhrases: string[];
  bonusPhrases: string[];
  synonyms: Map<string, string[]>;
}

export function buildIndex(topics: readonly GuideTopic[], table: readonly SynonymRow[] = SYNONYMS): GuideIndex {
  const documents = topics.flatMap((t) => [`${t.title} ${t.introText}`, ...t.sections.map((s) => s.text)]);
  const meanLength = documents.reduce((sum, d) => sum + d.length, 0) / Math.max(1, documents.length);
  const sayPhrases = sortedPhrases(table.flatMap((r) => r.say.map(normalizeText)));
  const say = new Set(sayPhrases);
  const bonusPhrases = sortedPhrases([
    ...topics.flatMap((t) => t.keywords.map(normalizeText)),
    ...table.flatMap((r) => r.means.map(normalizeText)),
  ]).filter((p) => !say.has(p));
  const synonyms = new Map<string, string[]>();
  for (const row of table) {
    for (const phrase of row.say) {
      const key = phrase.toLowerCase();
      const list = synonyms.get(key) ?? [];
      for (const m of row.means) if (m !== key && !list.includes(m)) list.push(m);
      synonyms.set(key, list);
    }
  }
  return { topics, documents, meanLength, sayPhrases, bonusPhrases, synonyms };
}

let shared: GuideIndex | null = null;
/** The shipped guide's tables, built on first use. */
export function guideIndex(): GuideIndex {
  shared ??= buildIndex(guideTopics);
  return shared;
}

export function synonymsOf(term: string, index: GuideIndex = guideIndex()): string[] {
  const candidates = [term];
  if (term.endsWith('es')) candidates.push(term.slice(0, -2));
  if (term.endsWith('s')) candidates.push(term.slice(0, -1));
  if (term.endsWith('ing')) candidates.push(term.slice(0, -3), `${term.slice(0, -3)}e`);
  if (term.endsWith('ed')) candidates.push(term.slice(0, -2), term.slice(0, -1));
  const out: string[] = [];
  for (const c of candidates) for (const s of index.synonyms.get(c) ?? []) if (!out.includes(s)) out.push(s);
  return out;
}

const padded = (s: string) => ` ${s} `;

export function queryTerms(question: string, index: GuideIndex = guideIndex()): QueryTerm[] {
  const q = normalizeText(question);
  if (!q) return [];
  const found: { text: string; bonus: boolean }[] = [];
  for (const p of index.bonusPhrases) if (padded(q).includes(padded(p))) found.push({ text: p, bonus: true });
  let work = padded(q);
  let phraseFound = false;
  for (const p of index.sayPhrases) {
    if (!work.includes(padded(p))) continue;
    found.push({ text: p, bonus: false });
    work = work.replace(padded(p), ' | ');
    phraseFound = true;
  }
  const pieces = work.split(/[^a-z0-9+#]+/).filter((w) => w.length >= 2 && !/^\d+$/.test(w));
  const kept = pieces.filter((w) => !STOP_WORDS.has(w));
  for (const w of kept.length || phraseFound ? kept : pieces) found.push({ text: w, bonus: false });
  if (found.every((t) => t.bonus)) for (const t of found) t.bonus = false;
  const seen = new Set<string>();
  const n = index.documents.length;
  return found.filter((t) => !seen.has(t.text) && seen.add(t.text)).map(({ text, bonus }) => {
    const own = new RegExp(phraseSource(text, true), 'gi');
    const synList = synonymsOf(text, index);
    const syn = synList.length ? new RegExp(synList.map((s) => phraseSource(s, false)).join('|'), 'gi') : null;
    const df = index.documents.filter((d) => matches(d, own) || matches(d, syn)).length;
    const weight = df === 0 ? 1 : Math.min(2, Math.max(0.6, 0.6 + Math.log((n + 1) / (df + 1)) / 3));
    return { text, own, syn, weight, bonus };
  });
}

const termFrequency = (text: string, t: QueryTerm) => count(text, t.own) + SYNONYM_FACTOR * count(text, t.syn);

function saturated(tf: number, length: number, meanLength: number): number {
  if (tf <= 0) return 0;
  return (5 * tf) / (tf + 1.5 * (0.25 + (0.75 * length) / meanLength));
}

export function snippetOf(text: string, terms: readonly QueryTerm[]): string {
  const earliest = (pick: (t: QueryTerm) => RegExp | null) =>
    terms.map((t) => firstIndex(text, pick(t))).filter((i) => i >= 0).reduce((a, b) => Math.min(a, b), Infinity);
  let at = earliest((t) => t.own);
  if (at === Infinity) at = earliest((t) => t.syn);
  if (at === Infinity) return text.length > SNIPPET_LENGTH ? `${text.slice(0, SNIPPET_LENGTH)}…` : text;
  let start = Math.max(0, at - SNIPPET_LEAD);
  if (start > 0) {
    const space = text.lastIndexOf(' ', start);
    if (space > 0) start = space + 1;
  }
  const end = Math.min(text.length, start + SNIPPET_LENGTH);
  return `${start > 0 ? '…' : ''}${text.slice(start, end)}${end < text.length ? '…' : ''}`;
}

export function rankGuide(question: string, limit = 30, index: GuideIndex = guideIndex()): SearchHit[] {
  const terms = queryTerms(question, index);
  if (!terms.length) return [];
  const plain = terms.filter((t) => !t.bonus);
  const bonus = terms.filter((t) => t.bonus);
  const total = plain.reduce((s, t) => s + t.weight, 0) || 1;
  const whole = question.trim().toLowerCase().replace(/[?!.\s]+$/, '');
  const problem = PROBLEM.test(normalizeText(question));
  const sat = (tf: number, length: number) => saturated(tf, length, index.meanLength);
  const hits: SearchHit[] = [];
  for (const topic of index.topics) {
    const title = topic.title.toLowerCase();
    const keywords = topic.keywords.join(' , ');
    let titleScore = 0;
    for (const t of terms) {
      if (matches(title, t.own)) titleScore += 3 * t.weight;
      else if (matches(title, t.syn)) titleScore += 3 * SYNONYM_FACTOR * t.weight;
      if (matches(keywords, t.own)) titleScore += 2 * t.weight;
      else if (matches(keywords, t.syn)) titleScore += 2 * SYNONYM_FACTOR * t.weight;
    }

    let score = titleScore;
    let headingWeight = 0;
    let matched = 0;
    let matchedWeight = 0;
    for (const t of plain) {
      const tf = termFrequency(topic.introText, t);
      const inTitle = matches(title, t.own) || matches(title, t.syn);
      if (inTitle) headingWeight += t.weight;
      if (tf > 0 || inTitle) {
        matched++;
        matchedWeight += t.weight;
        score += Math.min(tf, 3) * t.weight;
      }
    }
    if (whole.length >= 3 && title.includes(whole)) score += 10;
    if (plain.length >= 2 && matched === plain.length) score += 4;
    if (score > 0 && (matched > 0 || titleScore > 0)) {
      hits.push({
        topic, section: null, score, snippet: snippetOf(topic.introText, terms),
        coverage: matchedWeight / total, headingCoverage: headingWeight / total,
      });
    }

    for (const section of topic.sections) {
      const heading = section.heading.toLowerCase();
      const length = section.text.length;
      let s = 0.5 * titleScore;
      if (whole.length >= 3 && heading.includes(whole)) s += 12;
      let inHeading = 0;
      let inHeadingWeight = 0;
      let inText = 0;
      let inTextWeight = 0;
      for (const t of plain) {
        const own = matches(heading, t.own);
        if (own || matches(heading, t.syn)) {
          s += (own ? 5 : 5 * SYNONYM_FACTOR) * t.weight;
          inHeading++;
          inHeadingWeight += t.weight;
        }
        const tf = termFrequency(section.text, t);
        if (tf > 0) {
          inText++;
          inTextWeight += t.weight;
          s += sat(tf, length) * t.weight;
        }
      }
      if (inText === 0) continue;
      for (const t of bonus) {
        if (matches(heading, t.own) || matches(heading, t.syn)) s += 4 * t.weight;
        s += 0.6 * sat(termFrequency(section.text, t), length) * t.weight;
      }
      if (plain.length >= 2) {
        if (inText === plain.length) s += 6;
        if (inHeading === plain.length) s += 4;
      }
      if (topic.id === 'troubleshooting' || heading.startsWith('troubleshooting')) s *= problem ? 1.2 : 0.9;
      hits.push({
        topic, section, score: s, snippet: snippetOf(section.text, terms),
        coverage: inTextWeight / total, headingCoverage: inHeadingWeight / total,
      });
    }
  }
  return hits.sort((a, b) => b.score - a.score).slice(0, limit);
}

export function highlightPattern(question: string, index: GuideIndex = guideIndex()): RegExp | null {
  const terms = queryTerms(question, index);
  if (!terms.length) return null;
  const parts = terms.flatMap((t) => (t.syn ? [t.own.source, t.syn.source] : [t.own.source]));
  return new RegExp(`(${parts.join('|')})`, 'gi');
}

export function isGoodAnswer(hit: SearchHit | null | undefined): boolean {
  return !!hit && (hit.coverage >= 0.5 || hit.headingCoverage >= 0.34);
}

export function isConfident(hits: readonly SearchHit[]): boolean {
  const [first, second] = hits;
  if (!first || first.coverage < 0.75) return false;
  return first.headingCoverage >= 0.5 || !second || first.score >= 1.3 * second.score;
}

interface ErrorRow {
  /** Null matches any sentence with text in it. */
  test: RegExp | null;
  area?: ErrorArea;
  target: string;
}

// Dialogs write apostrophes straight or curly; both read the same here.
const sentencePattern = (alternatives: string) => new RegExp(alternatives.replace(/'/g, "['\u2019]"), 'i');

const ERROR_ROWS: readonly ErrorRow[] = [
  { test: sentencePattern("wi-?fi|ip address|couldn't connect to|did not resolve|not an address|serial|com\\d|timed out waiting|controller|baud"),
    target: 'sending-over-wi-fi-or-a-serial-port-fails' },
  { test: sentencePattern("windows won't let|libusb|another program|usb address|permission denied|out endpoint|can't claim|couldn't claim|couldn't open the cutter|usb printer|usb error|usb configuration"),
    target: 'usb-cutter-not-found-on-windows' },
  { test: sentencePattern('cutter not found|no cutter detected|no cutter selected|not listed'), target: 'my-cutter-is-not-listed' },
  { test: sentencePattern("print queue|spooler|couldn't open printer"), area: 'plot', target: 'sending-to-a-printer-or-driver-queue' },
  { test: sentencePattern('did not move|ignored it|machine did nothing'), target: 'the-job-was-sent-but-the-machine-did-nothing' },
  { test: sentencePattern('registration marks?'), target: 'registration-marks-are-not-detected' },
  { test: sentencePattern('font'), target: 'fonts-are-missing' },
  { test: null, area: 'fonts', target: 'fonts-are-missing' },
  { test: null, area: 'image', target: 'an-image-will-not-import' },
  { test: null, area: 'file', target: 'the-app-says-it-could-not-read-a-file' },
  { test: sentencePattern('actual size|scale|1:1'), area: 'print', target: 'print-is-not-at-1-1-scale' },
  { test: null, area: 'print', target: 'troubleshooting-prints' },
  { test: null, area: 'update', target: 'the-update-check-fails' },
];

/** The troubleshooting section written for a dialog's error sentence, if there is one. */
export function findErrorSection(sentence: string, area: string): { target: string; heading: string } | null {
  if (!sentence.trim()) return null;
  for (const row of ERROR_ROWS) {
    if (row.area && row.area !== area) continue;
    if (row.test && !row.test.test(sentence)) continue;
    const place = findPlace(row.target);
    if (place?.section) return { target: row.target, heading: place.section.heading };
  }
  return null;
}
