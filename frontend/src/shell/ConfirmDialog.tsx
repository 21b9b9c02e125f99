import * as Dialog from '@radix-ui/react-dialog';

/** A question with a keep button and one destructive answer; closed by the keep button, Escape or the scrim. */
export function ConfirmDialog({ open, title, text, keep, confirm, onConfirm, onClose }: {
  open: boolean; title: string; text: string; keep: string; confirm: string;
  onConfirm: () => void; onClose: () => void;
}) {
  return (
    <Dialog.Root open={open} onOpenChange={(o) => !o && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog">
          <Dialog.Title className="pm-dialog-title">{title}</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">{text}</Dialog.Description>
          <div className="pm-dialog-buttons">
            <Dialog.Close className="pm-button">{keep}</Dialog.Close>
            <button type="button" className="pm-button pm-button-danger" onClick={() => {
              onConfirm();
              onClose();
            }}>{confirm}</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
