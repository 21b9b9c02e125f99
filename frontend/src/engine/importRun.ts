// What an import worker does with its engine: one file read into a new
// document the size the page asked for, answered as compact project text in
// bytes, in the pieces the engine wrote it in (the worker hands their
// buffers over, so nothing is copied, joined or decoded on the way), or as
// the sentence of the failure.
import type { Editor, Engine } from './editor';
import { type ImportAnswer, importFailureText, type ImportRequest } from './importMessages';

type ImportInput = Pick<ImportRequest, 'kind' | 'content' | 'fileName' | 'width' | 'height' | 'svgDpi' | 'fitArtboard'>;

function load(editor: Editor, input: ImportInput): void {
  const { content, fileName } = input;
  if (typeof content === 'string') {
    if (input.kind === 'svg') editor.loadSvg(content, input.svgDpi, input.fitArtboard, fileName);
    else editor.loadDxf(content, fileName);
    return;
  }
  const bytes = new Uint8Array(content);
  if (input.kind === 'pdf') editor.loadPdf(bytes, fileName);
  else if (input.kind === 'eps') editor.loadEps(bytes, fileName);
  else editor.loadAi(bytes, fileName);
}

export function runImport(engine: Engine, input: ImportInput): ImportAnswer {
  let editor: Editor | null = null;
  try {
    editor = engine.createEditor(input.width, input.height);
    // Nothing is undone here: the page's engine keeps the history.
    editor.keepNoHistory();
    load(editor, input);
    const note = editor.importNote();
    return { type: 'imported', project: editor.toJsonCompactChunks(), ...(note ? { note } : {}) };
  } catch (thrown) {
    return { type: 'failed', message: importFailureText(thrown) };
  } finally {
    // An engine that aborted cannot free anything any more.
    try {
      editor?.free();
    } catch {
      // the worker ends after its answer anyway
    }
  }
}
