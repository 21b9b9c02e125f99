// The guide's sources as the bundler packs them: chapter texts and the
// screenshots' served addresses, keyed by their guide-relative paths.
const chapterModules = import.meta.glob<string>('./guide/*.md', { query: '?raw', import: 'default', eager: true });
const imageModules = import.meta.glob<string>('./guide/images/*.webp', { query: '?url', import: 'default', eager: true });
const legalModules = import.meta.glob<string>('./legal/*.md', { query: '?raw', import: 'default', eager: true });

function keyed(modules: Record<string, string>, prefix: string): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [path, value] of Object.entries(modules)) out[path.replace(prefix, '')] = value;
  return out;
}

export default {
  chapters: keyed(chapterModules, './guide/'),
  images: keyed(imageModules, './guide/'),
  legal: keyed(legalModules, './legal/'),
};
