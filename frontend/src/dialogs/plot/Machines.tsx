// The "Machine" chooser heading both Plotter tabs, and the "Machines" dialog
// that adds and removes catalogue machines by brand and model.
import * as Dialog from '@radix-ui/react-dialog';
import { useState } from 'react';
import {
  addMachine, chooseMachine, type MachineKeeper, type MachineList, machineName, removeMachine,
} from '../../store/machines';
import type { CatalogEntry } from './options';

/** Brands without repeats, locale order, "Generic" always last. */
export function brandList(catalog: readonly CatalogEntry[]): string[] {
  const brands = [...new Set(catalog.map((c) => c.brand))];
  return brands.sort((a, b) => (a === 'Generic' ? 1 : 0) - (b === 'Generic' ? 1 : 0) || a.localeCompare(b));
}

export function searchCatalog(catalog: readonly CatalogEntry[], query: string): CatalogEntry[] {
  const q = query.trim().toLowerCase();
  return catalog.filter((c) => machineName(c).toLowerCase().includes(q));
}

interface ChooserProps {
  keeper: MachineKeeper;
  list: MachineList;
  catalog: readonly CatalogEntry[];
  /** A recognised cutter not in the list, offered for one-click adding. */
  suggested: CatalogEntry | null;
}

export function MachineChooser({ keeper, list, catalog, suggested }: ChooserProps) {
  const [open, setOpen] = useState(false);
  const empty = list.machines.length === 0;
  return (
    <div className="pm-plot-machine">
      <label className="pm-plot-field">
        <span>Machine</span>
        <select aria-label="Machine" disabled={empty} value={list.activeId ?? ''}
          onChange={(e) => keeper.change(chooseMachine(list, e.target.value))}>
          {empty && <option value="">No machines added</option>}
          {list.machines.map((m) => <option key={m.profileId} value={m.profileId}>{m.label}</option>)}
        </select>
      </label>
      <div className="pm-plot-row">
        <button type="button" className="pm-button" onClick={() => setOpen(true)}>Manage machines…</button>
        {suggested && (
          <button type="button" className="pm-button" onClick={() => keeper.change(addMachine(list, suggested))}>
            Add {machineName(suggested)}
          </button>
        )}
      </div>
      {empty && (
        <p className="pm-plot-note">
          Add the cutter or plotter you own to get started. Its settings are then kept against it, so several
          machines can be set up differently.
        </p>
      )}
      <MachinesDialog open={open} onClose={() => setOpen(false)} keeper={keeper} list={list} catalog={catalog} />
    </div>
  );
}

interface DialogProps {
  open: boolean;
  onClose: () => void;
  keeper: MachineKeeper;
  list: MachineList;
  catalog: readonly CatalogEntry[];
}

export function MachinesDialog({ open, onClose, keeper, list, catalog }: DialogProps) {
  const [query, setQuery] = useState('');
  const [brand, setBrand] = useState<string | null>(null);
  const added = (id: string) => list.machines.some((m) => m.profileId === id);
  const close = () => {
    setQuery('');
    setBrand(null);
    onClose();
  };
  const row = (c: CatalogEntry, name: string) => {
    const unverified = c.verification?.status === 'unverified';
    return (
      <li key={c.id} className="pm-machine-row" data-machine={c.id}>
        <span>
          {name}{' · '}
          <span className={unverified ? 'pm-danger-text' : undefined} title={c.verification?.note ?? ''}>
            {unverified ? 'Not yet confirmed on hardware' : 'Confirmed'}
          </span>
          {c.capabilities?.print_and_cut != null && ' · print & cut'}
        </span>
        {added(c.id)
          ? <button type="button" className="pm-button" onClick={() => keeper.change(removeMachine(list, c.id))}>Remove</button>
          : <button type="button" className="pm-button" onClick={() => keeper.change(addMachine(list, c))}>Add</button>}
      </li>
    );
  };
  const trimmed = query.trim();
  const brandEntries = brand === null ? [] : catalog.filter((c) => c.brand === brand);
  let body;
  if (trimmed !== '') {
    const hits = searchCatalog(catalog, trimmed);
    body = hits.length === 0
      ? <p className="pm-plot-note">Nothing matches “{trimmed}”.</p>
      : <ul className="pm-machine-rows">{hits.map((c) => row(c, machineName(c)))}</ul>;
  } else if (brandEntries.length > 0) {
    body = (
      <>
        <button type="button" className="pm-button" onClick={() => setBrand(null)}>‹ All brands</button>
        <h4 className="pm-machine-brand">{brand}</h4>
        <ul className="pm-machine-rows">{brandEntries.map((c) => row(c, c.model || c.brand))}</ul>
      </>
    );
  } else {
    body = (
      <ul className="pm-machine-rows">
        {brandList(catalog).map((b) => {
          const of = catalog.filter((c) => c.brand === b);
          const k = of.filter((c) => added(c.id)).length;
          return (
            <li key={b}>
              <button type="button" className="pm-button pm-machine-brand-button" data-brand={b} onClick={() => setBrand(b)}>
                <span>{b}</span>
                <span className="pm-plot-note">
                  {of.length === 1 ? '1 model' : `${of.length} models`}{k > 0 && ` · ${k} added`}
                </span>
                <span aria-hidden>›</span>
              </button>
            </li>
          );
        })}
      </ul>
    );
  }
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim pm-scrim-over" />
        <Dialog.Content className="pm-dialog pm-machines-dialog">
          <Dialog.Title className="pm-dialog-title">Machines</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            Add the cutters and plotters you own. They then appear as destinations when you plot, each keeping its own settings.
          </Dialog.Description>
          {catalog.length === 0 && <p className="pm-error-line">No machines are available. This build may be damaged.</p>}
          <h3 className="pm-plot-heading">Your machines</h3>
          {list.machines.length === 0
            ? <p className="pm-plot-note">None added yet. Pick a brand below.</p>
            : (
              <ul className="pm-machine-rows" aria-label="Your machines">
                {list.machines.map((m) => {
                  const c = catalog.find((x) => x.id === m.profileId);
                  return (
                    <li key={m.profileId} className="pm-machine-row">
                      <span>{c ? machineName(c) : m.profileId}</span>
                      <button type="button" className="pm-button"
                        onClick={() => keeper.change(removeMachine(list, m.profileId))}>Remove</button>
                    </li>
                  );
                })}
              </ul>
            )}
          <h3 className="pm-plot-heading">Add a machine</h3>
          <input type="search" className="pm-plot-search" placeholder="Search brands and models…"
            aria-label="Search brands and models…" value={query} onChange={(e) => setQuery(e.target.value)} />
          {body}
          <p className="pm-plot-note">
            Machine not listed? Under <b>Generic</b>, add <b>HPGL cutter</b> or <b>G-code plotter</b> and tune it.
            Your settings are saved against it. If you get one working, send the settings in and it can be confirmed
            and added properly.
          </p>
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button pm-button-primary" onClick={close}>Done</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
