// The hand-over to the support form, for the help's buttons and menu.
export const supportFormAvailable = true;

export { openSupportForm } from '../dialogs/support/SupportDialog';
