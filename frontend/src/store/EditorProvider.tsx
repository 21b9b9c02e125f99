import { createContext, type ReactNode, useContext, useEffect, useState, useSyncExternalStore } from 'react';
import { useSyncExternalStoreWithSelector } from 'use-sync-external-store/with-selector';
import { initEngine } from '../engine/loader';
import { applyTheme } from '../shell/theme';
import { EditorStore } from './editorStore';
import { pageStorage, Prefs } from './prefs';
import { sameSlice } from './slices';
import type { StoreState } from './state';

const StoreContext = createContext<EditorStore | null>(null);

/**
 * Waits for the engine, then makes the store with its first project. Until
 * then only the loading screen exists. A provider unmounted meanwhile creates
 * nothing.
 */
export function EditorProvider({ children }: { children: ReactNode }) {
  const [store, setStore] = useState<EditorStore | null>(null);
  useEffect(() => {
    let wanted = true;
    // A failing start is left unhandled on purpose: the error overlay shows it.
    void initEngine().then((engine) => {
      if (!wanted) return;
      setStore(new EditorStore(engine, { prefs: new Prefs(pageStorage), applyTheme }));
    });
    return () => {
      wanted = false;
    };
  }, []);
  if (!store) return <div className="pm-loading">Loading Korvantile…</div>;
  return (
    <StoreContext.Provider value={store}>
      <FreeAfterUpdate store={store} />
      {children}
    </StoreContext.Provider>
  );
}

function FreeAfterUpdate({ store }: { store: EditorStore }) {
  // Documents are closed or replaced only with the project list; effects run
  // after the screen has been updated, when no view reads them any more.
  const projects = useSyncExternalStore(store.subscribe, () => store.getState().projects);
  useEffect(() => store.releaseClosed(), [store, projects]);
  return null;
}

/** The store itself, whose methods are the operations; reading it subscribes to nothing. */
export function useStore(): EditorStore {
  const store = useContext(StoreContext);
  if (!store) throw new Error('useEditorStore must be used within <EditorProvider>');
  return store;
}

/**
 * The slice of the store's state that `select` takes; the component renders
 * again only when the slice changes (`equal`, by default the same fields).
 */
export function useEditorStore<T>(select: (s: StoreState) => T, equal: (a: T, b: T) => boolean = sameSlice): T {
  const store = useStore();
  return useSyncExternalStoreWithSelector(store.subscribe, store.getState, store.getState, select, equal);
}
