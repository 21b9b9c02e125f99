import clsx from 'clsx';
import { Plus, X } from 'lucide-react';
import { useRef, useState } from 'react';
import { useTabInSight } from '../shell/tabInSight';
import { ConfirmDialog } from '../shell/ConfirmDialog';
import { useEditorStore, useStore } from '../store/EditorProvider';
import { unitOf } from '../store/slices';
import type { Project } from '../store/state';
import { refreshSnapshot } from './flows';
import './tabs.css';

type Tab = Pick<Project, 'id' | 'name' | 'docPath' | 'dirty'>;

const tabOf = ({ id, name, docPath, dirty }: Project): Tab => ({ id, name, docPath, dirty });

/** The project tab strip: switch, reorder by dragging, close (asking first when there is unsaved work). */
export function ProjectTabs() {
  const store = useStore();
  const { tabs, activeProject } = useEditorStore((s) => ({
    tabs: s.projects.map(tabOf), activeProject: s.activeProject }));
  const [asking, setAsking] = useState<Tab | null>(null);
  const [dragged, setDragged] = useState<number | null>(null);
  // A new tab, or one chosen from the keyboard, is scrolled into sight when the tabs overflow the strip.
  const strip = useRef<HTMLDivElement>(null);
  const activeId = tabs[activeProject]?.id;
  useTabInSight(strip, '.pm-project-tab-active', `${activeId}/${tabs.length}`);

  const close = (p: Tab) => {
    const i = store.getState().projects.findIndex((q) => q.id === p.id);
    if (i < 0) return;
    store.closeProject(i);
    // Discarded work must not be offered back at the next start.
    if (p.dirty) void refreshSnapshot(store);
  };

  return (
    <div ref={strip} className="pm-project-tabs" data-tour="project-tabs" role="tablist">
      {tabs.map((p, i) => (
        <div key={p.id} role="tab" tabIndex={0} aria-selected={i === activeProject} title={p.docPath ?? p.name}
          className={clsx('pm-project-tab', i === activeProject && 'pm-project-tab-active')}
          draggable onDragStart={(e) => { setDragged(i); e.dataTransfer.effectAllowed = 'move'; }}
          onDragOver={(e) => { if (dragged !== null) e.preventDefault(); }}
          onDrop={(e) => {
            e.preventDefault();
            if (dragged !== null) store.moveProject(dragged, i);
            setDragged(null);
          }}
          onDragEnd={() => setDragged(null)}
          onClick={() => store.selectProject(i)}
          onKeyDown={(e) => { if (e.key === 'Enter' || e.key === ' ') store.selectProject(i); }}>
          <span className="pm-project-tab-name">{p.name}</span>
          {p.dirty && <span className="pm-dirty-mark" title="Unsaved changes" aria-label="Unsaved changes">•</span>}
          <button type="button" className="pm-tab-close" aria-label={`Close ${p.name}`}
            onClick={(e) => {
              e.stopPropagation();
              if (p.dirty) setAsking(p);
              else close(p);
            }}>
            <X aria-hidden />
          </button>
        </div>
      ))}
      <button type="button" className="pm-icon-button pm-project-new" aria-label="New project" title="New project"
        onClick={() => store.newProject(store.editor.width, store.editor.height, unitOf(store.getState()))}>
        <Plus aria-hidden />
      </button>
      <ConfirmDialog open={asking !== null} title="Unsaved changes"
        text={`\u201c${asking?.name ?? ''}\u201d has changes that have not been saved. Closing it discards them.`}
        keep="Keep open" confirm="Close without saving" onClose={() => setAsking(null)}
        onConfirm={() => { if (asking) close(asking); }} />
    </div>
  );
}
