// The Help menu and the toolbar's Quibbo button.
import { CircleHelp } from 'lucide-react';
import { action, type MenuEntry, SEPARATOR } from '../shell/menu/entries';
import { Menu } from '../shell/menu/Menu';
import { tour } from '../shell/tour/tourState';
import { openAbout } from './AboutBox';
import { openChat, openGuide } from './assistant';
import { MascotFace } from './MascotFace';
import { openSupportForm, supportFormAvailable } from './supportForm';
import { openUpdateDialog } from '../dialogs/update/UpdateDialog';

export function helpMenuEntries(): MenuEntry[] {
  return [
    action('Ask Quibbo…', openChat),
    action('User guide…', openGuide),
    action('Guided tour…', tour.start),
    action('Contact & feedback…', () => openSupportForm(), { disabled: !supportFormAvailable }),
    SEPARATOR,
    action('Check for updates…', openUpdateDialog),
    action('About', openAbout),
  ];
}

export function HelpMenu() {
  return <Menu label="Help" icon={<CircleHelp aria-hidden />} entries={helpMenuEntries} />;
}

export function AssistantButton() {
  return (
    <button type="button" className="pm-icon-button pm-quibbo-button" title="Ask Quibbo (answers from the user guide)"
      aria-label="Ask Quibbo" onClick={openChat}>
      <MascotFace size={22} />
    </button>
  );
}
