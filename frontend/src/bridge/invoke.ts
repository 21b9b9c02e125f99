// The one command call: a name and one argument object, forwarded unchanged.
import { ipc } from './ipc';

export function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> = {},
  options?: unknown,
): Promise<T> {
  return ipc().invoke(cmd, args, options) as Promise<T>;
}

/** "plugin:" + group + "|" + command. */
export function pluginCommand(group: string, command: string): string {
  return `plugin:${group}|${command}`;
}

export function invokePlugin<T = unknown>(
  group: string,
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  return invoke<T>(pluginCommand(group, command), args);
}

/** The sentence a failure shows: text as it is, an error's message, else its text form. */
export function failureText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  if (typeof failure === 'object' && failure !== null && 'message' in failure &&
      typeof (failure as { message: unknown }).message === 'string') {
    return (failure as { message: string }).message;
  }
  return String(failure);
}

/** Turns a byte answer (a list of numbers or a buffer) into a byte array. */
export function toByteArray(answer: unknown): Uint8Array {
  if (answer instanceof Uint8Array) return answer;
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (ArrayBuffer.isView(answer)) {
    return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  }
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  return new Uint8Array(0);
}
