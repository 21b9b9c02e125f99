// The pause between the parts of a job split at tool changes. It has no
// close button and ignores Escape and outside clicks: the send waits here.
import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useRef } from 'react';
import { type JobTool, shortName } from '../../canvas/toolNames';
import type { MachineEntry } from './options';

export interface PendingPrompt {
  tool: JobTool;
  part: number;
  parts: number;
  answer: (go: boolean) => void;
}

/** The named holder a pen tool runs in, or null. */
export function toolHolderName(tool: JobTool, machine: MachineEntry | null): string | null {
  if (!machine || tool.label !== 'Pen') return null;
  const color = tool.color ?? null;
  const map = machine.penHolders ?? {};
  const id = color !== null && Object.hasOwn(map, color) ? map[color] : machine.penHolder ?? null;
  return (machine.holders ?? []).find((h) => h.id === id)?.name ?? null;
}

export function ToolChangePrompt({ prompt, machine, singleHead }: {
  prompt: PendingPrompt | null; machine: MachineEntry | null; singleHead: boolean;
}) {
  const go = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (prompt) go.current?.focus();
  }, [prompt]);
  if (!prompt) return null;
  const holder = singleHead ? toolHolderName(prompt.tool, machine) : null;
  return (
    <Dialog.Root open>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim pm-scrim-over" />
        <Dialog.Content className="pm-dialog pm-tool-prompt" onEscapeKeyDown={(e) => e.preventDefault()}
          onPointerDownOutside={(e) => e.preventDefault()} onInteractOutside={(e) => e.preventDefault()}
          onOpenAutoFocus={(e) => { e.preventDefault(); go.current?.focus(); }}>
          <Dialog.Title className="pm-dialog-title">Change tool</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            Part {prompt.part} of {prompt.parts} is done. The head has moved clear of the work.
          </Dialog.Description>
          <p className="pm-dialog-text">
            Load{' '}
            <span className="pm-tool-swatch" style={{ background: prompt.tool.color ?? 'transparent' }} aria-hidden />
            <b>{shortName(prompt.tool)}</b>
            {holder !== null && <> in <b>{holder}</b></>}, then press Continue.
          </p>
          <p className="pm-dialog-text">
            {prompt.tool.head && `Only the ${prompt.tool.head} head needs a change; leave the other head as it is. `}
            Do not move the material or set a new origin: the rest of the job is positioned from where this one
            started. Stop ends the job here and leaves the machine as it would be at the end of any job.
          </p>
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button pm-button-danger" onClick={() => prompt.answer(false)}>Stop job</button>
            <button ref={go} type="button" className="pm-button pm-button-primary" onClick={() => prompt.answer(true)}>
              Continue
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
