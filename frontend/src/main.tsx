import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppLayout } from './shell/AppLayout';
import { ErrorBoundary } from './shell/ErrorBoundary';
import { applyTheme } from './shell/theme';
import { WindowErrorOverlay } from './shell/WindowErrorOverlay';
import { EditorProvider } from './store/EditorProvider';
import { pageStorage, Prefs, readTheme } from './store/prefs';
import './styles/base.css';
import './styles/layout.css';
import './styles/dialogs.css';
import './styles/plot.css';
import './styles/canvas.css';

// Before anything is drawn: the theme, and no webview context menu (the
// application's menus are its own).
applyTheme(readTheme(new Prefs(pageStorage)));
window.addEventListener('contextmenu', (e) => e.preventDefault());

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ErrorBoundary>
      <WindowErrorOverlay />
      <EditorProvider>
        <AppLayout />
      </EditorProvider>
    </ErrorBoundary>
  </StrictMode>,
);
