import { renderToStaticMarkup } from 'react-dom/server';
import { createElement, isValidElement, type ReactElement, type ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';

const opened: string[] = [];
vi.mock('../bridge/plugins', async (original) => ({
  ...(await original<typeof import('../bridge/plugins')>()),
  openOutside: (url: string) => { opened.push(url); return Promise.resolve(); },
}));

const { Markdown, parseBlocks, parseInline } = await import('./markdown');

const html = (text: string, options = {}) => renderToStaticMarkup(createElement(Markdown, { text, options }));

describe('blocks', () => {
  it.each([
    ['## inside a fence stays code', '```\n## not heading\n```', [{ kind: 'pre', text: '## not heading' }]],
    ['an unclosed fence runs to the end', 'a\n```\nx\n\ny', [{ kind: 'paragraph', text: 'a' }, { kind: 'pre', text: 'x\n\ny' }]],
    ['a numbered list then a bullet gives two lists', '1. one\n2. two\n- three', [
      { kind: 'list', ordered: true, items: ['one', 'two'] }, { kind: 'list', ordered: false, items: ['three'] }]],
    ['a line without a marker ends a list', '- a\nb', [{ kind: 'list', ordered: false, items: ['a'] }, { kind: 'paragraph', text: 'b' }]],
    ['quotes join with spaces', '> one\n  >two', [{ kind: 'quote', text: 'one two' }]],
    ['deep headings keep their level', '###### six', [{ kind: 'heading', level: 6, text: 'six' }]],
    ['a lone image is a figure', '![Alt](images/x.webp)', [{ kind: 'figure', alt: 'Alt', src: 'images/x.webp' }]],
    ['an image in a two-line paragraph is no figure', '![Alt](images/x.webp)\ncaption', [
      { kind: 'paragraph', text: '![Alt](images/x.webp) caption' }]],
    ['paragraph lines are trimmed and joined', '  a  \n b\n\nc\n# h', [
      { kind: 'paragraph', text: 'a b' }, { kind: 'paragraph', text: 'c' }, { kind: 'heading', level: 1, text: 'h' }]],
  ])('%s', (_name, text, blocks) => expect(parseBlocks(text)).toEqual(blocks));
});

describe('inline forms', () => {
  it.each([
    ['a lone ** stays text', 'a ** b', [{ kind: 'text', text: 'a ** b' }]],
    ['a lone backtick stays text', 'a ` b', [{ kind: 'text', text: 'a ` b' }]],
    ['strong wins over code at one place', '**x** `y`', [
      { kind: 'strong', text: 'x' }, { kind: 'text', text: ' ' }, { kind: 'code', text: 'y' }]],
    ['the earliest form wins', '`a **b**` c', [{ kind: 'code', text: 'a **b**' }, { kind: 'text', text: ' c' }]],
    ['an image is not taken for a link', '![i](s.png)', [{ kind: 'image', alt: 'i', src: 's.png' }]],
    ['links keep their target', 'go [there](#x)!', [
      { kind: 'text', text: 'go ' }, { kind: 'link', text: 'there', target: '#x' }, { kind: 'text', text: '!' }]],
  ])('%s', (_name, text, nodes) => expect(parseInline(text)).toEqual(nodes));
});

describe('rendering', () => {
  it('gives headings, code, quotes and lists their classes', () => {
    const out = html('#### four\n\n> q\n\n- a\n\n```\n<b>\n```\n\n`c`');
    expect(out).toContain('<h4 class="pm-legal-h pm-legal-h4">four</h4>');
    expect(out).toContain('<blockquote class="pm-legal-quote">q</blockquote>');
    expect(out).toContain('<ul class="pm-legal-list"><li>a</li></ul>');
    expect(out).toContain('<pre class="pm-legal-pre">&lt;b&gt;</pre>');
    expect(out).toContain('<code class="pm-legal-code">c</code>');
    expect(out.startsWith('<div class="pm-legal-doc">')).toBe(true);
  });

  it.each([
    ['images/01-start-screen@2x.webp', true],
    ['images/01-interface-tour.webp', false],
  ])('%s declares double density: %s', (src, double) => {
    const out = html(`![Shot](${src})`, { resolveImage: (s: string) => `/assets/${s.split('/')[1]}` });
    expect(out).toContain('class="pm-legal-figure"');
    expect(out.includes('srcSet') || out.includes('srcset')).toBe(double);
    expect(out).toContain('draggable="false"');
  });

  it('shows the dashed placeholder with the alt text, or the source without one', () => {
    expect(html('![The Start screen](images/nope.webp)', { resolveImage: () => null }))
      .toContain('<span class="pm-legal-img-missing">The Start screen</span>');
    expect(html('![](images/nope.webp)', { resolveImage: () => null }))
      .toContain('<span class="pm-legal-img-missing">images/nope.webp</span>');
  });

  it('shows no outside picture without a resolver: release notes are remote text', () => {
    const out = html('Look: ![Tracker](https://example.org/pixel.png) ![](//example.org/p.png)');
    expect(out).not.toContain('<img');
    expect(out).toContain('<span class="pm-legal-img-missing">Tracker</span>');
    expect(out).toContain('<span class="pm-legal-img-missing">//example.org/p.png</span>');
  });

  // 80 KB of "[" in release notes froze the page for seconds; four times that
  // would run for minutes on the old reader.
  it('renders 320 KB of unclosed brackets as one paragraph', () => {
    const out = html('['.repeat(320_000));
    expect(out).toBe(`<div class="pm-legal-doc"><p class="pm-legal-p">${'['.repeat(320_000)}</p></div>`);
  });

  it('drops a card\'s leading second-level heading only when asked', () => {
    expect(html('## Head\ntext', { hideLeadingHeading: true })).not.toContain('Head');
    expect(html('### Head\ntext', { hideLeadingHeading: true })).toContain('Head');
  });
});

/** The rendered element tree's links, for pressing them without a browser. */
function links(node: ReactNode): ReactElement<{ onClick: (e: { preventDefault(): void }) => void; href?: string }>[] {
  if (!isValidElement(node)) return Array.isArray(node) ? node.flatMap(links) : [];
  const el = node as ReactElement<{ children?: ReactNode; className?: string; text?: string; options?: object }>;
  if (typeof el.type === 'function') return links((el.type as (p: object) => ReactNode)(el.props));
  const own = el.props.className === 'pm-legal-link' ? [el as never] : [];
  return [...own, ...links(el.props.children)];
}

describe('links', () => {
  it('never carry an address: internal ones call the handler, others go to the opener', () => {
    const internal: string[] = [];
    opened.length = 0;
    const tree = createElement(Markdown, {
      text: '[in](#the-kv-project-format) [web](https://example.org) [bad](javascript:alert(1))',
      options: { onLink: (t: string) => internal.push(t) },
    });
    const found = links(tree);
    expect(found).toHaveLength(3);
    for (const link of found) {
      expect(link.props.href).toBeUndefined();
      link.props.onClick({ preventDefault() {} });
    }
    expect(internal).toEqual(['the-kv-project-format']);
    expect(opened).toEqual(['https://example.org', 'javascript:alert(1']);
    expect(renderToStaticMarkup(tree)).not.toContain('href');
  });
});
