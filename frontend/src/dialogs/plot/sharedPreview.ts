// One `plot_preview` in flight per question: after every edit the Cut
// preview and the artboard overlay ask the same thing at once, and a long
// project costs the native side seconds to read.
import { type JobRequest, plotPreview } from '../../bridge/commands';
import type { PackedToolpath } from '../../bridge/packedToolpath';

let inFlight: { docJson: string | Blob; key: string; answer: Promise<PackedToolpath> } | null = null;

/**
 * `plot_preview`, joining a request still in flight for the same project
 * text, options and objects. Nothing is kept once answered, so an answer
 * lives only as long as its readers hold it.
 */
export function sharedPlotPreview(req: JobRequest): Promise<PackedToolpath> {
  const key = JSON.stringify([req.options, req.only]);
  // The project text is the one cached per engine change, so the same text is usually the same string.
  if (inFlight && inFlight.key === key && inFlight.docJson === req.docJson) return inFlight.answer;
  const entry = { docJson: req.docJson, key, answer: plotPreview(req) };
  inFlight = entry;
  const done = () => {
    if (inFlight === entry) inFlight = null;
  };
  entry.answer.then(done, done);
  return entry.answer;
}
