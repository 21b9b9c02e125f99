import { describe, expect, it } from 'vitest';
import {
  ALL, filterItems, footerText, keptCategory, type LibraryCatalog, type LibraryCategory, type LibraryItem,
  listedCategories, orderCategories, readCatalog, tileTooltip,
} from './catalog';

const cat = (id: string, name: string, sortOrder: number, parentId: string | null = null): LibraryCategory =>
  ({ id, slug: id, name, parentId, sortOrder });
const item = (id: string, title: string, categoryId: string, tags: string[] = []): LibraryItem =>
  ({ id, title, categoryId, tags, url: `https://x/${id}.svg`, width: 10, height: 10, bytes: 100, updatedAt: '' });

// Stored out of order: a child before its parent, equal sort orders decided by name, an orphan and a grandchild.
const categories = [
  cat('leaf', 'Leaves', 2, 'nature'), cat('shapes', 'Shapes', 1), cat('nature', 'Nature', 1),
  cat('flow', 'flowers', 1, 'nature'), cat('orphan', 'Orphan', 0, 'gone'), cat('ivy', 'Ivy', 0, 'leaf'),
  cat('empty', 'Empty', 0), cat('Ärger', 'ärger', 1),
];
const catalog: LibraryCatalog = {
  updatedAt: '2026-12-01', source: 'live', error: null, categories,
  items: [
    item('1', 'Oak leaf', 'leaf', ['Tree', 'autumn']), item('2', 'Rose', 'flow', ['garden']),
    item('3', 'Circle', 'shapes'), item('4', 'Ivy sprig', 'ivy'), item('5', 'Lost', 'orphan'),
    item('6', 'Star', 'shapes', ['night sky']),
  ],
};

describe('category order and counts', () => {
  it('puts children under their parent, by sort order then name, the unplaced after in stored order', () => {
    expect(orderCategories(categories).map((p) => `${'  '.repeat(p.depth)}${p.category.id}`)).toEqual([
      'empty', 'Ärger', 'nature', '  flow', '  leaf', 'shapes', 'orphan', 'ivy',
    ]);
  });

  it('counts direct children in the parent and lists only categories with items', () => {
    expect(listedCategories(catalog).map((p) => [p.category.id, p.count])).toEqual([
      ['nature', 2], ['flow', 1], ['leaf', 2], ['shapes', 2], ['orphan', 1], ['ivy', 1],
    ]);
  });
});

describe('filtering', () => {
  const rows: { category: string; search: string; ids: string[] }[] = [
    { category: ALL, search: '', ids: ['1', '2', '3', '4', '5', '6'] },
    { category: 'nature', search: '', ids: ['1', '2'] },
    { category: 'leaf', search: '', ids: ['1', '4'] },
    { category: ALL, search: '  OAK ', ids: ['1'] },
    { category: ALL, search: 'autumn', ids: ['1'] },
    // Tags are compared as stored: the lower-cased query misses a capitalised tag.
    { category: ALL, search: 'Tree', ids: [] },
    { category: ALL, search: 'sky', ids: ['6'] },
    { category: ALL, search: 'shapes', ids: ['3', '6'] },
    { category: ALL, search: 'flowers', ids: ['2'] },
    { category: 'shapes', search: 'rose', ids: [] },
    { category: 'nature', search: 'leaves', ids: ['1'] },
  ];
  it.each(rows)('$category / $search', ({ category, search, ids }) => {
    expect(filterItems(catalog, category, search).map((i) => i.id)).toEqual(ids);
  });

  it('returns to "all" when the chosen category is gone', () => {
    expect([keptCategory(catalog, 'leaf'), keptCategory(catalog, 'removed'), keptCategory(catalog, ALL)])
      .toEqual(['leaf', ALL, ALL]);
  });
});

describe('texts and the answer', () => {
  it('writes the footer and the tooltip', () => {
    expect(footerText(1, 1)).toBe('1 of 1 element. Click one to add it to the artboard.');
    expect(footerText(0, 6)).toBe('0 of 6 elements. Click one to add it to the artboard.');
    expect(tileTooltip(catalog.items[0])).toBe('Oak leaf\nTree, autumn');
    expect(tileTooltip(catalog.items[2])).toBe('Circle');
  });

  it('reads a damaged answer without throwing', () => {
    const read = readCatalog({ categories: [null, { id: 7, name: 'N', parentId: null }], items: 'x', source: 'cached',
      error: 'offline' });
    expect(read.categories).toEqual([{ id: '7', slug: '', name: 'N', parentId: null, sortOrder: 0 }]);
    expect([read.items, read.source, read.error]).toEqual([[], 'cached', 'offline']);
    expect(readCatalog(null).items).toEqual([]);
  });
});
