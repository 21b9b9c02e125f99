// The Connection section: the transport menu and the panel of the chosen
// transport (USB, serial port, Wi-Fi, printer queue).
import { useState } from 'react';
import { probeCutters, testWifi } from '../../bridge/commands';
import { failureText } from '../../bridge/invoke';
import { AssistantLink } from '../../help/AssistantLink';
import { type CatalogEntry, type MachineEntry, parseWifiPort, shownWifiPort, type Transport, TRANSPORTS } from './options';
import { cutterLabel, type DetectedCutter } from './send';

export const BAUD_RATES = [9600, 19200, 38400, 57600, 115200, 250000];

export interface Listed<T> {
  items: T[];
  index: number;
}

/** A refreshed list keeps the chosen index while it is still inside. */
export function relisted<T>(prev: Listed<T>, items: T[]): Listed<T> {
  return { items, index: prev.index < items.length ? prev.index : 0 };
}

export interface ConnectionProps {
  machine: MachineEntry | null;
  catalog: CatalogEntry | null;
  transport: Transport;
  language: 'gcode' | 'hpgl';
  sending: boolean;
  cutters: Listed<DetectedCutter>;
  ports: Listed<{ name: string; description?: string }>;
  queues: Listed<string>;
  baud: number;
  waitOk: boolean;
  setTransport: (t: Transport) => void;
  setCutterIndex: (i: number) => void;
  setPortIndex: (i: number) => void;
  setQueueIndex: (i: number) => void;
  setBaud: (b: number) => void;
  setWaitOk: (w: boolean) => void;
  setWifi: (fields: Partial<Pick<MachineEntry, 'wifiHost' | 'wifiPort'>>) => void;
  refreshCutters: () => void;
  refreshPorts: () => void;
  refreshQueues: () => void;
  cut: () => void;
  setError: (e: string | null) => void;
}

function CutButton({ sending, disabled, cut }: { sending: boolean; disabled: boolean; cut: () => void }) {
  return (
    <button type="button" className="pm-button pm-button-primary" disabled={sending || disabled} onClick={cut}>
      {sending ? 'Cutting…' : 'Cut'}
    </button>
  );
}

/** A menu over a listed set of devices; disabled with its empty text when there are none. */
function ListMenu<T>({ label, empty, list, choose, text }: {
  label: string; empty: string; list: Listed<T>; choose: (i: number) => void; text: (item: T) => string;
}) {
  const { items } = list;
  return (
    <label className="pm-plot-field">
      <span>{label}</span>
      <select aria-label={label} value={items.length ? list.index : ''} disabled={!items.length}
        onChange={(e) => choose(Number(e.target.value))}>
        {items.length === 0 && <option value="">{empty}</option>}
        {items.map((item, i) => <option key={i} value={i}>{text(item)}</option>)}
      </select>
    </label>
  );
}

function UsbPanel(p: ConnectionProps) {
  const [diag, setDiag] = useState<string | null>(null);
  const { items } = p.cutters;
  const diagnose = async () => {
    setDiag('Checking…');
    let text: string;
    try {
      text = await probeCutters();
    } catch (e) {
      text = failureText(e);
    }
    setDiag(text);
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      // Copying is a convenience; the text is on screen.
    }
  };
  const unrecognised = items.some((c) => c.model && !c.profile_certain && (c.also ?? []).length === 0);
  return (
    <div className="pm-plot-panel" data-panel="usb">
      {items.length > 1 && (
        <label className="pm-plot-field">
          <span>Which cutter ({items.length} attached)</span>
          <select value={p.cutters.index} onChange={(e) => p.setCutterIndex(Number(e.target.value))}>
            {items.map((c, i) => <option key={i} value={i}>{cutterLabel(c)}</option>)}
          </select>
        </label>
      )}
      {items.length === 1 && <p className="pm-plot-note">Cutter connected: {cutterLabel(items[0])}.</p>}
      {items.length === 0 && (
        <p className="pm-error-line">
          No cutter detected on USB. Check the cable and power, then Refresh.{' '}
          <AssistantLink error="No cutter detected on USB." area="plot" label="Ask Quibbo why" />
        </p>
      )}
      {items.filter((c) => !c.profile_certain && (c.also ?? []).length > 0).map((c, i) => (
        <p key={i} className="pm-plot-note">
          This cutter identifies as a {c.name ?? c.model ?? cutterLabel(c)}, which is also sold as {(c.also ?? []).join(', ')}.
          Pick the one you own under <b>Machine</b> or <b>Manage machines…</b> and it will be listed by that name.
        </p>
      ))}
      {unrecognised && (
        <p className="pm-plot-note">
          This cutter reports a model this build does not recognise yet. Pick your machine by hand above, and please
          send the model string shown. It is what lets the app recognise it next time.
        </p>
      )}
      <div className="pm-plot-row">
        <button type="button" className="pm-button" disabled={p.sending} onClick={p.refreshCutters}>Refresh</button>
        <CutButton sending={p.sending} disabled={items.length === 0} cut={p.cut} />
        <button type="button" className="pm-button" disabled={p.sending} onClick={() => void diagnose()}>
          USB diagnostics…
        </button>
      </div>
      {diag !== null && (
        <div className="pm-plot-diag">
          <p className="pm-plot-note">Copied to the clipboard. Paste this into the bug report.</p>
          <pre className="pm-plot-mono" data-testid="usb-diagnostics">{diag}</pre>
        </div>
      )}
    </div>
  );
}

