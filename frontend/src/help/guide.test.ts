import { describe, expect, it } from 'vitest';
import { anchorOf, chapterFiles, findPlace, guideTopics, isScreenshotPath, parseChapter, plainText, screenshotUrl, SCREENSHOTS } from './guide';
import { EXPECTED_CHAPTERS } from './guideOutline.fixture';

const allMarkdown = () => guideTopics.flatMap((t) => [t.intro, ...t.sections.map((s) => s.markdown)]);

describe('the shipped guide', () => {
  it('has the twelve chapters in order with their ids, titles and headings', () => {
    expect(guideTopics.map((t) => ({ id: t.id, title: t.title, headings: t.sections.map((s) => s.heading) })))
      .toEqual(EXPECTED_CHAPTERS);
    expect(guideTopics.flatMap((t) => t.sections)).toHaveLength(215);
  });

  it('gives every chapter a keyword line and an introduction', () => {
    for (const t of guideTopics) {
      expect(t.keywords.length, t.id).toBeGreaterThan(3);
      expect(t.introText.length, t.id).toBeGreaterThan(20);
      expect(t.intro.toLowerCase()).not.toContain('keywords:');
    }
  });

  it('resolves every internal link and knows every image it shows', () => {
    for (const md of allMarkdown()) {
      for (const [, target] of md.matchAll(/(?<!!)\[[^\]]*\]\((#[^)]*)\)/g)) expect(findPlace(target), target).not.toBeNull();
      for (const [, src] of md.matchAll(/!\[[^\]]*\]\(([^)]*)\)/g)) expect(isScreenshotPath(src), src).toBe(true);
    }
  });

  it('shows each screenshot alone in its paragraph in the section it illustrates', () => {
    for (const { file, heading } of SCREENSHOTS) {
      const section = guideTopics.flatMap((t) => t.sections).find((s) => s.heading === heading)!;
      expect(section.markdown.split(/\n\s*\n/).some((p) => new RegExp(`^!\\[[^\\]]*\\]\\(images/${file.replace(/[.@]/g, '\\$&')}\\)$`).test(p.trim())), file)
        .toBe(true);
    }
  });
});

describe('anchors', () => {
  it.each([
    ['Print is not at 1:1 scale', 'print-is-not-at-1-1-scale'],
    ['Help → Ask Quibbo…', 'help-ask-quibbo'],
    ['The .kv project format', 'the-kv-project-format'],
    ['`snake_case` **bold**', 'snakecase-bold'],
    ['→ …', 'section'],
    ['  --Edge--  ', 'edge'],
  ])('%s -> %s', (heading, anchor) => expect(anchorOf(heading)).toBe(anchor));

  it('numbers repeated headings within a chapter', () => {
    const t = parseChapter('03-x.md', '# X\n## Same\na\n## Same\nb\n## Same\nc');
    expect(t.sections.map((s) => s.id)).toEqual(['same', 'same-2', 'same-3']);
  });
});

describe('chapter parsing', () => {
  const source = [
    '# Title here', 'Keywords: Alpha,  Beta Gamma ,,', 'Intro **bold** [a link](#x).', '',
    '## One', 'text', '```', '## not a section', '```', '### Deeper', 'more', '## Two', 'last',
  ].join('\r\n');
  const topic = parseChapter('src/help/guide/07-some-topic.md', source);

  it('reads id, title, keywords and introduction', () => {
    expect(topic).toMatchObject({
      id: 'some-topic', title: 'Title here', keywords: ['alpha', 'beta gamma'],
      intro: 'Intro **bold** [a link](#x).', introText: 'Intro bold a link.',
    });
  });

  it('keeps fenced "##" lines and deeper headings inside their section', () => {
    expect(topic.sections.map((s) => s.heading)).toEqual(['One', 'Two']);
    expect(topic.sections[0].markdown).toContain('## not a section');
    expect(topic.sections[0].text).toBe('One text Deeper more');
  });

  it('takes the topic id as title when there is none', () => {
    expect(parseChapter('02-plain.md', 'just text').title).toBe('plain');
  });
});

describe('plain text', () => {
  it.each([
    ['> quoted\n- item\n3. third', 'quoted item third'],
    ['see ![pic](images/a.webp) and [the link](#here)', 'see and the link'],
    ['a\n```\ncode\n```\nb', 'a b'],
    ['`code` and __under__', 'code and under'],
  ])('%j', (md, text) => expect(plainText(md)).toBe(text));
});

describe('section lookup', () => {
  const textAndFonts = guideTopics.find((t) => t.id === 'text-and-fonts')!;
  it.each([
    ['troubleshooting', null, 'troubleshooting', null],
    ['#Print-Is-Not-At-1-1-Scale ', null, 'troubleshooting', 'print-is-not-at-1-1-scale'],
    ['troubleshooting', textAndFonts, 'troubleshooting', null],
    ['align', null, 'selecting-and-editing', 'align'],
    ['objects-color-and-layers', null, 'objects-color-and-layers', null],
  ] as const)('%s', (id, preferred, topic, section) => {
    const place = findPlace(id, preferred);
    expect(place?.topic.id).toBe(topic);
    expect(place?.section?.id ?? null).toBe(section);
  });

  it('prefers the named chapter for an anchor two chapters share', () => {
    const topics = [parseChapter('01-a.md', '# A\n## Tips\nx'), parseChapter('02-b.md', '# B\n## Tips\ny')];
    expect(findPlace('tips', null, topics)?.topic.id).toBe('a');
    expect(findPlace('tips', topics[1], topics)?.topic.id).toBe('b');
  });

  it('finds a chapter by the anchor of its title', () => {
    const topics = [parseChapter('01-short.md', '# Long Chapter Title\n## S\nx')];
    expect(findPlace('long-chapter-title', null, topics)?.topic.id).toBe('short');
  });

  it.each(['', '#', '   ', 'no-such-place'])('%j finds nothing', (id) => expect(findPlace(id)).toBeNull());
});

describe('screenshot lookup', () => {
  it('carries every picture the guide names, and no other', () => {
    expect(SCREENSHOTS).toHaveLength(29);
    const missing = SCREENSHOTS.filter((s) => screenshotUrl(`./images/${s.file}`) === null).map((s) => s.file);
    expect(missing).toEqual([]);
    expect(Object.keys(chapterFiles.images).sort()).toEqual(SCREENSHOTS.map((s) => `images/${s.file}`).sort());
    expect(screenshotUrl('images/00-unknown.webp')).toBeNull();
  });
});
