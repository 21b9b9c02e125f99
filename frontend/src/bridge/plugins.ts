// The few shell plugin calls the front end makes.
import { invokePlugin, toByteArray } from './invoke';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
}

export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
}

export function openDialog(options: OpenDialogOptions): Promise<string | null> {
  return invokePlugin<string | null>('dialog', 'open', { options: Object.freeze({ ...options }) });
}

export function saveDialog(options: SaveDialogOptions): Promise<string | null> {
  return invokePlugin<string | null>('dialog', 'save', { options: Object.freeze({ ...options }) });
}

/** Reads a file by path or file URL; other URLs are refused before the call. */
export async function readFile(path: string | URL, options?: Record<string, unknown>): Promise<Uint8Array> {
  const text = path instanceof URL ? path.href : path;
  // Any scheme counts, with or without "//" (data:, blob:, mailto:); a scheme
  // of two letters or more so that no path is taken for one.
  if (path instanceof URL || /^[a-z][a-z0-9+.-]+:/i.test(text)) {
    if (!text.toLowerCase().startsWith('file:')) throw 'Must be a file URL.';
  }
  return toByteArray(await invokePlugin('fs', 'read_file', { path: text, options }));
}

export function openUrl(url: string, withProgram?: string): Promise<void> {
  return invokePlugin<void>('opener', 'open_url', { url, with: withProgram });
}

/**
 * Opens an outside link (http, https, mailto, tel) in the system's program
 * for it. Never rejects: a refused or failed opening is logged, since a link
 * click has nobody to answer.
 */
export async function openOutside(url: string): Promise<void> {
  try {
    await openUrl(url);
  } catch (failure) {
    console.warn('could not open link:', url, failure);
  }
}

export function shellVersion(): Promise<string> {
  return invokePlugin<string>('app', 'version');
}
