// A module worker: answers with a value from an imported-style computation.
self.onmessage = (e) => self.postMessage({ok: true, echo: e.data});
