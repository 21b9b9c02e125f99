import type { ReactNode } from 'react';
import type { Editor } from '../../engine/editor';
import type { RenderItem } from '../../engine/records';

const NONE_OUTLINE = '#8a8f98';

/**
 * The object's render item under its transform, in a view box of its
 * bounds, built as React SVG; `item` when the caller holds it (the canvas's
 * own), else asked of the engine.
 */
export function Thumbnail({ editor, id, item: given }: { editor: Editor; id: number; item?: RenderItem }) {
  const b = editor.objectBounds(id);
  const item = given ?? editor.objectRenderItem(id);
  if (!b || b.length !== 4 || !item) return <svg className="pm-thumb" aria-hidden />;
  const w = Math.max(0.001, b[2] - b[0]), h = Math.max(0.001, b[3] - b[1]);
  const [ta, tb, tc, td, te, tf] = item.transform;
  const matrix = `matrix(${ta} ${tb} ${tc} ${td} ${te} ${tf})`;
  let body: ReactNode;
  if (item.image) {
    const href = editor.imageHref(item.image.key);
    body = href && href.startsWith('data:') ? (
      <image href={href} width={item.image.width} height={item.image.height} preserveAspectRatio="none" />
    ) : null;
  } else {
    const stroke = item.stroke?.color;
    const fillD = item.fill_d ?? item.d;
    body = (
      <>
        {item.fill && <path d={fillD} fill={item.fill} />}
        {item.stroke_band ? <path d={item.stroke_band} fill={stroke ?? '#000000'} />
          : stroke && <path d={item.stroke_d ?? item.d} fill="none" stroke={stroke} strokeWidth={1.25}
            vectorEffect="non-scaling-stroke" />}
        {!item.fill && !item.stroke && <path d={item.d} fill="none" stroke={NONE_OUTLINE} strokeWidth={1}
          vectorEffect="non-scaling-stroke" />}
      </>
    );
  }
  return (
    <svg className="pm-thumb" viewBox={`${b[0]} ${b[1]} ${w} ${h}`} preserveAspectRatio="xMidYMid meet" aria-hidden>
      <g transform={matrix}>{body}</g>
    </svg>
  );
}
