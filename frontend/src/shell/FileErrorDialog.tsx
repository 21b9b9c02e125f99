import * as Dialog from '@radix-ui/react-dialog';
import { createContext, type ReactNode, useCallback, useContext, useState } from 'react';
import { failureText } from '../bridge/invoke';
import { AssistantLink } from '../help/AssistantLink';

export interface FileError {
  /** What was being done, e.g. "open “sign.kv”". */
  doing: string;
  sentence: string;
}

const ShowFileError = createContext<(doing: string, failure: unknown) => void>(() => {});
const ShowFileNote = createContext<(title: string, sentence: string) => void>(() => {});

export function useShowFileError() {
  return useContext(ShowFileError);
}

/** A sentence beside a file action that did succeed (a file imported only in part). */
export function useShowFileNote() {
  return useContext(ShowFileNote);
}

/** The file error dialog of the File menu's actions; the sentence is shown verbatim. */
export function FileErrorProvider({ children }: { children: ReactNode }) {
  const [error, setError] = useState<FileError | null>(null);
  const [note, setNote] = useState<{ title: string; sentence: string } | null>(null);
  const show = useCallback((doing: string, failure: unknown) => {
    setError({ doing, sentence: failureText(failure) });
  }, []);
  const showNote = useCallback((title: string, sentence: string) => setNote({ title, sentence }), []);
  return (
    <ShowFileError.Provider value={show}>
      <ShowFileNote.Provider value={showNote}>
        {children}
        <Dialog.Root open={note !== null} onOpenChange={(open) => !open && setNote(null)}>
          <Dialog.Portal>
            <Dialog.Overlay className="pm-scrim" />
            <Dialog.Content className="pm-dialog pm-file-note">
              <Dialog.Title className="pm-dialog-title">{note?.title}</Dialog.Title>
              <Dialog.Description className="pm-dialog-text">{note?.sentence}</Dialog.Description>
              <div className="pm-dialog-buttons">
                <Dialog.Close className="pm-button">Close</Dialog.Close>
              </div>
            </Dialog.Content>
          </Dialog.Portal>
        </Dialog.Root>
        <Dialog.Root open={error !== null} onOpenChange={(open) => !open && setError(null)}>
          <Dialog.Portal>
            <Dialog.Overlay className="pm-scrim" />
            <Dialog.Content className="pm-dialog pm-file-error">
              <Dialog.Title className="pm-dialog-title">Could not {error?.doing}</Dialog.Title>
              <Dialog.Description className="pm-dialog-text">
                The file was left untouched. Nothing in your open documents has changed.
              </Dialog.Description>
              <p className="pm-error-line">{error?.sentence}</p>
              <AssistantLink error={error?.sentence} area="file" />
              <div className="pm-dialog-buttons">
                <Dialog.Close className="pm-button">Close</Dialog.Close>
              </div>
            </Dialog.Content>
          </Dialog.Portal>
        </Dialog.Root>
      </ShowFileNote.Provider>
    </ShowFileError.Provider>
  );
}

export function quotedName(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  return `\u201c${name}\u201d`;
}

export type FileAction =
  | { kind: 'open'; path?: string }
  | { kind: 'import'; path?: string; filter: string }
  | { kind: 'save'; path?: string }
  | { kind: 'export'; format: string }
  | { kind: 'exportFor'; preset: string }
  | { kind: 'report' };

/** What the title says was being done: "Could not " + this. */
export function fileActionText(action: FileAction): string {
  switch (action.kind) {
    case 'open': return action.path ? `open ${quotedName(action.path)}` : 'open that file';
    case 'import': return action.path ? `import ${quotedName(action.path)}` : `import that ${action.filter} file`;
    case 'save': return action.path ? `save ${quotedName(action.path)}` : 'save that file';
    case 'export': return `export ${action.format.toUpperCase()}`;
    case 'exportFor': return `export for ${action.preset}`;
    case 'report': return 'save the process report';
  }
}
