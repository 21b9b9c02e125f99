// Stand-in until the bridge's own outside-link opener lands: replace with the
// `openOutside` export of bridge/plugins.ts and delete this file.
import { openUrl } from '../bridge/plugins';

export const openOutside = (url: string): Promise<void> => openUrl(url).catch(() => undefined);
