// Once per page-test run: one Chromium for every test file (each file opens
// its own context in it) and one e2e build of the page, rather than a browser
// launch and a page build per file.
import fs from 'node:fs';
import type { TestProject } from 'vitest/node';
import { buildDist, launchServer } from './pageBuild';

export default async function setup(project: TestProject) {
  const dist = buildDist({ mode: 'e2e' });
  const server = await launchServer();
  project.provide('kvBrowserEndpoint', server.wsEndpoint());
  project.provide('kvE2eDist', dist);
  return async () => {
    await server.close();
    fs.rmSync(dist, { recursive: true, force: true });
  };
}
