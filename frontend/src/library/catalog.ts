// The design library's catalogue as the window shows it: category order,
// counts, filtering and the footer. Plain functions over the native answer.

export interface LibraryCategory {
  id: string;
  slug: string;
  name: string;
  parentId: string | null;
  sortOrder: number;
}

export interface LibraryItem {
  id: string;
  title: string;
  categoryId: string;
  tags: string[];
  url: string;
  width: number;
  height: number;
  bytes: number;
  updatedAt: string;
}

export interface LibraryCatalog {
  updatedAt: string;
  categories: LibraryCategory[];
  items: LibraryItem[];
  source: 'live' | 'cached';
  /** Why a stale copy is shown; null otherwise. */
  error: string | null;
}

export const ALL = 'all';

const text = (v: unknown): string => (typeof v === 'string' ? v : v === null || v === undefined ? '' : String(v));
const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** The answer read defensively: it comes from the network through the native side. */
export function readCatalog(answer: unknown): LibraryCatalog {
  const a = (answer && typeof answer === 'object' ? answer : {}) as Record<string, unknown>;
  const list = (v: unknown) => (Array.isArray(v) ? v.filter((e) => e && typeof e === 'object') as Record<string, unknown>[] : []);
  return {
    updatedAt: text(a.updatedAt),
    categories: list(a.categories).map((c) => ({
      id: text(c.id), slug: text(c.slug), name: text(c.name),
      parentId: c.parentId === null || c.parentId === undefined ? null : text(c.parentId), sortOrder: num(c.sortOrder),
    })),
    items: list(a.items).map((i) => ({
      id: text(i.id), title: text(i.title), categoryId: text(i.categoryId),
      tags: Array.isArray(i.tags) ? i.tags.map(text) : [], url: text(i.url),
      width: num(i.width), height: num(i.height), bytes: num(i.bytes), updatedAt: text(i.updatedAt),
    })),
    source: a.source === 'cached' ? 'cached' : 'live',
    error: typeof a.error === 'string' && a.error !== '' ? a.error : null,
  };
}

const collator = new Intl.Collator(undefined, { sensitivity: 'base', numeric: true });
const byOrderThenName = (a: LibraryCategory, b: LibraryCategory) =>
  a.sortOrder - b.sortOrder || collator.compare(a.name, b.name);

export interface PlacedCategory {
  category: LibraryCategory;
  /** 1 for a child listed under its parent. */
  depth: 0 | 1;
}

/**
 * Top-level categories by sort order then name, each followed by its
 * children sorted alike; whatever that walk leaves out follows in stored order.
 */
export function orderCategories(categories: readonly LibraryCategory[]): PlacedCategory[] {
  const children = new Map<string, LibraryCategory[]>();
  for (const c of categories) {
    if (c.parentId === null) continue;
    const list = children.get(c.parentId) ?? [];
    list.push(c);
    children.set(c.parentId, list);
  }
  const out: PlacedCategory[] = [];
  const placed = new Set<LibraryCategory>();
  for (const top of categories.filter((c) => c.parentId === null).sort(byOrderThenName)) {
    out.push({ category: top, depth: 0 });
    placed.add(top);
    for (const child of (children.get(top.id) ?? []).sort(byOrderThenName)) {
      if (placed.has(child)) continue;
      out.push({ category: child, depth: 1 });
      placed.add(child);
    }
  }
  for (const c of categories) if (!placed.has(c)) out.push({ category: c, depth: 0 });
  return out;
}

/** The category and its direct children: what its count and its filter cover. */
export function categorySet(catalog: LibraryCatalog, id: string): Set<string> {
  const set = new Set([id]);
  for (const c of catalog.categories) if (c.parentId === id) set.add(c.id);
  return set;
}

/** Items per category, a category's own and its direct children's. */
export function categoryCounts(catalog: LibraryCatalog): Map<string, number> {
  const own = new Map<string, number>();
  for (const item of catalog.items) own.set(item.categoryId, (own.get(item.categoryId) ?? 0) + 1);
  const counts = new Map<string, number>();
  for (const c of catalog.categories) {
    let n = 0;
    for (const id of categorySet(catalog, c.id)) n += own.get(id) ?? 0;
    counts.set(c.id, n);
  }
  return counts;
}

/** The categories listed beside the grid: those with at least one item, in order. */
export function listedCategories(catalog: LibraryCatalog): { category: LibraryCategory; depth: 0 | 1; count: number }[] {
  const counts = categoryCounts(catalog);
  return orderCategories(catalog.categories)
    .map((p) => ({ ...p, count: counts.get(p.category.id) ?? 0 }))
    .filter((p) => p.count > 0);
}

/** The chosen category when the catalogue still has it, else "all". */
export function keptCategory(catalog: LibraryCatalog, chosen: string): string {
  return chosen === ALL || catalog.categories.some((c) => c.id === chosen) ? chosen : ALL;
}

/**
 * The items shown: in the chosen category's set, and matching the search
 * (trimmed, lower case) by title, by a tag as stored, or by category name.
 */
export function filterItems(catalog: LibraryCatalog, category: string, search: string): LibraryItem[] {
  const within = category === ALL ? null : categorySet(catalog, category);
  const query = search.trim().toLowerCase();
  if (!within && !query) return catalog.items;
  const names = new Map(catalog.categories.map((c) => [c.id, c.name.toLowerCase()]));
  return catalog.items.filter((item) => {
    if (within && !within.has(item.categoryId)) return false;
    if (!query) return true;
    return item.title.toLowerCase().includes(query) || item.tags.some((t) => t.includes(query))
      || (names.get(item.categoryId)?.includes(query) ?? false);
  });
}

export function footerText(shown: number, total: number): string {
  return `${shown} of ${total} ${total === 1 ? 'element' : 'elements'}. Click one to add it to the artboard.`;
}

/** The tile's tooltip: the title, and the tags on a second line. */
export function tileTooltip(item: LibraryItem): string {
  return item.tags.length ? `${item.title}\n${item.tags.join(', ')}` : item.title;
}
