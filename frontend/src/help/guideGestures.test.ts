// The guide promises only the gestures, menu entries and file kinds the
// window has: read against the canvas's own tables and the menus' entries.
import { describe, expect, it } from 'vitest';
import { buildCommands, type CommandEntry } from '../canvas/tools/commandList';
import { TOOLS } from '../canvas/tools';
import { FILTERS } from '../bridge/dialogFilters';
import { fileMenuEntries } from '../shell/fileMenu';
import type { MenuEntry } from '../shell/menu/entries';
import { guideTopics } from './guide';
import { helpMenuEntries } from './HelpMenu';

/** Every section (and introduction) of the guide as plain text, with where it is. */
const passages = guideTopics.flatMap((t) => [
  { where: t.id, text: t.introText, markdown: t.intro },
  ...t.sections.map((s) => ({ where: `${t.id}#${s.id}`, text: s.text, markdown: s.markdown })),
]);
const sentences = passages.flatMap((p) => p.text.split(/(?<=[.!?])\s+/).map((s) => ({ where: p.where, s })));
const where = (re: RegExp) => sentences.filter(({ s }) => re.test(s)).map(({ where: w, s }) => `${w}: ${s}`);

describe('the gestures the guide describes', () => {
  // What the canvas does not do, each with what it does instead.
  it.each([
    ['Shift does not make a rectangle or ellipse even (Square and Circle do)',
      /\bShift\b[^.]*\b(even|squares?|circles?|proportion(al|s)? shapes?)\b/i],
    ['Shift does not hold a line at 45° (the knife is the one held at 45°)', /\bShift\b[^.]*\blines?\b[^.]*45/i],
    ['a double-click does not switch smooth and corner (Alt-click does)', /double-click[^.]*\b(smooth|corner)/i],
    ['the wheel does not scroll the view (it zooms)', /\bwheel\b[^.]*\b(scroll|sideways|up and down)/i],
    ['Ctrl is not needed to zoom with the wheel', /\bCtrl\b[^.]*\bwheel\b[^.]*\bzoom/i],
    ['Escape does not switch tools (Enter goes back to the previous one)', /\bEscape\b[^.]*\b(returns?|switch(es)?|goes)\b[^.]*\btool\b/i],
  ])('%s', (_what, claim) => {
    expect(where(claim)).toEqual([]);
  });

  it.each([
    ['Alt-click switches a node between smooth and corner', /Alt-click[^.]*smooth/i],
    ['a double-click on a segment adds a node', /double-click[^.]*segment[^.]*\badds?\b/i],
    ['the wheel zooms', /\bwheel\b[^.]*\bzooms?\b/i],
    ['Square and Circle draw even shapes', /Square and Circle draw even shapes/],
  ])('names what the window does: %s', (_what, gesture) => {
    expect(where(gesture).length).toBeGreaterThan(0);
  });

  it('names Orbit (V) only beside the 3D switch it needs', () => {
    const bare = sentences.filter(({ s }) => /\bOrbit\s*\(?V\b/.test(s) && !/\b3-?D\b/i.test(s));
    expect(bare.map(({ where: w, s }) => `${w}: ${s}`)).toEqual([]);
    expect(TOOLS.find((t) => t.tool === 'orbit')?.only3d).toBe(true);
  });
});

describe('the menu paths the guide names', () => {
  type Tree = Map<string, Tree>;
  const fromMenu = (entries: readonly MenuEntry[]): Tree => new Map(entries.flatMap((e): [string, Tree][] =>
    e.type === 'action' ? [[e.label, new Map()]] : e.type === 'submenu' ? [[e.label, fromMenu(e.entries)]] : []));
  const fromCommands = (entries: readonly CommandEntry[]): Tree => new Map(entries.map((e): [string, Tree] =>
    [e.label, 'entries' in e ? fromCommands(e.entries) : new Map()]));
  // One export preset, so that Export for is in the File menu.
  const ctx = { store: { getState: () => ({ selectedIds: [] }), exportPresets: () => [{ label: 'Cutting program' }] } };
  const commands = { editor: {}, getState: () => ({ selectedIds: [] }), guides: [] };
  const menus: Tree = new Map([
    ['File', fromMenu(fileMenuEntries(ctx as never, { presetExported: () => {} }))],
    ['Edit', fromCommands(buildCommands(commands as never, null, []))],
    ['Help', fromMenu(helpMenuEntries())],
  ]);

  /** Follows "Menu → entry → entry" through the menus from the start of `text`; the path it found, or null. */
  const follow = (text: string): string | null => {
    let at: Tree = menus;
    let rest = text;
    const path: string[] = [];
    for (;;) {
      // The longest label of this level that the text goes on with.
      const label = [...at.keys()].filter((l) => rest.startsWith(l)).sort((a, b) => b.length - a.length)[0];
      if (label === undefined) return null;
      path.push(label);
      at = at.get(label)!;
      rest = rest.slice(label.length);
      if (!rest.startsWith(' → ')) return path.join(' → ');
      rest = rest.slice(3);
    }
  };

  it('each lead to an entry of the window\'s menus', () => {
    const found = new Set<string>();
    const missing: string[] = [];
    for (const p of passages) {
      for (const m of p.text.matchAll(/\b(?:File|Edit|Help) → /g)) {
        const path = follow(p.text.slice(m.index));
        if (path) found.add(path);
        else missing.push(`${p.where}: ${p.text.slice(m.index, m.index + 60)}`);
      }
    }
    expect(missing).toEqual([]);
    // The paths are there to check: a guide without them would pass the check above.
    expect(found).toContain('File → Import → Image…');
    expect(found).toContain('Help → Guided tour…');
  });
});

describe('the file kinds the guide names', () => {
  it('lists every image kind Import → Image… offers where it says how to place an image', () => {
    const placing = passages.find((p) => p.where === 'images-vectorize-and-image-path#placing-an-image')!;
    const named = FILTERS.images.extensions.filter((ext) => ext !== 'jpeg')
      .map((ext) => (ext === 'jpg' ? 'JPEG' : ext === 'webp' ? 'WebP' : ext.toUpperCase()));
    expect(named.filter((kind) => !placing.text.includes(kind))).toEqual([]);
  });
});

describe('the troubleshooting of a USB cutter that is not found', () => {
  it('names the udev rule and the groups that give access to the cutter', () => {
    const section = passages.find((p) => p.where === 'troubleshooting#usb-cutter-not-found-on-windows')!;
    for (const needed of ['udev', 'rules.d', '`lp`', '`dialout`', 'adduser']) expect(section.markdown).toContain(needed);
  });
});
