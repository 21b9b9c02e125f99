// The small Markdown renderer of the guide, the assistant's answers, the About
// box's documents and release notes. It builds React elements only, no link
// it draws carries an address the webview could follow, and no picture it
// shows comes from an outside address unless a resolver gives it.
import { Fragment, type ReactNode } from 'react';
import { openOutside } from '../bridge/plugins';
import { imageAddress, parseInline } from './markdownInline';

export interface RenderOptions {
  /** The served address of an image source, or null when the page has none. */
  resolveImage?: (src: string) => string | null | undefined;
  /** Called with an internal target ("#" removed). */
  onLink?: (target: string) => void;
  /** Leave out a second-level heading that opens the text (a card already shows it). */
  hideLeadingHeading?: boolean;
}

export type Block =
  | { kind: 'pre'; text: string }
  | { kind: 'heading'; level: number; text: string }
  | { kind: 'quote'; text: string }
  | { kind: 'list'; ordered: boolean; items: string[] }
  | { kind: 'figure'; alt: string; src: string }
  | { kind: 'paragraph'; text: string };

const FENCE = /^\s*```/;
const HEADING = /^(#{1,6})\s+(.*)$/;
const QUOTE = /^\s*>/;
const BULLET = /^\s*[-*]\s+/;
const NUMBERED = /^\s*\d+\.\s+/;
const LONE_IMAGE = /^!\[([^\]]*)\]\(([^)]*)\)$/;

export function parseBlocks(text: string): Block[] {
  const lines = text.replace(/\r\n?/g, '\n').split('\n');
  const blocks: Block[] = [];
  let i = 0;
  const startsBlock = (line: string) =>
    !line.trim() || FENCE.test(line) || HEADING.test(line) || QUOTE.test(line) || BULLET.test(line) || NUMBERED.test(line);
  while (i < lines.length) {
    const line = lines[i];
    if (!line.trim()) {
      i++;
    } else if (FENCE.test(line)) {
      const body: string[] = [];
      for (i++; i < lines.length && !FENCE.test(lines[i]); i++) body.push(lines[i]);
      i++;
      blocks.push({ kind: 'pre', text: body.join('\n') });
    } else if (HEADING.test(line)) {
      const [, marks, rest] = HEADING.exec(line)!;
      blocks.push({ kind: 'heading', level: marks.length, text: rest.trim() });
      i++;
    } else if (QUOTE.test(line)) {
      const parts: string[] = [];
      for (; i < lines.length && QUOTE.test(lines[i]); i++) parts.push(lines[i].replace(/^\s*> ?/, ''));
      blocks.push({ kind: 'quote', text: parts.join(' ') });
    } else if (BULLET.test(line) || NUMBERED.test(line)) {
      const marker = BULLET.test(line) ? BULLET : NUMBERED;
      const items: string[] = [];
      for (; i < lines.length && marker.test(lines[i]); i++) items.push(lines[i].replace(marker, ''));
      blocks.push({ kind: 'list', ordered: marker === NUMBERED, items });
    } else {
      const parts: string[] = [];
      for (; i < lines.length && (parts.length === 0 || !startsBlock(lines[i])); i++) parts.push(lines[i].trim());
      const image = parts.length === 1 ? LONE_IMAGE.exec(parts[0]) : null;
      blocks.push(image ? { kind: 'figure', alt: image[1], src: image[2] } : { kind: 'paragraph', text: parts.join(' ') });
    }
  }
  return blocks;
}

export { type Inline, parseInline } from './markdownInline';

function follow(target: string, options: RenderOptions): void {
  if (target.startsWith('#')) options.onLink?.(target.slice(1));
  else void openOutside(target);
}

function Image({ alt, src, options }: { alt: string; src: string; options: RenderOptions }) {
  const url = imageAddress(src, options.resolveImage);
  if (!url) return <span className="pm-legal-img-missing">{alt || src}</span>;
  const double = /@2x\.[a-z0-9]+$/i.test(src);
  // A lone 2x candidate, so the browser shows the picture at half its pixel size on every screen.
  return double
    ? <img className="pm-legal-img" srcSet={`${url} 2x`} alt={alt} draggable={false} data-density="2x" />
    : <img className="pm-legal-img" src={url} alt={alt} draggable={false} />;
}

function renderInline(text: string, options: RenderOptions): ReactNode[] {
  return parseInline(text).map((node, k) => {
    switch (node.kind) {
      case 'text': return <Fragment key={k}>{node.text}</Fragment>;
      case 'strong': return <strong key={k}>{node.text}</strong>;
      case 'code': return <code key={k} className="pm-legal-code">{node.text}</code>;
      case 'image': return <Image key={k} alt={node.alt} src={node.src} options={options} />;
      case 'link':
        return (
          <a key={k} className="pm-legal-link" role="link" tabIndex={0}
            onClick={(e) => {
              e.preventDefault();
              follow(node.target, options);
            }}
            onKeyDown={(e) => {
              if (e.key !== 'Enter') return;
              e.preventDefault();
              follow(node.target, options);
            }}>
            {node.text}
          </a>
        );
    }
  });
}

function renderBlock(block: Block, key: number, options: RenderOptions): ReactNode {
  switch (block.kind) {
    case 'pre': return <pre key={key} className="pm-legal-pre">{block.text}</pre>;
    case 'quote': return <blockquote key={key} className="pm-legal-quote">{renderInline(block.text, options)}</blockquote>;
    case 'paragraph': return <p key={key} className="pm-legal-p">{renderInline(block.text, options)}</p>;
    case 'figure':
      return <figure key={key} className="pm-legal-figure"><Image alt={block.alt} src={block.src} options={options} /></figure>;
    case 'list': {
      const items = block.items.map((item, k) => <li key={k}>{renderInline(item, options)}</li>);
      return block.ordered
        ? <ol key={key} className="pm-legal-list">{items}</ol>
        : <ul key={key} className="pm-legal-list">{items}</ul>;
    }
    case 'heading': {
      const Tag = (['h1', 'h2', 'h3', 'h4', 'h4', 'h4'] as const)[block.level - 1];
      return <Tag key={key} className={`pm-legal-h pm-legal-h${block.level}`}>{renderInline(block.text, options)}</Tag>;
    }
  }
}

export function Markdown({ text, options = {} }: { text: string; options?: RenderOptions }) {
  let blocks = parseBlocks(text);
  if (options.hideLeadingHeading && blocks[0]?.kind === 'heading' && blocks[0].level === 2) blocks = blocks.slice(1);
  return <div className="pm-legal-doc">{blocks.map((b, k) => renderBlock(b, k, options))}</div>;
}
