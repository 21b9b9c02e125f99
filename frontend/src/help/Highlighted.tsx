import { Fragment } from 'react';

/** Text with each match of the question's pattern shown as a mark. */
export function Highlighted({ text, pattern }: { text: string; pattern: RegExp | null }) {
  if (!pattern) return <>{text}</>;
  pattern.lastIndex = 0;
  const parts = text.split(pattern);
  return (
    <>
      {parts.map((part, i) => (i % 2 ? <mark key={i} className="pm-help-mark">{part}</mark> : <Fragment key={i}>{part}</Fragment>))}
    </>
  );
}
