import { useEffect, useState } from 'react';
import { initEngine } from '../engine/loader';

/**
 * Once the drawing engine has stopped (it aborted), a line across the window
 * says so for as long as the page lives: the tabs can still be saved as they
 * last were, but nothing can be drawn or edited any more.
 */
export function EngineStoppedNotice() {
  const [sentence, setSentence] = useState<string | undefined>();
  useEffect(() => {
    let unsubscribe: (() => void) | undefined;
    let live = true;
    void initEngine().then((engine) => {
      if (!live) return;
      setSentence(engine.stopped?.());
      unsubscribe = engine.onStop?.((s) => setSentence(s));
    });
    return () => {
      live = false;
      unsubscribe?.();
    };
  }, []);
  if (!sentence) return null;
  return <p className="pm-engine-stopped" role="alert">{sentence}</p>;
}
