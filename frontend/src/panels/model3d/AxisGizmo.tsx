import { type ModelView } from './model3dPlan';

const AXES = [
  { name: 'X', v: [1, 0, 0], color: '#e0796f' },
  { name: 'Y', v: [0, 1, 0], color: '#22c55e' },
  { name: 'Z', v: [0, 0, 1], color: '#8ab4ff' },
] as const;

/** The model's axes as the view shows them (the same projection as the slicer's). */
export function AxisGizmo({ view, up }: { view: ModelView; up: 'z' | 'y' }) {
  const rad = Math.PI / 180;
  const a = view.azimuth * rad, e = view.elevation * rad, r = view.roll * rad;
  const v = [Math.cos(e) * Math.cos(a), Math.cos(e) * Math.sin(a), Math.sin(e)];
  const len = Math.hypot(v[1], v[0]);
  let right = len > 1e-12 ? [-v[1] / len, v[0] / len, 0] : [-Math.sin(a), Math.cos(a), 0];
  let upv = [v[1] * right[2] - v[2] * right[1], v[2] * right[0] - v[0] * right[2], v[0] * right[1] - v[1] * right[0]];
  [right, upv] = [right.map((x, i) => x * Math.cos(r) + upv[i] * Math.sin(r)), upv.map((x, i) => x * Math.cos(r) - right[i] * Math.sin(r))];
  const dot = (p: readonly number[], q: number[]) => p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
  // With Y up the file's axes stand as (x, -z, y) in the view.
  const mapped = (p: readonly number[]) => (up === 'y' ? [p[0], -p[2], p[1]] : p);
  return (
    <svg className="pm-model-gizmo" viewBox="-50 -50 100 100" aria-hidden>
      {AXES.map((axis) => {
        const p = mapped(axis.v);
        const x = dot(p, right) * 36, y = -dot(p, upv) * 36;
        return (
          <g key={axis.name}>
            <line x1={0} y1={0} x2={x} y2={y} stroke={axis.color} strokeWidth={2.5} strokeLinecap="round" />
            <text x={x * 1.22} y={y * 1.22 + 4} fill={axis.color} fontSize={11} textAnchor="middle">{axis.name}</text>
          </g>
        );
      })}
    </svg>
  );
}
