#!/usr/bin/env node
// Reads a G-code job with an independent G-code reader (gcode-parser for the
// words, gcode-toolpath for the motion) and compares the moves it finds with
// the pen down against the pen-down steps of the planned toolpath.
//
//   node check.js JOB.gcode TOOLPATH.json z PEN_DOWN_Z
//   node check.js JOB.gcode TOOLPATH.json command
//
// TOOLPATH.json is the preview's Toolpath JSON (coordinates in the job's
// units). In "z" mode the pen is down on a move that starts and ends at
// PEN_DOWN_Z (job units); in "command" mode while the spindle state is M3,
// which is how the reader sees the default pen-down command. The reader works
// in millimetres, so inch jobs are compared after x25.4, with the tolerance
// (half of the last written decimal) scaled alike. Exit 0 when everything
// agrees; otherwise the first difference is printed and the exit status is 1.
'use strict';

const fs = require('fs');
const parser = require('gcode-parser');
const Toolpath = require('gcode-toolpath');

const KNOWN_LETTERS = new Set(['G', 'M', 'X', 'Y', 'Z', 'F', 'S']);

function fail(message) {
  process.stdout.write(message + '\n');
  process.exit(1);
}

function main(argv) {
  if (argv.length < 3) fail('usage: check.js JOB.gcode TOOLPATH.json z PEN_DOWN_Z | command');
  const [jobFile, toolpathFile, mode, downZText] = argv;
  if (mode !== 'z' && mode !== 'command') fail(`unknown mode ${mode}`);
  const text = fs.readFileSync(jobFile, 'utf8');
  const planned = JSON.parse(fs.readFileSync(toolpathFile, 'utf8'));
  const toMm = planned.units === 'inch' ? 25.4 : 1;
  const tolerance = 0.0005 * toMm + 1e-9;

  // Every line must read as words the reader knows, with numeric values.
  const lines = parser.parseStringSync(text);
  lines.forEach((l, i) => {
    const code = l.line.replace(/;.*$/, '').trim();
    if (code === '') return;
    if (l.words.length === 0) fail(`line ${i + 1} has no words: ${l.line}`);
    for (const [letter, value] of l.words) {
      if (!KNOWN_LETTERS.has(letter)) fail(`line ${i + 1}: unexpected word ${letter}: ${l.line}`);
      if (typeof value !== 'number' || !Number.isFinite(value))
        fail(`line ${i + 1}: ${letter} is not a finite number: ${l.line}`);
    }
  });

  const downZ = mode === 'z' ? Number(downZText) * toMm : NaN;
  if (mode === 'z' && !Number.isFinite(downZ)) fail('z mode needs PEN_DOWN_Z');
  const near = (a, b) => Math.abs(a - b) <= tolerance;
  const moves = [];
  let units = null;
  const reader = new Toolpath({
    addLine(modal, v1, v2) {
      units = modal.units;
      const down = mode === 'z' ? near(v1.z, downZ) && near(v2.z, downZ) : modal.spindle === 'M3';
      if (!down) return;
      if (modal.motion !== 'G1') fail(`a ${modal.motion} move with the pen down: ${JSON.stringify([v1, v2])}`);
      moves.push([v1, v2]);
    },
  });
  reader.loadFromStringSync(text);
  if (units !== (planned.units === 'inch' ? 'G20' : 'G21')) fail(`the job's units are ${units}`);

  const steps = [];
  for (const s of planned.segments) {
    if (s.pen !== 'down') continue;
    for (let i = 1; i < s.points.length; ++i) steps.push([s.points[i - 1], s.points[i]]);
  }
  if (moves.length !== steps.length)
    fail(`the reader found ${moves.length} pen-down moves, the toolpath has ${steps.length} steps`);
  for (let i = 0; i < moves.length; ++i) {
    const [v1, v2] = moves[i];
    const [a, b] = steps[i];
    const pairs = [[v1.x, a[0]], [v1.y, a[1]], [v2.x, b[0]], [v2.y, b[1]]];
    for (const [got, want] of pairs)
      if (!near(got, want * toMm))
        fail(`move ${i}: the reader has ${JSON.stringify([v1, v2])}, the toolpath ${JSON.stringify([a, b])} (${planned.units})`);
  }
  process.stdout.write(`${moves.length} pen-down moves agree\n`);
}

main(process.argv.slice(2));
