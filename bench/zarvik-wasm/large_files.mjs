// Writes the large drawings the import benchmarks read, into DIR:
//   squares.svg   316 x 316 small filled squares, mm root (99,856 shapes)
//   hatching.svg  200,000 four-point polylines, a pen plotter's hatching
//   lines.dxf     100,000 LINEs, $INSUNITS 4 (mm)
//   squares.pdf   one page, one content stream of 100,000 filled squares
// Optional COUNT scales every file down (for a quick run): node large_files.mjs DIR [COUNT]
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [dir, countArg] = process.argv.slice(2);
if (!dir) {
  console.error('usage: node large_files.mjs DIR [COUNT]');
  process.exit(2);
}
const count = countArg ? Number(countArg) : 100_000;
mkdirSync(dir, { recursive: true });

function squaresSvg(n) {
  const side = Math.floor(Math.sqrt(n));
  const size = side * 2;
  const out = [`<svg xmlns="http://www.w3.org/2000/svg" width="${size}mm" height="${size}mm" viewBox="0 0 ${size} ${size}">\n`];
  for (let y = 0; y < side; ++y)
    for (let x = 0; x < side; ++x)
      out.push(`<rect x="${x * 2}" y="${y * 2}" width="1.5" height="1.5" fill="#1f4e8c"/>\n`);
  out.push('</svg>\n');
  return out.join('');
}

function hatchingSvg(n) {
  const out = ['<svg xmlns="http://www.w3.org/2000/svg" width="400mm" height="400mm" viewBox="0 0 400 400">\n'];
  let seed = 7;
  const rnd = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
  for (let i = 0; i < n; ++i) {
    const x = rnd() * 390, y = rnd() * 390, a = rnd() * Math.PI, l = 2 + rnd() * 6;
    const dx = Math.cos(a) * l, dy = Math.sin(a) * l;
    const p = [[x, y], [x + dx, y + dy], [x + dx + dy * 0.2, y + dy - dx * 0.2], [x + dy * 0.2, y - dx * 0.2]];
    out.push(`<polyline points="${p.map(([u, v]) => `${u.toFixed(2)},${v.toFixed(2)}`).join(' ')}" fill="none" stroke="black" stroke-width="0.2"/>\n`);
  }
  out.push('</svg>\n');
  return out.join('');
}

function linesDxf(n) {
  const out = ['0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n'];
  for (let i = 0; i < n; ++i) {
    const x = (i % 400) * 1.0, y = Math.floor(i / 400) * 1.0;
    out.push(`0\nLINE\n8\n0\n10\n${x}\n20\n${y}\n30\n0\n11\n${x + 0.8}\n21\n${y + 0.6}\n31\n0\n`);
  }
  out.push('0\nENDSEC\n0\nEOF\n');
  return out.join('');
}

function squaresPdf(n) {
  const side = Math.ceil(Math.sqrt(n));
  const ops = ['0.12 0.3 0.55 rg\n'];
  for (let i = 0; i < n; ++i) ops.push(`${(i % side) * 2} ${Math.floor(i / side) * 2} 1.5 1.5 re f\n`);
  const content = ops.join('');
  const size = side * 2;
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${size} ${size}] /Contents 4 0 R >>`,
    `<< /Length ${Buffer.byteLength(content)} >>\nstream\n${content}endstream`,
  ];
  let pdf = '%PDF-1.4\n';
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(Buffer.byteLength(pdf));
    pdf += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = Buffer.byteLength(pdf);
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const o of offsets) pdf += `${String(o).padStart(10, '0')} 00000 n \n`;
  pdf += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return pdf;
}

writeFileSync(join(dir, 'squares.svg'), squaresSvg(count));
writeFileSync(join(dir, 'hatching.svg'), hatchingSvg(count * 2));
writeFileSync(join(dir, 'lines.dxf'), linesDxf(count));
writeFileSync(join(dir, 'squares.pdf'), squaresPdf(count));
