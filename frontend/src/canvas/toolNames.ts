// How a job's tools are named wherever the toolpath is shown: the canvas
// marks, the cut preview and the tool sequence.

export interface JobTool {
  label: string;
  color?: string | null;
  head?: string | null;
  objects?: readonly string[];
}

/** The tool's object names: equal names merged as "{name} ×{k}", the first n joined, " +{rest} more" after. */
export function objectList(tool: JobTool, n = 4): string {
  const counts = new Map<string, number>();
  for (const name of tool.objects ?? []) counts.set(name, (counts.get(name) ?? 0) + 1);
  const names = [...counts].map(([name, k]) => (k > 1 ? `${name} ×${k}` : name));
  const shown = names.slice(0, n).join(', ');
  return names.length > n ? `${shown} +${names.length - n} more` : shown;
}

export function toolTitle(tool: JobTool): string {
  return tool.head ? `${tool.label} (${tool.head})` : tool.label;
}

export function shortName(tool: JobTool, n = 4): string {
  const list = objectList(tool, n);
  return list ? `${toolTitle(tool)}: ${list}` : toolTitle(tool);
}

export function fullText(tool: JobTool): string {
  let text = tool.color ? `${tool.label} ${tool.color}` : tool.label;
  if (tool.head) text += ` (${tool.head})`;
  const list = objectList(tool);
  return list ? `${text}: ${list}` : text;
}

function sameTool(a: JobTool, b: JobTool): boolean {
  return a.label === b.label && (a.color ?? null) === (b.color ?? null) && (a.head ?? null) === (b.head ?? null);
}

/** The tool's 1-based place in the job's tools; one past the end when it is not there. */
export function stepNumber(tools: readonly JobTool[], tool: JobTool): number {
  const i = tools.findIndex((t) => sameTool(t, tool));
  return i < 0 ? tools.length + 1 : i + 1;
}
