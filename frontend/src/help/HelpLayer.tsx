// Everything of the help that is mounted once with the main layout.
import { AboutBox } from './AboutBox';
import { askAboutError } from './assistant';
import { setAssistantHandler } from './AssistantLink';
import { GuideWindow } from './GuideWindow';
import { Launcher } from './Launcher';
import './help.css';

setAssistantHandler(askAboutError);

export function HelpLayer() {
  return (
    <>
      <Launcher />
      <GuideWindow />
      <AboutBox />
    </>
  );
}
