// The crash-recovery snapshot as the front end reads and writes it.
import { readRecovery, type RecoveryEntry, type RecoveryProject, type RecoverySnapshot } from '../bridge/commands';
import { projectText } from '../store/latestRequest';
import type { Project } from '../store/state';
import { baseName } from '../store/units';
import { hasContent } from './snapshotContent';

export { hasContent };

/** Every dirty tab with content, in tab order, except the one left out. */
export function entriesToSave(projects: readonly Project[], leaveOut?: Project): RecoveryEntry[] {
  const entries: RecoveryEntry[] = [];
  for (const p of projects) {
    if (!p.dirty || p === leaveOut) continue;
    const { doc, content } = projectText(p.editor);
    if (content) entries.push({ docPath: p.docPath, doc });
  }
  return entries;
}

/** The snapshot worth offering: entries without content dropped; none left is null. */
export async function readOfferedSnapshot(): Promise<RecoverySnapshot | null> {
  let snapshot: RecoverySnapshot | null;
  try {
    snapshot = await readRecovery();
  } catch {
    return null;
  }
  if (!snapshot || !Array.isArray(snapshot.projects)) return null;
  const projects = snapshot.projects.filter((p) => typeof p?.doc === 'string' && hasContent(p.doc));
  return projects.length ? { ...snapshot, projects } : null;
}

export function recoveryWhat(projects: readonly RecoveryProject[]): string {
  const nameOf = (p: RecoveryProject, untitled: string) => (p.docPath ? baseName(p.docPath) : untitled);
  if (projects.length === 1) return nameOf(projects[0], 'an untitled document');
  return `${projects.length} documents (${projects.map((p) => nameOf(p, 'untitled')).join(', ')})`;
}

export function recoveryWhen(savedAtSeconds: number, nowMs: number): string {
  const seconds = Math.max(0, Math.floor(nowMs / 1000 - savedAtSeconds));
  if (seconds < 90) return 'less than a minute ago';
  const about = (n: number, unit: string) => `about ${n} ${unit}${n === 1 ? '' : 's'} ago`;
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return about(minutes, 'minute');
  const hours = Math.round(seconds / 3600);
  if (hours < 24) return about(hours, 'hour');
  return about(Math.round(seconds / 86400), 'day');
}

export function recoveryText(snapshot: RecoverySnapshot, nowMs: number): string {
  const several = snapshot.projects.length > 1;
  return `Korvantile autosaved ${recoveryWhat(snapshot.projects)} ${recoveryWhen(snapshot.savedAt, nowMs)}, ` +
    `and those changes were never saved to a file. You can restore them${several ? ' as tabs' : ''} or start fresh.`;
}
