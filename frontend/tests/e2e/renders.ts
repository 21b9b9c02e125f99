// Counts the components React renders, by name, through the hook React
// offers its developer tools: an init script installs it before the page's
// script runs. The e2e build keeps function names for this.
import type { Page } from 'playwright-core';

/**
 * The init script: after each commit, every function or class component
 * whose render ran in it (or that mounted) is counted under its name, and
 * counted again as a root when no component above it rendered (it rendered
 * on its own: a subscription or its own state). A subtree React did not
 * visit keeps its old child list, and is skipped.
 */
export function installRenderCounter(target: Record<string, unknown>): void {
  const counts: Record<string, number> = {};
  const roots: Record<string, number> = {};
  target.__kvRenders = { counts, roots };
  const PERFORMED_WORK = 1;
  const COMPONENT_TAGS = new Set([0, 1, 11, 15]);
  type Fiber = { tag: number; type: unknown; elementType: unknown; flags: number; child: Fiber | null;
    sibling: Fiber | null; alternate: Fiber | null };
  const nameOf = (f: Fiber): string => {
    const t = (f.type ?? f.elementType) as { displayName?: string; name?: string } | null;
    return (t && (t.displayName || t.name)) || 'Anonymous';
  };
  // `underRender`: the nearest component above rendered in this commit, so this one may render as its child.
  const walk = (parent: Fiber, underRender: boolean) => {
    for (let f = parent.child; f; f = f.sibling) {
      const alt = f.alternate;
      let below = underRender;
      if (COMPONENT_TAGS.has(f.tag)) {
        const rendered = alt === null || (f.flags & PERFORMED_WORK) !== 0;
        if (rendered) {
          const name = nameOf(f);
          counts[name] = (counts[name] ?? 0) + 1;
          if (!underRender) roots[name] = (roots[name] ?? 0) + 1;
        }
        below = rendered;
      }
      if (alt === null || f.child !== alt.child) walk(f, below);
    }
  };
  target.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    renderers: new Map(),
    inject: () => 1,
    checkDCE: () => undefined,
    onScheduleFiberRoot: () => undefined,
    onCommitFiberUnmount: () => undefined,
    onPostCommitFiberRoot: () => undefined,
    onCommitFiberRoot: (_id: number, root: { current: Fiber }) => walk(root.current, false),
  };
}

export const renderCounterScript = `(${installRenderCounter.toString()})(window);`;

type Counts = { counts: Record<string, number>; roots: Record<string, number> };

/** Forgets what was counted so far. */
export function resetRenders(page: Page): Promise<void> {
  return page.evaluate(() => {
    const r = (window as unknown as { __kvRenders: Counts }).__kvRenders;
    for (const table of [r.counts, r.roots]) for (const k of Object.keys(table)) delete table[k];
  });
}

/** The components rendered since the last reset, by name: all of them, and those that rendered on their own. */
export function renders(page: Page): Promise<Counts> {
  return page.evaluate(() => {
    const r = (window as unknown as { __kvRenders: Counts }).__kvRenders;
    return { counts: { ...r.counts }, roots: { ...r.roots } };
  });
}
