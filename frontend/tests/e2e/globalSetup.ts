// Once per page-test run: one Chromium for every test file (each file opens
// its own context in it) and one e2e build of the page, rather than a browser
// launch and a page build per file. Under ctest the build made with the rest
// (KV_E2E_DIST) is used as it is.
import fs from 'node:fs';
import path from 'node:path';
import type { TestProject } from 'vitest/node';
import { buildDist, launchServer } from './pageBuild';

export default async function setup(project: TestProject) {
  const given = process.env.KV_E2E_DIST && path.resolve(process.env.KV_E2E_DIST);
  const built = given && fs.existsSync(path.join(given, 'index.html')) ? given : undefined;
  const dist = built ?? buildDist({ mode: 'e2e' });
  const server = await launchServer();
  project.provide('kvBrowserEndpoint', server.wsEndpoint());
  project.provide('kvE2eDist', dist);
  return async () => {
    await server.close();
    if (dist !== built) fs.rmSync(dist, { recursive: true, force: true });
  };
}
