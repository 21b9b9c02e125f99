#!/usr/bin/env node
// Makes the web-font catalogue built into the program: one record per family
// in the catalogue service's own form, with one TrueType file per variant.
//
//   node make.mjs OUT.cpp [OUT.json]
//
// The data come from the google-font-metadata package (its lock file pins the
// version): api-response.json for each family's variants in the service's
// order, its subsets, version, date and category; google-fonts-v2.json for the
// files. The v2 form names one TrueType file per weight and style that holds
// every subset of the family (the same address under each subset), never a
// per-subset cut, so a downloaded face has all of the family's glyphs.
//
// The package carries no popularity figures, so the families keep its order
// (alphabetical). Nothing is written unless every record passes the checks
// below; any failure exits with status 1 and the build stops.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const FILE_HOST = 'fonts.gstatic.com';
// Fewer families than this means the package is not the catalogue we expect.
const MIN_FAMILIES = 1500;
const DELIMITER = ')KV"';

function fail(message) {
  process.stderr.write(`webfont catalogue: ${message}\n`);
  process.exit(1);
}

const [outCpp, outJson] = process.argv.slice(2);
if (!outCpp) fail('usage: node make.mjs OUT.cpp [OUT.json]');

const packageDir = path.join(path.dirname(fileURLToPath(import.meta.url)), 'node_modules', 'google-font-metadata');
const dataDir = path.join(packageDir, 'data');
if (!fs.existsSync(dataDir)) fail('the google-font-metadata package is not installed (run scripts/setup.sh)');
const read = (name) => JSON.parse(fs.readFileSync(path.join(dataDir, name), 'utf8'));
const families = read('api-response.json');
const faces = read('google-fonts-v2.json');

const facesByFamily = new Map(Object.values(faces).map((f) => [f.family, f]));

// The service's variant names: "regular", "italic", "700", "700italic".
function variantName(weight, style) {
  const italic = style === 'italic';
  if (Number(weight) === 400) return italic ? 'italic' : 'regular';
  return `${Number(weight)}${italic ? 'italic' : ''}`;
}

// Variant name -> the one file address of that weight and style.
function filesOf(face) {
  const files = new Map();
  for (const [weight, styles] of Object.entries(face.variants)) {
    for (const [style, subsets] of Object.entries(styles)) {
      const urls = new Set(Object.values(subsets).map((s) => s.url.truetype ?? s.url.opentype).filter(Boolean));
      const name = variantName(weight, style);
      if (urls.size !== 1) fail(`${face.family} ${name}: ${urls.size} TrueType files instead of one`);
      files.set(name, [...urls][0]);
    }
  }
  return files;
}

function checkUrl(family, variant, url) {
  let parsed;
  try {
    parsed = new URL(url);
  } catch {
    fail(`${family} ${variant}: not an address: ${url}`);
  }
  if (parsed.protocol !== 'https:' || parsed.host !== FILE_HOST) fail(`${family} ${variant}: not on https://${FILE_HOST}: ${url}`);
  if (!/\.(ttf|otf)$/.test(parsed.pathname) || parsed.search || parsed.hash) fail(`${family} ${variant}: not a font file: ${url}`);
}

const seen = new Set();
const catalogue = [];
let fileCount = 0;
for (const f of families) {
  if (typeof f.family !== 'string' || f.family === '') fail('a record without a family name');
  if (seen.has(f.family)) fail(`${f.family} listed twice`);
  seen.add(f.family);
  const face = facesByFamily.get(f.family);
  if (!face) fail(`${f.family}: no files`);
  const files = filesOf(face);
  const variants = f.variants;
  if (!Array.isArray(variants) || variants.length === 0) fail(`${f.family}: no variants`);
  if (new Set(variants).size !== variants.length) fail(`${f.family}: a variant listed twice`);
  const missing = variants.filter((v) => !files.has(v));
  const extra = [...files.keys()].filter((v) => !variants.includes(v));
  if (missing.length || extra.length) fail(`${f.family}: variants and files differ (${[...missing, ...extra].join(', ')})`);
  const urls = variants.map((v) => files.get(v));
  if (new Set(urls).size !== urls.length) fail(`${f.family}: two variants share one file`);
  variants.forEach((v, i) => checkUrl(f.family, v, urls[i]));
  fileCount += urls.length;
  catalogue.push({
    family: f.family,
    variants,
    subsets: f.subsets,
    version: f.version,
    lastModified: f.lastModified,
    files: Object.fromEntries(variants.map((v, i) => [v, urls[i]])),
    category: f.category,
    kind: 'webfonts#webfont',
    // The face the panel previews a family in also names it in a menu.
    menu: files.get('regular') ?? urls[0],
  });
}
if (catalogue.length < MIN_FAMILIES) fail(`only ${catalogue.length} families`);

const text = JSON.stringify(catalogue);
if (text.includes(DELIMITER)) fail(`the text holds the source delimiter ${DELIMITER}`);
const version = JSON.parse(fs.readFileSync(path.join(packageDir, 'package.json'), 'utf8')).version;
const source = `// Made by tools/webfont-catalog/make.mjs from google-font-metadata ${version}; not edited by hand.
#include "fonts/bundled_catalog.h"

namespace google_fonts {

std::string_view bundled_catalog_text() {
  static constexpr char text[] = R"KV(${text})KV";
  return {text, sizeof text - 1};
}

}  // namespace google_fonts
`;
// Rewritten only when it changed, so an unchanged catalogue compiles nothing.
function writeIfChanged(file, content) {
  if (fs.existsSync(file) && fs.readFileSync(file, 'utf8') === content) return;
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, content);
}
writeIfChanged(outCpp, source);
if (outJson) writeIfChanged(outJson, text);
process.stdout.write(`webfont catalogue: ${catalogue.length} families, ${fileCount} files, ${Buffer.byteLength(text)} bytes\n`);
