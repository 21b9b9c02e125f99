/**
 * The crash screen's detail: "Name: message" and the stack for an error,
 * the text form of anything else, then the component stack when known.
 */
export function crashDetail(failure: unknown, componentStack?: string | null): string {
  let text: string;
  if (failure instanceof Error) {
    text = `${failure.name}: ${failure.message}`;
    if (failure.stack) text += `\n\n${failure.stack}`;
  } else {
    text = String(failure);
  }
  if (componentStack) text += `\n\n${componentStack}`;
  return text;
}
