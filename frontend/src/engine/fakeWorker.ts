// For unit tests of the worker clients: a worker that records what it is
// sent and answers when the test tells it to.
export class FakeWorker<Request, Answer> {
  posted: { message: Request; transfer: Transferable[] }[] = [];
  terminated = false;
  onmessage: ((event: MessageEvent<Answer>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  postMessage(message: Request, transfer: Transferable[] = []) {
    this.posted.push({ message, transfer });
  }
  terminate() {
    this.terminated = true;
  }
  answer(a: Answer) {
    this.onmessage?.({ data: a } as MessageEvent<Answer>);
  }
}
