// What the live browser tests share: child processes whose output lines can be waited for,
// and waiting for a condition. Every wait is bounded.
import { spawn } from 'node:child_process';
import assert from 'node:assert/strict';

export const WAIT_MS = 40000; // one generous limit for every condition
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const T0 = Date.now();
// Seconds since the test began, for its log lines.
export const elapsed = () => `${((Date.now() - T0) / 1000).toFixed(1)}s`;

// A setting ctest passes in the environment.
export function need(name) {
  const value = process.env[name];
  assert.ok(value, `${name} is not set (run through ctest)`);
  return value;
}

// A child process whose stdout lines are kept and can be waited for.
export class Child {
  constructor(label, program, args, env = {}) {
    this.label = label;
    this.lines = [];
    this.exited = null;
    this.proc = spawn(program, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
    let rest = '';
    this.proc.stdout.on('data', (chunk) => {
      const parts = (rest + chunk).split('\n');
      rest = parts.pop();
      for (const line of parts) {
        this.lines.push(line);
        if (process.env.VIDEOS_INTEROP_DEBUG) console.log(`  [${label}] ${line}`);
      }
    });
    this.stderr = '';
    this.proc.stderr.on('data', (chunk) => {
      if (process.env.VIDEOS_INTEROP_DEBUG) process.stdout.write(`  [${label} stderr] ${chunk}`);
      this.stderr = (this.stderr + chunk).slice(-4000);
    });
    this.proc.on('exit', (code, signal) => { this.exited = { code, signal }; });
  }

  // The first line from index `from` on that matches, and its index; or one that `accept`s.
  async waitLine(pattern, { timeout = WAIT_MS, from = 0, accept = () => true } = {}) {
    const deadline = Date.now() + timeout;
    while (Date.now() < deadline) {
      for (let i = from; i < this.lines.length; ++i) {
        const match = this.lines[i].match(pattern);
        if (match && accept(match)) return Object.assign(match, { at: i });
      }
      if (this.exited) break;
      await sleep(50);
    }
    assert.fail(`${this.label}: no line like ${pattern} within ${timeout} ms` +
      `${this.exited ? ` (it exited: ${JSON.stringify(this.exited)})` : ''}\n` +
      `stdout: ${this.lines.slice(-20).join(' | ')}\nstderr: ${this.stderr}`);
  }

  stop() {
    if (!this.exited) this.proc.kill('SIGTERM');
    return new Promise((resolve) => {
      if (this.exited) return resolve();
      const force = setTimeout(() => this.proc.kill('SIGKILL'), 5000);
      this.proc.on('exit', () => { clearTimeout(force); resolve(); });
    });
  }
}

export async function until(what, probe, timeout = WAIT_MS) {
  const deadline = Date.now() + timeout;
  let last;
  while (Date.now() < deadline) {
    last = await probe();
    if (last.ok) return last.value;
    await sleep(200);
  }
  assert.fail(`${what} not reached within ${timeout} ms; last: ${JSON.stringify(last?.value)}`);
}

