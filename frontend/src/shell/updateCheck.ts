// The silent update check after start: once per launch, after the Start
// screen has gone, while the preference allows it. Only an available update
// is kept, for the update dialog to offer; failures are not shown.
import { checkForUpdate } from '../bridge/commands';

export type UpdateInfo = Awaited<ReturnType<typeof checkForUpdate>>;

export function createUpdateCheck(check: () => Promise<UpdateInfo> = checkForUpdate) {
  let started = false;
  let offer: UpdateInfo | null = null;
  const listeners = new Set<() => void>();
  return {
    offer: (): UpdateInfo | null => offer,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    dismiss(): void {
      offer = null;
      for (const l of [...listeners]) l();
    },
    async run(): Promise<void> {
      if (started) return;
      started = true;
      try {
        const info = await check();
        if (!info?.available) return;
        offer = info;
        for (const l of [...listeners]) l();
      } catch {
        // A silent check says nothing when it fails; Help offers the check again.
      }
    },
  };
}

export const updateCheck = createUpdateCheck();
