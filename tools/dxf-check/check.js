#!/usr/bin/env node
// Reads a DXF export with an independent DXF reader (dxf-parser) and compares
// its polylines with what our own reader found in the same file.
//
//   node check.js FILE.dxf SHAPES.txt
//
// SHAPES.txt holds one line per polyline, in file order: the vertex count,
// then "closed" or "open". Every entity must be a POLYLINE on layer 0 with
// finite vertices. Exit 0 when everything agrees; otherwise the first
// difference is printed and the exit status is 1.
'use strict';

const fs = require('fs');
const DxfParser = require('dxf-parser');

function fail(message) {
  process.stdout.write(message + '\n');
  process.exit(1);
}

function main(argv) {
  if (argv.length < 2) fail('usage: check.js FILE.dxf SHAPES.txt');
  const [dxfFile, shapesFile] = argv;
  const parsed = new DxfParser().parseSync(fs.readFileSync(dxfFile, 'utf8'));
  if (!parsed || !Array.isArray(parsed.entities)) fail(`${dxfFile}: the reader found no entities section`);
  const ours = fs.readFileSync(shapesFile, 'utf8').split('\n').filter((l) => l !== '').map((l) => {
    const [count, closure] = l.split(' ');
    return { count: Number(count), closed: closure === 'closed' };
  });
  if (ours.length === 0) fail(`${shapesFile} lists no polylines`);
  const theirs = parsed.entities;
  if (theirs.length !== ours.length) fail(`the reader found ${theirs.length} entities, ours ${ours.length}`);
  theirs.forEach((e, i) => {
    const at = `entity ${i + 1}`;
    if (e.type !== 'POLYLINE') fail(`${at} is a ${e.type}`);
    if (e.layer !== '0') fail(`${at} is on layer ${e.layer}`);
    if (e.vertices.length !== ours[i].count) fail(`${at} has ${e.vertices.length} vertices, ours ${ours[i].count}`);
    if (Boolean(e.shape) !== ours[i].closed) fail(`${at} is ${e.shape ? 'closed' : 'open'} for the reader only`);
    for (const v of e.vertices) {
      if (!Number.isFinite(v.x) || !Number.isFinite(v.y)) fail(`${at} has a vertex that is not finite`);
    }
  });
  process.stdout.write(`dxf-check: ${theirs.length} polylines agree\n`);
}

main(process.argv.slice(2));
