import { MascotFace } from './MascotFace';

export type AssistantArea = 'file' | 'plot' | 'print' | 'update';

type AskAssistant = (errorText: string, area: AssistantArea) => void;

let ask: AskAssistant = () => {};

/** The help assistant registers how it takes a question about a failure. */
export function setAssistantHandler(handler: AskAssistant): void {
  ask = handler;
}

interface Props {
  error: string | null | undefined;
  area: AssistantArea;
  label?: string;
}

/** A button after a failure's sentence that asks the assistant about it; nothing without a failure. */
export function AssistantLink({ error, area, label = 'Ask Quibbo about this' }: Props) {
  if (!error) return null;
  return (
    <button type="button" className="pm-button pm-assistant-link" aria-label={label} onClick={() => ask(error, area)}>
      <MascotFace size={18} />
      {label}
    </button>
  );
}
