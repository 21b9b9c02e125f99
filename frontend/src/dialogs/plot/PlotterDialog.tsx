// The Plotter dialog: the job settings of the chosen machine, the toolpath
// previews, export, and sending through one of four transports.
import * as Dialog from '@radix-ui/react-dialog';
import { Send } from 'lucide-react';
import { createContext, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  generateGcode, generateHpgl, generateJob, listCutters, listPrinters, listSerialPorts, machineCatalog,
  writeTextFile,
} from '../../bridge/commands';
import { failureText } from '../../bridge/invoke';
import { saveDialog } from '../../bridge/plugins';
import type { JobTool } from '../../canvas/toolNames';
import { AssistantLink } from '../../help/AssistantLink';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { activeProjectOf } from '../../store/slices';
import type { EditorStore } from '../../store/editorStore';
import { docJson, LatestRequest } from '../../store/latestRequest';
import { activeEntry, MachineKeeper, type MachineList, updateActive } from '../../store/machines';
import { Connection, type Listed, relisted } from './Connection';
import { DefaultsTab } from './DefaultsTab';
import { MachineChooser } from './Machines';
import {
  buildOptions, type CatalogEntry, isSingleHead, jobLanguage, type Json, type MachineEntry, marksAroundObjects,
  normalizeOptions, onlyIds, selectionHint, shownTransport, shownWifiPort, type Transport,
} from './options';
import { chunkSender, type DetectedCutter, type GeneratedJob, runJob } from './send';
import { type PendingPrompt, ToolChangePrompt } from './ToolChangePrompt';
import { ToolHolders } from './ToolHolders';
import { CutPreview } from './CutPreview';
import { sharedPlotPreview } from './sharedPreview';
import { PrintAndCutSection } from '../printAndCut/PrintAndCutSection';
import { AlignmentWizard } from '../alignment/AlignmentWizard';

const SELECTED_ONLY_PREF = 'plot.selectedOnly';

const keepers = new WeakMap<EditorStore, MachineKeeper>();

/** One keeper of the machine list per store. */
export function machineKeeper(store: EditorStore): MachineKeeper {
  let k = keepers.get(store);
  if (!k) {
    k = new MachineKeeper(store.preferences, () => store.getState().machines, store.setMachines);
    keepers.set(store, k);
  }
  return k;
}

/** What the print-and-cut section needs of this dialog. */
export interface PlotJobApi {
  /** Sends a job; a prepared one carries its own project and options. True when every chunk went. */
  sendJob: (prepared?: { docJson: string; options: Json }) => Promise<boolean>;
  options: (preview?: boolean) => Json;
  status: string | null;
  error: string | null;
}
export const PlotJobContext = createContext<PlotJobApi | null>(null);

const PROMPT_HINT_TAIL = ' Export writes the whole job as one file; the pauses only happen when sending from here.';
const END_ACTIONS = [
  { value: 'return_home', label: 'Return to origin', hint: 'Drives back to the origin, ready to line up the next job.' },
  { value: 'stay', label: 'Stay where it finished', hint: 'Lifts the blade and stops at the last cut.' },
  { value: 'advance', label: 'Advance clear of the job', hint: 'Lifts and moves past the finished work, so roll material can be taken off.' },
];

/** The toolbar's "Plot" button and the dialog behind it. */
export function PlotButton() {
  const store = useStore();
  const [open, setOpen] = useState(false);
  useEffect(() => {
    // The canvas reads the active machine's flip before the dialog is opened; this load writes nothing.
    let live = true;
    machineCatalog().then((c) => {
      if (live && Array.isArray(c)) machineKeeper(store).load(c as unknown as CatalogEntry[], false);
    }, () => {});
    return () => { live = false; };
  }, [store]);
  return (
    <>
      <button type="button" className="pm-button pm-plot-button" data-tour="plot" title="Send the design to the cutter"
        onClick={() => setOpen(true)}>
        <Send aria-hidden /> Plot
      </button>
      {open && <PlotterDialog onClose={() => setOpen(false)} />}
    </>
  );
}

