import { describe, expect, it } from 'vitest';
import { parseChapter } from './guide';
import {
  buildIndex, findErrorSection, highlightPattern, isConfident, isGoodAnswer, normalizeText, queryTerms, rankGuide,
  type SearchHit, snippetOf, stemPattern, synonymsOf,
} from './search';

const termTexts = (q: string) => queryTerms(q).map((t) => t.text);
const whole = (pattern: RegExp | null, text: string) => {
  if (!pattern) return false;
  pattern.lastIndex = 0;
  return pattern.test(text);
};

describe('normalising', () => {
  it.each([
    ['Colour, COLOURS and favourite behaviour', 'color colors and favorite behavior'],
    ['the centre of centres; millimetre, millimetres; centred', 'the center of centers millimeter millimeters centred'],
    ['vectorise optimising organisation customised recognises minimise maximisation', 'vectorize optimizing organization customized recognizes minimize maximization'],
    ['vectorisers poise', 'vectorisers poise'],
    ['Grey greyish ungrey licence', 'gray grayish ungrey license'],
    ["Don't can\u2019t `x`", 'dont cant x'],
    ['C++ and C# — ok?!', 'c++ and c# ok'],
    ['  ...  ', ''],
  ])('%j', (text, normal) => expect(normalizeText(text)).toBe(normal));
});

describe('stemming', () => {
  const forms = (word: string, text: string) => new RegExp(`(?<![a-z0-9])(?:${stemPattern(word)})`, 'i').test(text);
  it.each([
    ['shapes', ['shape', 'shaped', 'shaping', 'shapes'], ['shapely']],
    ['copies', ['copy', 'copied', 'copying'], ['copyright']],
    ['stopped', ['stop', 'stops', 'stopping', 'stopped'], ['stoppage']],
    ['rolled', ['roll', 'rolls'], ['rol']],
  ])('%s', (word, yes, no) => {
    for (const t of yes) expect(forms(word, t), t).toBe(true);
    for (const t of no) expect(forms(word, t), t).toBe(false);
  });
  it.each(['cuts', 'glass', 'status', 'basis', 'Shapes', 'c++ed', 'weld', 'doing'])('%s has no stem', (w) =>
    expect(stemPattern(w)).toBeNull());
});

describe('query terms', () => {
  it('reads "How do I merge two shapes?" as merge and shapes', () => {
    const [merge, shapes, ...rest] = queryTerms('How do I merge two shapes?');
    expect(rest).toEqual([]);
    expect(merge.text).toBe('merge');
    expect(synonymsOf('merge')).toEqual(['weld', 'union', 'boolean', 'join']);
    for (const w of ['weld', 'welding', 'union', 'Boolean', 'join']) expect(whole(merge.syn, w), w).toBe(true);
    expect(shapes.text).toBe('shapes');
    for (const w of ['shape', 'shaped', 'shaping']) expect(whole(shapes.own, w), w).toBe(true);
    expect(shapes.syn).toBeNull();
  });

  it.each([
    ['how do I', ['how', 'do']],
    ['Can you stick together these?', ['stick together']],
    ['stick it together', ['stick']],
    ['1200 dpi in 2 way', ['dpi']],
    ['remove the background from a photo', ['remove the background', 'photo']],
    ['', []],
    ['?!', []],
  ])('%j', (q, texts) => expect(termTexts(q)).toEqual(texts));

  it('takes bonus phrases that are no say-phrases, and keeps them bonus beside plain words', () => {
    const terms = queryTerms('registration marks on my sticker');
    expect(terms.map((t) => [t.text, t.bonus])).toEqual([
      ['registration marks', true], ['registration', false], ['marks', false], ['sticker', false]]);
    expect(queryTerms('registration marks').every((t) => !t.bonus)).toBe(false);
    expect(queryTerms('print and cut').map((t) => [t.text, t.bonus])).toEqual([['print and cut', true], ['print', false], ['cut', false]]);
  });

  it('collects a say phrase\'s meanings from every row it is in', () => {
    expect(synonymsOf('reverse')).toEqual(['invert', 'follow the light areas', 'flip', 'mirror']);
    expect(synonymsOf('welding')).toEqual(['union', 'boolean', 'join']);
    expect(synonymsOf('traced')).toEqual(['vectorize']);
  });

  it.each([
    ['colour', 'color'], ['centre', 'center'], ['vectorise', 'vectorize'], ['grey', 'gray'],
  ])('%s finds guide text that says %s', (asked, written) => {
    const [term] = queryTerms(asked);
    expect(whole(term.own, `the ${written} here`)).toBe(true);
  });

  it('weighs a word no document holds 1, one every document holds 0.6, others between', () => {
    const index = buildIndex([
      parseChapter('01-a.md', '# Alpha\nkeywords: x\nshared words\n## One\nshared rare\n## Two\nshared plain'),
      parseChapter('02-b.md', '# Beta\nkeywords: y\nshared\n## Three\nshared'),
    ], []);
    const weights = Object.fromEntries(queryTerms('shared rare absent', index).map((t) => [t.text, t.weight]));
    expect(weights.absent).toBe(1);
    expect(weights.shared).toBe(0.6);
    expect(weights.rare).toBeCloseTo(0.6 + Math.log(6 / 2) / 3, 10);
  });
});

