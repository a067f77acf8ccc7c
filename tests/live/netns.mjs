// Browser tests of live streams run inside a private network namespace with a veth pair
// (10.203.0.1 <-> 10.203.0.2) that nothing leaves: Chromium ignores loopback ICE candidates.
// Called first thing by such a test: outside the namespace it re-executes the test inside one
// and exits with its status, or exits 77 (skipped) where no namespace can be made (not root,
// no unshare or ip, unshare refused). Inside, it returns.
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

export const SKIP = 77;
export const NS_HOST = '10.203.0.1';

export function enterNamespace(testUrl) {
  if (process.env.VIDEOS_INTEROP_NS) return;
  const skip = (why) => {
    console.log(`SKIP: ${why}; the browser interop tests need their own network namespace`);
    process.exit(SKIP);
  };
  if (process.getuid?.() !== 0) skip('not running as root');
  for (const tool of ['unshare', 'ip']) {
    if (spawnSync('sh', ['-c', `command -v ${tool}`]).status !== 0) skip(`no ${tool} on PATH`);
  }
  if (spawnSync('unshare', ['-n', 'true']).status !== 0) skip('unshare -n is not permitted here');
  const setup = [
    'set -e',
    'ip link set lo up',
    'ip link add v0 type veth peer name v1',
    `ip addr add ${NS_HOST}/24 dev v0`,
    'ip addr add 10.203.0.2/24 dev v1',
    'ip link set v0 up',
    'ip link set v1 up',
    `exec ${[process.execPath, ...process.execArgv, fileURLToPath(testUrl)].map((a) => JSON.stringify(a)).join(' ')}`,
  ].join('; ');
  const r = spawnSync('unshare', ['-n', 'sh', '-c', setup], {
    stdio: 'inherit',
    env: { ...process.env, VIDEOS_INTEROP_NS: '1' },
  });
  process.exit(r.status ?? 1);
}
