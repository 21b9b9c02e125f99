import clsx from 'clsx';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { fields } from '../../store/slices';
import { FillTab } from '../fills/FillTab';
import { usePerSelection } from '../inspector/selectionSubject';
import { addDefaultFill } from '../fills/lineFill';
import { ExtrudeTab } from './ExtrudeTab';
import { ShadowTab } from './ShadowTab';
import { readShadow } from './effects';

type Tab = 'shadow' | '3d' | 'fill';

const FILL_TITLE = 'Line fill: the lines a pen or engraver draws inside the shape';

/** The Effects disclosure: shadow, extrusion and line fill of the targets. */
export function EffectsSection({ primary, ids }: { primary: number; ids: readonly number[] }) {
  const store = useStore();
  const { enable3d } = useEditorStore(fields('enable3d'));
  const editor = store.editor;
  const [open, setOpen] = usePerSelection(false);
  const [chosen, setChosen] = usePerSelection<Tab>('shadow');
  const tab: Tab = chosen === '3d' && !enable3d ? 'shadow' : chosen;
  const has = {
    shadow: editor.objectShadow(primary) !== undefined,
    '3d': editor.objectExtrude(primary) !== undefined,
    fill: editor.objectHatch(primary) !== undefined,
  };
  const choose = (t: Tab) => {
    setChosen(t);
    if (t === 'shadow' && !has.shadow) {
      for (const id of ids) editor.setShadowKind(id, 'drop');
      store.bump();
    } else if (t === 'fill' && !has.fill) {
      addDefaultFill(store, ids);
    }
  };
  const tabs: { value: Tab; label: string; title?: string }[] = [
    { value: 'shadow', label: 'Shadow' }, ...(enable3d ? [{ value: '3d' as const, label: '3D' }] : []),
    { value: 'fill', label: 'Fill', title: FILL_TITLE },
  ];
  const inUse = has.shadow || has['3d'] || has.fill;
  return (
    <section className="pm-inspector-section" aria-label="Effects">
      <button type="button" className="pm-disclosure" aria-expanded={open}
        onClick={() => setOpen(!open)}>
        {open ? <ChevronDown aria-hidden /> : <ChevronRight aria-hidden />} Effects
        {!open && inUse && <span className="pm-dot" aria-label="in use" />}
      </button>
      {open && (
        <>
          <div className="pm-segmented" role="tablist">
            {tabs.map((t) => (
              <button key={t.value} type="button" role="tab" title={t.title} aria-selected={tab === t.value}
                className={clsx(tab === t.value && 'pm-segment-on')} onClick={() => choose(t.value)}>
                {t.label}{has[t.value] && <span className="pm-dot" aria-hidden />}
              </button>
            ))}
          </div>
          {tab === 'shadow' && <ShadowTab ids={ids}
            shadow={readShadow(editor.objectShadow(primary))} />}
          {tab === '3d' && <ExtrudeTab primary={primary} ids={ids} />}
          {tab === 'fill' && <FillTab primary={primary} ids={ids} />}
        </>
      )}
    </section>
  );
}
