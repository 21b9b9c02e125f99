// Once per page-test run: one e2e build of the page, shared by the files
// (each opens its pages in a browser profile of its own, see `pageSuite`).
// Under ctest the build made with the rest (KV_E2E_DIST) is used as it is.
import fs from 'node:fs';
import path from 'node:path';
import type { TestProject } from 'vitest/node';
import { buildDist } from './pageBuild';

export default async function setup(project: TestProject) {
  const given = process.env.KV_E2E_DIST && path.resolve(process.env.KV_E2E_DIST);
  const built = given && fs.existsSync(path.join(given, 'index.html')) ? given : undefined;
  const dist = built ?? buildDist({ mode: 'e2e' });
  project.provide('kvE2eDist', dist);
  return () => {
    if (dist !== built) fs.rmSync(dist, { recursive: true, force: true });
  };
}
