import { useEffect, useState } from 'react';
import { crashDetail } from './crashDetail';
import { CrashScreen } from './CrashScreen';

/**
 * Uncaught script errors and unhandled rejections show the crash screen over
 * the running interface; while one is shown, later ones do not replace it.
 */
export function WindowErrorOverlay() {
  const [detail, setDetail] = useState<string | null>(null);
  useEffect(() => {
    const show = (failure: unknown) => setDetail((current) => current ?? crashDetail(failure));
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
