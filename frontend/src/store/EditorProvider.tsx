import { createContext, type ReactNode, useContext, useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { initEngine } from '../engine/loader';
import { applyTheme } from '../shell/theme';
import { EditorStore } from './editorStore';
import { pageStorage, Prefs } from './prefs';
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
  const state = useSyncExternalStore(store.subscribe, store.getState);
  // Effects run after the screen has been updated: no view reads a closed document any more.
  useEffect(() => store.releaseClosed(), [store, state]);
  return null;
}

export type EditorStoreView = StoreState & { store: EditorStore };

/** The store's state with the store itself (whose methods are the operations). */
export function useEditorStore(): EditorStoreView {
  const store = useContext(StoreContext);
  if (!store) throw new Error('useEditorStore must be used within <EditorProvider>');
  const state = useSyncExternalStore(store.subscribe, store.getState);
  return useMemo(() => ({ ...state, store }), [state, store]);
}