function SerialPanel(p: ConnectionProps) {
  const { items } = p.ports;
  return (
    <div className="pm-plot-panel" data-panel="serial">
      <ListMenu label="Port" empty="No serial ports" list={p.ports} choose={p.setPortIndex}
        text={(s) => (s.description ? `${s.name} (${s.description})` : s.name)} />
      <label className="pm-plot-field">
        <span>Baud</span>
        <select value={p.baud} onChange={(e) => p.setBaud(Number(e.target.value))}>
          {BAUD_RATES.map((b) => <option key={b} value={b}>{b}</option>)}
        </select>
      </label>
      {p.language === 'gcode' && (
        <label className="pm-plot-check">
          <input type="checkbox" checked={p.waitOk} onChange={(e) => p.setWaitOk(e.target.checked)} />
          GRBL: wait for “ok” after each line
        </label>
      )}
      <div className="pm-plot-row">
        <button type="button" className="pm-button" onClick={p.refreshPorts}>Refresh</button>
        <CutButton sending={p.sending} disabled={items.length === 0} cut={p.cut} />
      </div>
    </div>
  );
}

function WifiPanel(p: ConnectionProps) {
  const [testing, setTesting] = useState(false);
  const [result, setResult] = useState<string | null>(null);
  const shownPort = shownWifiPort(p.machine, p.catalog);
  const [portText, setPortText] = useState<string | null>(null);
  const host = p.machine?.wifiHost ?? '';
  const blank = host.trim() === '';
  const test = async () => {
    setTesting(true);
    setResult(null);
    p.setError(null);
    try {
      const r = (await testWifi(host.trim(), shownPort, p.machine?.profileId ?? null)) as
        { addr?: string; model?: string | null; recognised_as?: string | null };
      const addr = r.addr ?? `${host}:${shownPort}`;
      if (r.recognised_as) setResult(`Connected to ${addr}. It reports ${r.model ?? ''}, which is a ${r.recognised_as}.`);
      else if (r.model) setResult(`Connected to ${addr}. It reports model "${r.model}", which this build does not recognise yet. Please send that string.`);
      else setResult(`Connected to ${addr}. The machine did not answer a model query, which is fine: the address is right.`);
    } catch (e) {
      p.setError(failureText(e));
    } finally {
      setTesting(false);
    }
  };
  return (
    <div className="pm-plot-panel" data-panel="wifi">
      <label className="pm-plot-field">
        <span>Cutter IP address</span>
        <input type="text" placeholder="192.168.1.50" disabled={!p.machine} value={host}
          onChange={(e) => p.setWifi({ wifiHost: e.target.value })} />
      </label>
      <label className="pm-plot-field">
        <span>Port</span>
        <input type="number" min={1} max={65535} step={1} disabled={!p.machine} value={portText ?? String(shownPort)}
          onChange={(e) => {
            setPortText(e.target.value);
            const n = parseWifiPort(e.target.value);
            if (n !== null) p.setWifi({ wifiPort: n });
          }}
          onBlur={() => setPortText(null)} />
      </label>
      <p className="pm-plot-note">
        The address the cutter shows for its own Wi-Fi. Skycuts listen on port 8080. Nothing to install: this is a
        plain network connection, the same one the Skycut software uses.
      </p>
      <div className="pm-plot-row">
        <button type="button" className="pm-button" disabled={testing || blank} onClick={() => void test()}>
          {testing ? 'Testing…' : 'Test connection'}
        </button>
        <CutButton sending={p.sending} disabled={blank} cut={p.cut} />
      </div>
      {result !== null && <p className="pm-plot-note" data-testid="wifi-result">{result}</p>}
    </div>
  );
}

function QueuePanel(p: ConnectionProps) {
  const { items } = p.queues;
  return (
    <div className="pm-plot-panel" data-panel="queue">
      <ListMenu label="Queue" empty="No queues found" list={p.queues} choose={p.setQueueIndex} text={(q) => q} />
      <div className="pm-plot-row">
        <button type="button" className="pm-button" onClick={p.refreshQueues}>Refresh</button>
        <CutButton sending={p.sending} disabled={items.length === 0} cut={p.cut} />
      </div>
      <p className="pm-plot-note">
        For a cutter installed as a CUPS printer (a raw queue) that accepts HPGL through the spooler. This is usually
        the transport for a cutter that CUPS already drives or shares from another computer, where direct USB cannot
        reach it.
      </p>
    </div>
  );
}

export function Connection(p: ConnectionProps) {
  return (
    <section className="pm-plot-section" aria-label="Connection">
      <h3 className="pm-plot-heading">Connection</h3>
      <label className="pm-plot-field">
        <span>Transport</span>
        <select aria-label="Transport" value={p.transport} disabled={!p.machine}
          onChange={(e) => p.setTransport(e.target.value as Transport)}>
          {TRANSPORTS.map((t) => <option key={t.value} value={t.value}>{t.label}</option>)}
        </select>
      </label>
      {p.transport === 'usb' && <UsbPanel {...p} />}
      {p.transport === 'serial' && <SerialPanel {...p} />}
      {p.transport === 'wifi' && <WifiPanel {...p} />}
      {p.transport === 'queue' && <QueuePanel {...p} />}
    </section>
  );
}
