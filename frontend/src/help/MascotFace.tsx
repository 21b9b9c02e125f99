// Quibbo: a drag-knife blade holder with a face, drawn inline.
import clsx from 'clsx';

export type Mood = 'happy' | 'cheer' | 'tickled' | 'sorry';

const INK = '#1d2433';

function Eyes({ mood }: { mood: Mood }) {
  if (mood === 'tickled') {
    return (
      <g fill="none" stroke={INK} strokeWidth="2.6" strokeLinecap="round">
        <path d="M34 51 Q39 45 44 51" />
        <path d="M52 51 Q57 45 62 51" />
      </g>
    );
  }
  const pupil = mood === 'sorry' ? 2.2 : 3.2;
  const dx = mood === 'sorry' ? 0 : 0.8;
  return (
    <g className="pm-mascot-eyes">
      {[39, 57].map((cx) => (
        <g key={cx}>
          <circle cx={cx} cy={50} r={6.2} fill="#fff" stroke={INK} strokeWidth="2" />
          <circle cx={cx + dx} cy={50.6} r={pupil} fill={INK} />
          <circle cx={cx + dx + 1.1} cy={49.2} r={1} fill="#fff" />
        </g>
      ))}
      {mood === 'sorry' && (
        <g stroke={INK} strokeWidth="2.2" strokeLinecap="round">
          <path d="M33 41 L43 44" />
          <path d="M63 41 L53 44" />
        </g>
      )}
    </g>
  );
}

function Mouth({ mood }: { mood: Mood }) {
  switch (mood) {
    case 'happy':
      return <path d="M42 61 Q48 67 54 61" fill="none" stroke={INK} strokeWidth="2.4" strokeLinecap="round" />;
    case 'sorry':
      return <path d="M42 65 Q48 60 54 65" fill="none" stroke={INK} strokeWidth="2.4" strokeLinecap="round" />;
    case 'cheer':
      return (
        <g stroke={INK} strokeWidth="2.2" strokeLinejoin="round">
          <path d="M41 60 Q48 71 55 60 Z" fill="#7a2338" />
          <path d="M44.5 64.5 Q48 68.5 51.5 64.5 Q48 62.5 44.5 64.5 Z" fill="#ff8fa3" strokeWidth="0" />
        </g>
      );
    case 'tickled':
      return (
        <g stroke={INK} strokeWidth="2.2" strokeLinejoin="round">
          <path d="M39 58 Q48 74 57 58 Z" fill="#7a2338" />
          <path d="M43 65 Q48 70.5 53 65 Q48 62.5 43 65 Z" fill="#ff8fa3" strokeWidth="0" />
        </g>
      );
  }
}

interface Props {
  size?: number;
  mood?: Mood;
  trail?: boolean;
  blink?: boolean;
  className?: string;
}

export function MascotFace({ size = 40, mood = 'happy', trail = false, blink = false, className }: Props) {
  return (
    <svg className={clsx('pm-mascot', blink && 'pm-mascot-blink', className)} width={size} height={size}
      viewBox="0 0 96 96" role="img" aria-label="Quibbo" style={{ pointerEvents: 'none' }} data-mood={mood}>
      {trail && (
        <path d="M48 92 C60 96 70 88 80 90 S92 84 94 78" fill="none" stroke="#2f7bff" strokeWidth="2.4"
          strokeLinecap="round" strokeDasharray="0.5 5" />
      )}
      <g stroke={INK} strokeWidth="2.4" strokeLinejoin="round">
        <rect x="31" y="5" width="34" height="21" rx="7" fill="#ffb238" />
        <g stroke="#b97a10" strokeOpacity="0.45" strokeWidth="1.6">
          <path d="M40 9 V22" /><path d="M48 9 V22" /><path d="M56 9 V22" />
        </g>
        <rect x="28" y="25" width="40" height="9" rx="3" fill="#2f7bff" />
        <path d="M29 34 H67 L63 74 Q60 82 52 84 L48 92 L44 84 Q36 82 33 74 Z" fill="#eef2f7" />
      </g>
      <path d="M60 36 H66 L62.3 73 Q60 79 55 81 Z" fill="#bcc7d6" />
      <path d="M33 38 L35.5 70" stroke="#fff" strokeWidth="3" strokeLinecap="round" />
      <path d="M29 34 H67 L63 74 Q60 82 52 84 L48 92 L44 84 Q36 82 33 74 Z" fill="none" stroke={INK} strokeWidth="2.4" strokeLinejoin="round" />
      <circle cx="34.5" cy="59" r="4" fill="#ff8fa3" fillOpacity="0.8" />
      <circle cx="61.5" cy="59" r="4" fill="#ff8fa3" fillOpacity="0.8" />
      <Eyes mood={mood} />
      <Mouth mood={mood} />
    </svg>
  );
}