describe('ranking', () => {
  const index = buildIndex([
    parseChapter('01-pens.md', '# Pens\nkeywords: ink\nAbout pens.\n## Pen pressure\nHow hard the pen presses on the paper.\n## Colours\nRed ink.'),
    parseChapter('02-troubleshooting.md', '# Troubleshooting\nkeywords: problem\nWhen things go wrong.\n## Pen pressure is wrong\nThe pen presses too hard on the paper.'),
  ], []);
  const ids = (hits: SearchHit[]) => hits.map((h) => h.section?.id ?? `${h.topic.id}:intro`);

  it('puts the heading that holds the question first, troubleshooting ahead only for a problem', () => {
    expect(ids(rankGuide('pen pressure', 30, index))[0]).toBe('pen-pressure');
    expect(ids(rankGuide('why is the pen pressure wrong', 30, index))[0]).toBe('pen-pressure-is-wrong');
  });

  it('leaves out sections that hold none of the words and keeps the limit', () => {
    expect(ids(rankGuide('pen', 30, index))).not.toContain('colours');
    expect(rankGuide('pen', 1, index)).toHaveLength(1);
    expect(rankGuide('zebra', 30, index)).toEqual([]);
  });

  it('measures coverage by term weight', () => {
    const [top] = rankGuide('paper colours', 30, index);
    expect(top.coverage).toBeGreaterThan(0);
    expect(top.coverage).toBeLessThanOrEqual(1);
  });

  it.each([
    [{ coverage: 0.5, headingCoverage: 0 }, true], [{ coverage: 0.49, headingCoverage: 0.34 }, true],
    [{ coverage: 0.49, headingCoverage: 0.33 }, false],
  ])('good answer %j: %s', (hit, good) => expect(isGoodAnswer(hit as SearchHit)).toBe(good));

  it.each([
    [[{ coverage: 0.75, headingCoverage: 0.5, score: 10 }, { score: 10 }], true],
    [[{ coverage: 0.75, headingCoverage: 0, score: 10 }], true],
    [[{ coverage: 0.75, headingCoverage: 0, score: 13 }, { score: 10 }], true],
    [[{ coverage: 0.75, headingCoverage: 0, score: 12 }, { score: 10 }], false],
    [[{ coverage: 0.7, headingCoverage: 1, score: 99 }], false],
    [[], false],
  ])('confident %#', (hits, sure) => expect(isConfident(hits as SearchHit[])).toBe(sure));
});

describe('snippets and highlighting', () => {
  const text = `${'lead '.repeat(30)}target word here ${'tail '.repeat(50)}`.trim();
  it.each([
    ['target', '…', '…'],
    ['nowhere', '', '…'],
  ])('%s', (q, before, after) => {
    const s = snippetOf(text, queryTerms(q));
    expect(s.startsWith(before || 'lead')).toBe(true);
    expect(s.endsWith(after)).toBe(true);
    if (q === 'target') {
      expect(s.slice(1).startsWith('lead ')).toBe(true);
      expect(s.length).toBeLessThanOrEqual(172);
    }
  });
  it('starts at the text when the match is near its start, and leaves a short text whole', () => {
    expect(snippetOf('a target b', queryTerms('target'))).toBe('a target b');
    expect(snippetOf(`${'x'.repeat(20)} target ${'y '.repeat(100)}`, queryTerms('target')).startsWith('xxx')).toBe(true);
  });
  it('captures own and synonym matches', () => {
    const re = highlightPattern('merge shapes')!;
    expect('Weld the shaped parts'.split(re).filter((_, i) => i % 2)).toEqual(['Weld', 'shaped']);
    expect(highlightPattern('   ')).toBeNull();
  });
});

describe('error sentences', () => {
  it.each([
    ["The printer couldn't open printer “Cut1”.", 'plot', 'sending-to-a-printer-or-driver-queue'],
    ["The printer couldn't open printer “Cut1”.", 'print', 'troubleshooting-prints'],
    ['No cutter detected on USB.', 'plot', 'my-cutter-is-not-listed'],
    ['Wi-Fi: timed out waiting for the cutter.', 'plot', 'sending-over-wi-fi-or-a-serial-port-fails'],
    ['Opening COM3 failed.', 'plot', 'sending-over-wi-fi-or-a-serial-port-fails'],
    ['Permission denied on the USB device.', 'plot', 'usb-cutter-not-found-on-windows'],
    ['The cutter couldn\u2019t claim the interface.', 'plot', 'usb-cutter-not-found-on-windows'],
    ['The machine did not move', 'plot', 'the-job-was-sent-but-the-machine-did-nothing'],
    ['No registration mark found.', 'plot', 'registration-marks-are-not-detected'],
    ['The font file is damaged.', 'file', 'fonts-are-missing'],
    ['Something odd.', 'fonts', 'fonts-are-missing'],
    ['Too large.', 'image', 'an-image-will-not-import'],
    ['That file could not be read.', 'file', 'the-app-says-it-could-not-read-a-file'],
    ['The page is not at actual size.', 'print', 'print-is-not-at-1-1-scale'],
    ['Paper jam.', 'print', 'troubleshooting-prints'],
    ['The server did not answer.', 'update', 'the-update-check-fails'],
    ["Windows won't let Korvantile use the cutter.", 'plot', 'usb-cutter-not-found-on-windows'],
    ['The cutter ignored it.', 'plot', 'the-job-was-sent-but-the-machine-did-nothing'],
  ])('%s (%s)', (sentence, area, target) => {
    const found = findErrorSection(sentence, area);
    expect(found?.target).toBe(target);
    // The heading asked as a question finds its own section in the shipped guide.
    expect(rankGuide(found!.heading)[0].section?.id).toBe(target);
  });
  it.each([['Paper jam.', 'plot'], ['', 'file'], ['Something.', 'other']])('%j in %s finds nothing', (s, area) =>
    expect(findErrorSection(s, area)).toBeNull());
  it('names the section heading', () =>
    expect(findErrorSection('No cutter detected on USB.', 'plot')?.heading).toBe('My cutter is not listed'));
});
