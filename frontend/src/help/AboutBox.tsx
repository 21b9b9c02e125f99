// Help → About: the version and the documents that govern the app's use.
import * as Dialog from '@radix-ui/react-dialog';
import clsx from 'clsx';
import { useEffect, useState, useSyncExternalStore } from 'react';
import { appVersion } from '../bridge/commands';
import { sharedValue } from '../store/sharedValue';
import { chapterFiles } from './guide';
import { Markdown } from './markdown';

export const PUBLISHER = 'Fenwoldtrix';

export const LEGAL_DOCUMENTS: readonly { label: string; text: string }[] = [
  { label: 'Privacy Policy', text: chapterFiles.legal['01-privacy-policy.md'] ?? '' },
  { label: 'Terms of Service', text: chapterFiles.legal['02-terms-of-service.md'] ?? '' },
];

// Kept while the page runs: the box reopens on the same tab and version.
const open = sharedValue(false);
let tab = 0;
let version: string | null = null;

export const openAbout = (): void => open.set(true);

export function AboutBox() {
  const isOpen = useSyncExternalStore(open.subscribe, open.get);
  const [, redraw] = useState(0);

  useEffect(() => {
    if (!isOpen || version !== null) return;
    let wanted = true;
    appVersion().then((v) => {
      if (!wanted) return;
      version = v;
      redraw((n) => n + 1);
    }, () => {});
    return () => {
      wanted = false;
    };
  }, [isOpen]);

  const doc = LEGAL_DOCUMENTS[tab];
  return (
    <Dialog.Root open={isOpen} onOpenChange={open.set}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim pm-help-scrim" />
        <Dialog.Content className="pm-dialog pm-about">
          <Dialog.Title className="pm-dialog-title">About Korvantile{version ? ` ${version}` : ''}</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            Published by {PUBLISHER}. These documents govern your use of the app.
          </Dialog.Description>
          <div className="pm-about-tabs" role="tablist">
            {LEGAL_DOCUMENTS.map((d, i) => (
              <button key={d.label} type="button" role="tab" aria-selected={i === tab}
                className={clsx('pm-button', i === tab && 'pm-on')} onClick={() => {
                  tab = i;
                  redraw((n) => n + 1);
                }}>
                {d.label}
              </button>
            ))}
          </div>
          <div className="pm-about-doc" role="tabpanel" aria-label={doc.label}>
            <Markdown text={doc.text} />
          </div>
          <div className="pm-dialog-buttons">
            <Dialog.Close className="pm-button">Close</Dialog.Close>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
