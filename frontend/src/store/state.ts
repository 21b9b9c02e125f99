// The records the editor store holds.
import type { Editor } from '../engine/editor';
import type { DocSettings, Guide, Point, ViewSettings } from '../engine/records';
import type { PrefValues } from './prefs';

/** The view of one project; guides carry the store's own ids. */
export type ProjectView = Omit<ViewSettings, 'guides'> & { guides: Guide[] };

export interface Project {
  id: number;
  editor: Editor;
  name: string;
  docPath: string | null;
  dirty: boolean;
  view: ProjectView;
  settings: DocSettings;
}

export interface NodeRef {
  si: number;
  ai: number;
}

export interface WeedSession {
  boxId: number;
  ids: number[];
  rect: [number, number, number, number];
  gap: number;
  lines: unknown[];
  selected: number | null;
}

export interface ModelPanel {
  open: boolean;
  path: string | null;
  nonce: number;
}

export interface MachinesState {
  machines: unknown[];
  activeId: string | null;
}

export const DIALOG_FLAGS = [
  'weedBoxOpen', 'packagingOpen', 'knockoutOpen', 'bridgeOpen', 'silhouetteOpen', 'invertOpen',
  'imagePathOpen', 'printOpen', 'joinOpen', 'cutCheckOpen', 'colorLayersOpen', 'colorChooserOpen',
  'googleFontsOpen', 'libraryOpen', 'kerningOpen', 'offsetOpen', 'simplifyOpen', 'plotSettingsOpen',
  'nestOpen',
  'vectorizeOpen',
] as const;
export type DialogFlag = (typeof DIALOG_FLAGS)[number];

export type ArrayType = 'x' | 'y' | 'xy' | 'circle' | 'path';
export type Paint = 'fill' | 'stroke';

export interface StoreState extends PrefValues, Record<DialogFlag, boolean> {
  projects: Project[];
  activeProject: number;
  selectedIds: number[];
  selectedId: number | null;
  nodeSelIds: NodeRef[];
  nodeSel: NodeRef | null;
  tool: string;
  previousTool: string;
  revision: number;
  /**
   * Changes exactly when the active document may have changed: an engine
   * edit the store has seen, or another tab made active. Views that read
   * the engine follow it; selection, tools and dialog flags leave it.
   */
  docChange: number;
  showStart: boolean;
  machines: MachinesState;
  previewToolpath: unknown;
  regMarkOverlay: unknown;
  cutHeat: unknown;
  printerMargins: unknown;
  arrayOpen: boolean;
  arrayType: ArrayType;
  pickArrayPath: boolean;
  arrayPathId: number | null;
  modelPanel: ModelPanel;
  pickPathFor: number | null;
  pickPathPurpose: string;
  roundSession: unknown;
  warpSession: unknown;
  pickWarpPath: boolean;
  cropRect: unknown;
  weedSession: WeedSession | null;
  activePaint: Paint;
  colorChooserTarget: string;
  lastAutosaveAt: number | null;
  /** The file import under way, shown with a Cancel until it ends; null when none runs. */
  importing: ImportProgress | null;
  /** Read from the active engine document at each update. */
  activeSheet: number;
  sheetNames: string[];
}

export interface ImportProgress {
  /** Counts the imports of the launch; the one shown is the latest. */
  id: number;
  /** The file's base name. */
  name: string;
  /** The worker's importer has started reading the file. */
  reading: boolean;
}

export interface ViewControls {
  zoomIn(): void;
  zoomOut(): void;
  zoomToFit(): void;
  zoomToSelection(): void;
  zoomToObjects(ids: number[]): void;
}

export type { Point };
