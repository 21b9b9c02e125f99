// The update dialog's texts and its flow: idle → checking → result →
// (installing → result). The commands come in as functions so the flow runs
// the same against the shell and in tests.
import type { UpdateInfo } from '../../shell/updateCheck';

export type { UpdateInfo };
export type UpdatePhase = 'idle' | 'checking' | 'result' | 'installing';

export interface UpdateProgress {
  downloaded: number;
  total: number | null;
}

export interface UpdateState {
  phase: UpdatePhase;
  info: UpdateInfo | null;
  error: string | null;
  progress: UpdateProgress | null;
  /** This opening has been checked (by the user or by the launch check). */
  checked: boolean;
}

export const IDLE: UpdateState = { phase: 'idle', info: null, error: null, progress: null, checked: false };

/** An offer needs a version: a falsy one means nothing is offered. */
export const isOffered = (info: UpdateInfo | null): boolean => !!info && info.available && !!info.version;

export function byteText(n: number): string {
  if (n < 1024) return `${Math.max(0, Math.floor(n))} B`;
  if (n < 1048576) return `${(n / 1024).toFixed(0)} KB`;
  return `${(n / 1048576).toFixed(1)} MB`;
}

const knownTotal = (p: UpdateProgress): p is { downloaded: number; total: number } =>
  typeof p.total === 'number' && Number.isFinite(p.total) && p.total > 0;

export function progressText(p: UpdateProgress | null): string {
  if (p && knownTotal(p)) return `Downloading ${byteText(p.downloaded)} of ${byteText(p.total)}\u2026`;
  if (p && p.downloaded > 0) return `Downloading ${byteText(p.downloaded)}\u2026`;
  return 'Starting download\u2026';
}

/** The bar's width in percent; 8 while the total is unknown. */
export function barPercent(p: UpdateProgress | null): number {
  if (!p || !knownTotal(p)) return 8;
  return Math.max(0, Math.min(100, (p.downloaded / p.total) * 100));
}

/** The payload of one progress event, numbers checked. */
export function readProgress(payload: unknown): UpdateProgress | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const { downloaded, total } = payload as Record<string, unknown>;
  if (typeof downloaded !== 'number' || !Number.isFinite(downloaded)) return null;
  return { downloaded, total: typeof total === 'number' && Number.isFinite(total) ? total : null };
}

export function titleText(s: UpdateState): string {
  return isOffered(s.info) ? `Korvantile ${s.info!.version} is available` : 'Updates';
}

export function descriptionText(s: UpdateState): string {
  return isOffered(s.info)
    ? `You have ${s.info!.currentVersion}. Updating downloads the new version and restarts the app.`
    : 'Checking with the Korvantile update server.';
}

/** "… is the latest version." after a check that found nothing and did not fail. */
export function latestText(s: UpdateState): string | null {
  if (s.phase !== 'result' || s.error !== null || !s.info || isOffered(s.info)) return null;
  return `Korvantile ${s.info.currentVersion} is the latest version.`;
}

/** Release notes come unsigned from the update server: the dialog shows at most this many bytes of them. */
export const NOTES_LIMIT = 64 * 1024;
export const NOTES_CUT_NOTE = '> The rest of the release notes is not shown: they are longer than 64 KiB.';

/**
 * The release notes the dialog shows: none without an offer; past the limit
 * the notes are cut at their last line break within it (mid-line when there
 * is none) and end with a note saying so.
 */
export function notesShown(info: UpdateInfo | null): string | null {
  if (!isOffered(info) || !info!.notes) return null;
  const notes = info!.notes;
  const bytes = new TextEncoder().encode(notes);
  if (bytes.length <= NOTES_LIMIT) return notes;
  // A character cut in two decodes as U+FFFD: dropped.
  let kept = new TextDecoder().decode(bytes.subarray(0, NOTES_LIMIT)).replace(/\uFFFD+$/, '');
  const lineEnd = kept.lastIndexOf('\n');
  if (lineEnd > 0) kept = kept.slice(0, lineEnd);
  return `${kept}\n\n${NOTES_CUT_NOTE}`;
}

export interface UpdateDeps {
  check(): Promise<UpdateInfo>;
  install(): Promise<unknown>;
  /** Listens to the download's progress; the answer stops listening. */
  listen(onProgress: (payload: unknown) => void): Promise<() => void>;
  /** Writes the recovery snapshot the restart will offer back. */
  keepWork(): Promise<unknown>;
  failureText(failure: unknown): string;
}

/** The dialog's state with its steps; each change is handed to `changed`. */
export function createUpdateFlow(deps: UpdateDeps, changed: (s: UpdateState) => void) {
  let state = IDLE;
  const set = (patch: Partial<UpdateState>) => {
    state = { ...state, ...patch };
    changed(state);
  };
  return {
    get: (): UpdateState => state,
    /** The launch check's offer: shown as a result without asking again. */
    offer(info: UpdateInfo): void {
      set({ phase: 'result', info, error: null, checked: true });
    },
    /** The user's opening: checks unless this opening already has. */
    async open(): Promise<void> {
      if (state.checked || state.phase === 'checking' || state.phase === 'installing') return;
      await this.check();
    },
    async check(): Promise<void> {
      if (state.phase === 'checking' || state.phase === 'installing') return;
      set({ phase: 'checking', error: null, checked: true });
      try {
        set({ phase: 'result', info: await deps.check() });
      } catch (failure) {
        set({ phase: 'result', error: deps.failureText(failure) });
      }
    },
    async install(): Promise<void> {
      if (state.phase === 'installing' || !isOffered(state.info)) return;
      set({ phase: 'installing', error: null, progress: { downloaded: 0, total: null } });
      let stop: (() => void) | null = null;
      try {
        // Unsaved work must survive the restart that a successful install ends in.
        await deps.keepWork();
        stop = await deps.listen((payload) => {
          const progress = readProgress(payload);
          if (progress && state.phase === 'installing') set({ progress });
        }).catch(() => null);
        await deps.install();
        set({ phase: 'result', info: state.info && { ...state.info, available: false } });
      } catch (failure) {
        set({ phase: 'result', error: deps.failureText(failure) });
      } finally {
        stop?.();
      }
    },
    /** Closing is refused while installing. */
    close(): boolean {
      if (state.phase === 'installing') return false;
      set(IDLE);
      return true;
    },
  };
}

export type UpdateFlow = ReturnType<typeof createUpdateFlow>;
