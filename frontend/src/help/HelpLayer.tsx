// Everything of the help that is mounted once with the main layout.
import { AboutBox } from './AboutBox';
import { SupportDialog } from '../dialogs/support/SupportDialog';
import { UpdateDialog } from '../dialogs/update/UpdateDialog';
import { chapterFiles, parseGuide } from './guide';
import { buildIndex, rankGuide } from './search';
import { askAboutError } from './assistant';
import { setAssistantHandler } from './AssistantLink';
import { GuideWindow } from './GuideWindow';
import { Launcher } from './Launcher';
import './help.css';

setAssistantHandler(askAboutError);

// The page-test build lets the benchmark time the search on the real guide.
if (import.meta.env.MODE === 'e2e') {
  (window as unknown as Record<string, unknown>).__kvHelp = { chapterFiles, parseGuide, buildIndex, rankGuide };
}

export function HelpLayer() {
  return (
    <>
      <Launcher />
      <GuideWindow />
      <AboutBox />
      <SupportDialog />
      <UpdateDialog />
    </>
  );
}
