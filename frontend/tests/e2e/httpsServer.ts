// The online tests' scripted HTTPS server (app/tests/fixtures/online) for the
// page tests that run commands natively: a CA and a certificate for the named
// hosts made by openssl, the server on 127.0.0.1, and the environment that
// routes kv-invoke's requests for those hosts to it.
import { type ChildProcess, execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const SCRIPT = path.resolve(import.meta.dirname, '../../../app/tests/fixtures/online/https_server.py');

export interface Route {
  status?: number;
  headers?: Record<string, string>;
  body?: string;
  body_file?: string;
}

export interface HttpsServer {
  /** kv-invoke's environment that sends the hosts to this server. */
  readonly env: Record<string, string>;
  /** Replaces the whole script: "METHOD /path" or "/path" to its answer. */
  routes(routes: Record<string, Route>): void;
  /** The requests so far: method and path. */
  requests(): { method: string; path: string }[];
  stop(): Promise<void>;
}

function certificates(dir: string, hosts: string[]): { ca: string; cert: string; key: string } {
  const run = (args: string[]) => execFileSync('openssl', args, { cwd: dir, stdio: 'ignore' });
  run(['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-days', '2',
    '-subj', '/CN=Korvantile Test CA', '-keyout', 'ca.key', '-out', 'ca.pem',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign']);
  run(['req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-subj', `/CN=${hosts[0]}`,
    '-keyout', 'server.key', '-out', 'server.csr']);
  fs.writeFileSync(path.join(dir, 'ext.cnf'),
    `subjectAltName=${hosts.map((h) => `DNS:${h}`).join(',')}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n`);
  run(['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '2',
    '-extfile', 'ext.cnf', '-out', 'server.pem']);
  return { ca: path.join(dir, 'ca.pem'), cert: path.join(dir, 'server.pem'), key: path.join(dir, 'server.key') };
}

export async function startHttpsServer(hosts: string[]): Promise<HttpsServer> {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-https-'));
  const { ca, cert, key } = certificates(dir, hosts);
  const routesFile = path.join(dir, 'routes.json');
  const logFile = path.join(dir, 'log.jsonl');
  const portFile = path.join(dir, 'port');
  fs.writeFileSync(routesFile, '{}');
  fs.writeFileSync(logFile, '');
  const child: ChildProcess = spawn('python3', [SCRIPT, '--cert', cert, '--key', key, '--routes', routesFile,
    '--log', logFile, '--port-file', portFile], { stdio: 'ignore' });
  // Python with ssl can take seconds to start on a loaded machine.
  let port = '';
  for (let i = 0; i < 1200 && !port; i++) {
    await new Promise((r) => setTimeout(r, 25));
    if (fs.existsSync(portFile)) port = fs.readFileSync(portFile, 'utf8');
  }
  if (!port) {
    child.kill();
    throw new Error('the HTTPS test server did not start');
  }
  return {
    env: { KV_TEST_ROUTING_HOSTS: hosts.join(','), KV_TEST_ROUTING_PORT: port, KV_TEST_ROUTING_CA: ca },
    routes: (routes) => fs.writeFileSync(routesFile, JSON.stringify(routes)),
    requests: () => fs.readFileSync(logFile, 'utf8').split('\n').filter(Boolean)
      .map((line) => JSON.parse(line) as { method: string; path: string })
      .map(({ method, path: p }) => ({ method, path: p })),
    stop: async () => {
      if (child.exitCode === null && child.signalCode === null) {
        const ended = new Promise((r) => child.once('exit', r));
        child.kill('SIGTERM');
        await ended;
      }
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}
