import { useEffect, useState } from 'react';
import { crashDetail } from './crashDetail';
import { CrashScreen } from './CrashScreen';
import { ENGINE_STOPPED } from '../engine/binding';

/**
 * Uncaught script errors and unhandled rejections show the crash screen over
 * the running interface; while one is shown, later ones do not replace it.
 * Calls into an engine that has stopped are not shown: the notice of the stop
 * stands for them, and the tabs stay usable for saving.
 */
export function WindowErrorOverlay() {
  const [detail, setDetail] = useState<string | null>(null);
  useEffect(() => {
    const show = (failure: unknown) => {
      if (failure === ENGINE_STOPPED) return;
      setDetail((current) => current ?? crashDetail(failure));
    };
    const onError = (e: ErrorEvent) => show(e.error ?? e.message);
    const onRejection = (e: PromiseRejectionEvent) => show(e.reason);
    window.addEventListener('error', onError);
    window.addEventListener('unhandledrejection', onRejection);
    return () => {
      window.removeEventListener('error', onError);
      window.removeEventListener('unhandledrejection', onRejection);
    };
  }, []);
  return detail === null ? null : <CrashScreen detail={detail} onDismiss={() => setDetail(null)} />;
}