export function PlotterDialog({ onClose }: { onClose: () => void }) {
  const store = useStore();
  const s = useEditorStore((st) => ({ machines: st.machines, project: activeProjectOf(st), selectedIds: st.selectedIds,
    docChange: st.docChange }));
  const keeper = machineKeeper(store);
  const list = s.machines as MachineList;
  const [catalog, setCatalog] = useState<CatalogEntry[]>([]);
  const [tab, setTab] = useState<'output' | 'defaults'>('output');
  const [showToolpath, setShowToolpath] = useState(false);
  const [selectedOnly, setSelectedOnly] = useState(() => store.preferences.flag(SELECTED_ONLY_PREF, false));
  const [cutters, setCutters] = useState<Listed<DetectedCutter>>({ items: [], index: 0 });
  const [ports, setPorts] = useState<Listed<{ name: string; description?: string }>>({ items: [], index: 0 });
  const [queues, setQueues] = useState<Listed<string>>({ items: [], index: 0 });
  const [baud, setBaud] = useState(115200);
  const [waitOk, setWaitOk] = useState(true);
  const [sending, setSending] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  const [prompt, setPrompt] = useState<PendingPrompt | null>(null);
  const [jobTools, setJobTools] = useState<JobTool[]>([]);
  const [aligning, setAligning] = useState<string | null>(null);

  const machine = activeEntry(list);
  const cat = machine ? catalog.find((c) => c.id === machine.profileId) ?? null : null;
  const options = useMemo(() => normalizeOptions(machine?.options ?? {}), [machine]);
  const language = jobLanguage(cat);
  const singleHead = isSingleHead(cat);
  const { project } = s;
  const regMarks = project.settings.regMarks;
  const only = onlyIds(s.selectedIds, selectedOnly, regMarks, cat);
  const transport = shownTransport(machine, cat);

  const build = useCallback((preview = false) => buildOptions({ machine, catalog: cat, regMarks, preview }),
    [machine, cat, regMarks]);
  const currentDoc = () => docJson(store.editor);

  // Opening: the catalogue, then the machine list (writing from here on); the three device lists.
  const refreshCutters = useCallback(() => {
    const id = activeEntry(store.getState().machines)?.profileId ?? null;
    listCutters(id).then((c) => setCutters((p) => relisted(p, c as unknown as DetectedCutter[])),
      (e) => setError(failureText(e)));
  }, [store]);
  const refreshPorts = useCallback(() => {
    listSerialPorts().then((p) => setPorts((old) => relisted(old, p ?? [])), (e) => setError(failureText(e)));
  }, []);
  const refreshQueues = useCallback(() => {
    listPrinters().then((p) => setQueues((old) => relisted(old, (p ?? []).filter((q) => q.installed).map((q) => q.name))),
      (e) => setError(failureText(e)));
  }, []);
  useEffect(() => {
    let live = true;
    machineCatalog().then((c) => {
      if (!live) return;
      const entries = (Array.isArray(c) ? c : []) as unknown as CatalogEntry[];
      setCatalog(entries);
      keeper.load(entries, true);
    }, () => live && setCatalog([]));
    refreshCutters();
    refreshPorts();
    refreshQueues();
    return () => {
      live = false;
      keeper.close();
    };
  }, [keeper, refreshCutters, refreshPorts, refreshQueues]);
  const activeId = list.activeId;
  const haveCutters = cutters.items.length > 0;
  const firstId = useRef(activeId);
  useEffect(() => {
    if (firstId.current === activeId) return;
    firstId.current = activeId;
    if (haveCutters) refreshCutters();
  }, [activeId, haveCutters, refreshCutters]);

  const change = (fields: Partial<MachineEntry>) => {
    if (keeper.list.activeId !== null) keeper.change(updateActive(keeper.list, fields));
  };
  const setOptions = (patch: Json, remove: string[] = []) => {
    const m = activeEntry(keeper.list);
    if (!m) return;
    const next = { ...m.options, ...patch };
    for (const k of remove) delete next[k];
    change({ options: next });
  };

  // The artboard preview follows every input while ticked; only the newest answer lands.
  const latest = useRef<LatestRequest<unknown> | null>(null);
  latest.current ??= new LatestRequest((r) => {
    if (r.ok) store.setPreviewToolpath(r.value);
    else setError(failureText(r.error));
  });
  const previewKey = JSON.stringify([build(true), only]);
  // Both previews follow the engine's own change count: the overlay's answer
  // updates the store, and following the store's revision would ask again
  // after every answer, without end.
  const changes = project.editor.changeCount;
  useEffect(() => {
    const req = latest.current!;
    if (!showToolpath) {
      req.cancel();
      if (store.getState().previewToolpath !== null) store.setPreviewToolpath(null);
      return;
    }
    const json = docJson(project.editor);
    const opts = JSON.parse(previewKey)[0] as Json;
    req.request(() => sharedPlotPreview({ docJson: json, options: opts, only }));
    // `only` is inside the key.
  }, [showToolpath, previewKey, project.editor, changes, store]);
  useEffect(() => () => {
    latest.current?.cancel();
    store.setPreviewToolpath(null);
  }, [store]);

  const exportJob = async () => {
    setExporting(true);
    setError(null);
    try {
      const req = { docJson: currentDoc(), options: build(), only };
      const text = language === 'gcode' ? await generateGcode(req) : await generateHpgl(req);
      const path = await saveDialog({ filters: [language === 'gcode'
        ? { name: 'G-code', extensions: ['gcode'] } : { name: 'PLT (HPGL)', extensions: ['plt'] }] });
      if (path) await writeTextFile(path, text);
    } catch (e) {
      setError(failureText(e));
    } finally {
      setExporting(false);
    }
  };

  const sendJob = async (prepared?: { docJson: string; options: Json }): Promise<boolean> => {
    setSending(true);
    setError(null);
    setStatus(null);
    try {
      const m = activeEntry(keeper.list);
      const sender = chunkSender({
        transport, cutter: cutters.items[cutters.index] ?? null, port: ports.items[ports.index]?.name ?? null,
        baud, waitOk, host: (m?.wifiHost ?? '').trim(), wifiPort: shownWifiPort(m, cat), queue: queues.items[queues.index] ?? null,
      });
      if (typeof sender === 'string') {
        setError(sender);
        return false;
      }
      let job: GeneratedJob;
      try {
        job = (await generateJob(prepared ? { ...prepared, only: null } : { docJson: currentDoc(), options: build(), only })) as unknown as GeneratedJob;
      } catch (e) {
        setError(failureText(e));
        return false;
      }
      const out = await runJob(job, sender, (tool, part, parts) => new Promise<boolean>((resolve) => {
        setPrompt({ tool, part, parts, answer: (go) => { setPrompt(null); resolve(go); } });
      }));
      setStatus(out.status);
      setError(out.error);
      return out.ok;
    } finally {
      setPrompt(null);
      setSending(false);
    }
  };
  const cut = () => void sendJob();

  const around = marksAroundObjects(regMarks) && !(cat && language === 'hpgl' && cat.capabilities?.print_and_cut == null);
  const selectionEnabled = s.selectedIds.length > 0 && !around;
  const suggested = (() => {
    const c = cutters.items.find((x) => x.profile_id && x.profile_certain);
    const entry = c ? catalog.find((x) => x.id === c.profile_id) : undefined;
    return entry && !list.machines.some((m) => m.profileId === entry.id) ? entry : null;
  })();
  const alignedHolder = aligning === null ? null : machine?.holders?.find((h) => h.id === aligning) ?? null;
  const api: PlotJobApi = { sendJob, options: build, status, error };

  return (
    <PlotJobContext.Provider value={api}>
      <Dialog.Root open onOpenChange={(next) => !next && !sending && onClose()}>
        <Dialog.Portal>
          <Dialog.Overlay className="pm-scrim" />
          <Dialog.Content className="pm-dialog pm-plot-dialog">
            <Dialog.Title className="pm-dialog-title">Plotter</Dialog.Title>
            <Dialog.Description className="pm-dialog-text">
              Preview the toolpath on the artboard and export it as G-code or HPGL.
            </Dialog.Description>
            <div className="pm-plot-tabs" role="tablist">
              <button type="button" role="tab" aria-selected={tab === 'output'} className="pm-button"
                onClick={() => setTab('output')}>Output</button>
              <button type="button" role="tab" aria-selected={tab === 'defaults'} className="pm-button"
                onClick={() => setTab('defaults')}>Plotter defaults</button>
            </div>
            {tab === 'defaults' ? (
              <DefaultsTab chooser={<MachineChooser keeper={keeper} list={list} catalog={catalog} suggested={suggested} />}
                options={options} catalog={cat} language={language} singleHead={singleHead}
                setOptions={setOptions} />
            ) : (
              <div className="pm-plot-columns">
                <div className="pm-plot-column">
                  <MachineChooser keeper={keeper} list={list} catalog={catalog} suggested={suggested} />
                  <label className="pm-plot-check">
                    <input type="checkbox" checked={showToolpath} onChange={(e) => setShowToolpath(e.target.checked)} />
                    Show toolpath on artboard
                  </label>
                  <label className="pm-plot-check">
                    <input type="checkbox" disabled={!selectionEnabled} checked={selectedOnly && selectionEnabled}
                      onChange={(e) => {
                        setSelectedOnly(e.target.checked);
                        store.preferences.write(SELECTED_ONLY_PREF, String(e.target.checked));
                      }} />
                    Cut selected objects only
                  </label>
                  <p className="pm-plot-note">{selectionHint(s.selectedIds.length, around)}</p>
                  <label className="pm-plot-check">
                    <input type="checkbox" checked={options.prompt_tool_change === true} disabled={!machine}
                      onChange={(e) => setOptions({ prompt_tool_change: e.target.checked })} />
                    Prompt for tool change
                  </label>
                  <p className="pm-plot-note">
                    {singleHead
                      ? 'Runs the job one tool at a time (the blade, then a pen per stroke color) in the order they first appear in the Objects panel, top to bottom. Between tools the material feeds forward and the head moves aside, and the send waits for you to swap the tool.'
                      : 'Runs the job one tool at a time: a pen per stroke color, in the order they first appear in the Objects panel, then the blade. Each head keeps the tool it starts with until the job needs another in that head; only then does the material feed forward, the heads move aside and the send wait for you to swap it. A blade and one pen never pause.'}
                    {PROMPT_HINT_TAIL}
                  </p>
                  {singleHead && options.prompt_tool_change === true && machine && (
                    <ToolHolders machine={machine} change={change} jobTools={jobTools} onAlign={(h) => setAligning(h.id)} />
                  )}
                  <button type="button" className="pm-button" disabled={exporting} onClick={() => void exportJob()}>
                    {exporting ? 'Exporting…' : language === 'gcode' ? 'Export G-code…' : 'Export .plt…'}
                  </button>
                  {cat?.capabilities?.end_action_choice === true && (
                    <label className="pm-plot-field">
                      <span>When the job finishes</span>
                      <select value={String(options.end_action ?? 'return_home')}
                        onChange={(e) => setOptions({ end_action: e.target.value })}>
                        {END_ACTIONS.map((a) => <option key={a.value} value={a.value}>{a.label}</option>)}
                      </select>
                      <span className="pm-plot-note">
                        {(END_ACTIONS.find((a) => a.value === options.end_action) ?? END_ACTIONS[0]).hint}
                      </span>
                    </label>
                  )}
                  <PrintAndCutSection catalog={cat} />
                  <Connection machine={machine} catalog={cat} transport={transport} language={language} sending={sending}
                    cutters={cutters} ports={ports} queues={queues} baud={baud} waitOk={waitOk}
                    setTransport={(t: Transport) => change({ transport: t })}
                    setCutterIndex={(i) => setCutters((c) => ({ ...c, index: i }))}
                    setPortIndex={(i) => setPorts((c) => ({ ...c, index: i }))}
                    setQueueIndex={(i) => setQueues((c) => ({ ...c, index: i }))}
                    setBaud={setBaud} setWaitOk={setWaitOk} setWifi={change}
                    refreshCutters={refreshCutters} refreshPorts={refreshPorts} refreshQueues={refreshQueues}
                    cut={cut} setError={setError} />
                  {status !== null && <p className="pm-plot-status" data-testid="plot-status">{status}</p>}
                  {status !== null && error === null && (
                    <p className="pm-plot-note">
                      If the machine did not move, it received this and ignored it, which is a different problem from a
                      failed send. Worth reporting the byte count, route and time above.{' '}
                      <AssistantLink error="The machine did not move" area="plot" label="Ask Quibbo what to check" />
                    </p>
                  )}
                </div>
                <div className="pm-plot-column">
                  <CutPreview docJson={() => docJson(project.editor)} revision={changes}
                    editor={project.editor} options={build(true)} only={only} prompting={options.prompt_tool_change === true}
                    cutMode={String(options.cut_mode ?? 'artboard')}
                    setCutMode={(m) => setOptions({ cut_mode: m })} onTools={setJobTools} />
                </div>
              </div>
            )}
            {error !== null && (
              <p className="pm-error-line" data-testid="plot-error">
                {error} <AssistantLink error={error} area="plot" />
              </p>
            )}
            <div className="pm-dialog-buttons">
              <button type="button" className="pm-button" disabled={sending} onClick={onClose}>Close</button>
            </div>
          </Dialog.Content>
        </Dialog.Portal>
      </Dialog.Root>
      {alignedHolder && machine && (
        <AlignmentWizard key={alignedHolder.id} holder={alignedHolder} baseOptions={build()} sendJob={sendJob}
          sending={sending} status={status} error={error} onClose={() => setAligning(null)}
          onSave={(offset) => {
            const holders = (machine.holders ?? []).map((h) => (h.id === alignedHolder.id
              ? { ...h, offset, alignedAt: new Date().toISOString() } : h));
            change({ holders });
            setAligning(null);
          }} />
      )}
      <ToolChangePrompt prompt={prompt} machine={machine} singleHead={singleHead} />
    </PlotJobContext.Provider>
  );
}

