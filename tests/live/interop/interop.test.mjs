// Live streams between the app's mesh peer and Chromium, through the local server's relay.
// Chromium ignores loopback ICE candidates, so the test re-executes itself inside a private
// network namespace with a veth pair (10.203.0.1 <-> 10.203.0.2) that nothing leaves; the
// server, Chromium and our peers all run in it. Needs root, unshare and ip; without them
// it is skipped (exit 77).
//
// Environment (set by CTest): VIDEOS_DEVSERVER, VIDEOS_DEVSERVER_MEDIA_CACHE, LIVE_PEER;
// CHROMIUM overrides /usr/bin/chromium.
import { fileURLToPath } from 'node:url';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { enterNamespace } from '../netns.mjs';
import { Child, elapsed, need, until } from '../processes.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));

enterNamespace(import.meta.url);

const { describe, it, before, after } = await import('node:test');
const assert = (await import('node:assert/strict')).default;
const { chromium } = await import('playwright-core');

const PASSWORD = 'demo-password'; // the demo seed's
const FRAMES = 30; // about a second of video, well past the first keyframe

let dataDir;
let server;
let origin;
let browser;
let hostCookie;
const children = [];

async function http(method, urlPath, { cookie, json, form } = {}) {
  const headers = {};
  let body;
  if (cookie) headers.cookie = cookie;
  if (json) { headers['content-type'] = 'application/json'; body = JSON.stringify(json); }
  if (form) { headers['content-type'] = 'application/x-www-form-urlencoded'; body = new URLSearchParams(form).toString(); }
  const answer = await fetch(origin + urlPath, { method, headers, body, signal: AbortSignal.timeout(15000) });
  const text = await answer.text();
  assert.equal(answer.status, 200, `${method} ${urlPath}: ${answer.status} ${text.slice(0, 200)}`);
  return JSON.parse(text);
}

// A fresh public stream of the demo account: each case gets its own room.
async function newStream(title) {
  const answer = await http('POST', '/api/v1/videos/live', {
    cookie: hostCookie, form: { title, category: 'Music', visibility: 'public' } });
  const id = answer.video?.id;
  assert.ok(id > 0, JSON.stringify(answer));
  return id;
}

// The socket URL of a fresh ticket, as the host (signed in as the owner) or a signed-out viewer.
async function socketUrl(videoId, role) {
  const ticket = await http('GET', `/api/v1/videos/v/${videoId}/live-token`,
    { cookie: role === 'host' ? hostCookie : undefined });
  assert.equal(ticket.mode, 'mesh');
  assert.equal(ticket.role, role);
  return origin.replace(/^http/, 'ws') + ticket.ws_path;
}

async function browserPeer(label, videoId, role) {
  const ctx = await browser.newContext();
  const page = await ctx.newPage();
  page.on('console', (m) => {
    if (process.env.VIDEOS_INTEROP_DEBUG || m.type() === 'error') console.log(`  [${label} ${m.type()}] ${m.text().slice(0, 300)}`);
  });
  // The page is served at the server's origin (a secure context on 127.0.0.1) without the
  // server knowing it.
  await page.route(`${origin}/interop/page.html`, (route) =>
    route.fulfill({ contentType: 'text/html', body: fs.readFileSync(path.join(HERE, 'page.html')) }));
  await page.goto(`${origin}/interop/page.html`);
  await page.evaluate(([url, r]) => M.start(url, r), [await socketUrl(videoId, role), role]);
  return page;
}

const pageState = (page) => page.evaluate(() => M.state);

async function ourPeer(label, videoId, role) {
  const args = ['--server', origin, '--video', String(videoId), '--seconds', '90'];
  if (role === 'host') args.push('--user', 'demo');
  const child = new Child(label, need('LIVE_PEER'), args, { VIDEOS_PASSWORD: PASSWORD, QT_QPA_PLATFORM: 'offscreen' });
  children.push(child);
  return child;
}

// Frames decoded by a Chromium viewer, from its receiver's statistics and its video element.
async function browserDecodes(page, frames) {
  return until(`the browser viewer decoding ${frames} frames`, async () => {
    const s = await page.evaluate(() => M.inbound());
    return { ok: s.video?.framesDecoded > frames && s.frames > frames, value: s };
  });
}

before(async () => {
  dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'videos-interop-'));
  server = new Child('server', need('VIDEOS_DEVSERVER'), ['--port', '0', '--data', path.join(dataDir, 'data'),
    '--media-cache', need('VIDEOS_DEVSERVER_MEDIA_CACHE')], { QT_QPA_PLATFORM: 'offscreen' });
  // Seeding with fresh demo media may take a while the first time.
  const [, url] = await server.waitLine(/^listening on (http:\/\/\S+)$/, { timeout: 240000 });
  origin = url;
  const login = await http('POST', '/api/v1/auth/login', { json: { username: 'demo', password: PASSWORD } });
  assert.ok(login.token, JSON.stringify(login));
  hostCookie = `${login.cookie ?? 'vesk_session'}=${login.token}`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
      '--autoplay-policy=no-user-gesture-required',
      // plain addresses in candidates: our peer resolves no mDNS names; and the page, served
      // by the test rather than the server, may still open the server's socket
      '--disable-features=WebRtcHideLocalIpsWithMdns,LocalNetworkAccessChecks',
    ],
  });
  console.log(`# ${elapsed()} server at ${origin}, ${browser.version()}`);
});

after(async () => {
  await Promise.all(children.map((c) => c.stop()));
  await browser?.close();
  await server?.stop();
  if (dataDir) fs.rmSync(dataDir, { recursive: true, force: true });
  console.log(`# total wall time ${elapsed()}`);
});

describe('mesh live streams between Chromium and the app', () => {
  it('a browser viewer decodes a browser host through the relay', async () => {
    const video = await newStream('Relay check');
    const host = await browserPeer('host', video, 'host');
    await until('host ready', async () => ({ ok: (await pageState(host)) === 'ready', value: await pageState(host) }));
    await host.evaluate(() => M.goLive());
    const viewer = await browserPeer('viewer', video, 'viewer');
    await until('viewer watching', async () => ({ ok: (await pageState(viewer)) === 'watching', value: await pageState(viewer) }));
    const s = await browserDecodes(viewer, FRAMES);
    console.log(`  # ${elapsed()} browser viewer`, JSON.stringify(s));
    assert.ok(s.audio?.packets > 0, 'audio arrives too');
    // the relay's side: presence counts both, and the viewer learns of the host leaving
    assert.equal(await host.evaluate(() => M.viewers), 2);
    await host.evaluate(() => M.close());
    await until('viewer back to waiting', async () => ({ ok: (await pageState(viewer)) === 'waiting', value: await pageState(viewer) }));
    await viewer.evaluate(() => M.close());
  });

  it('a browser viewer decodes the app host', async () => {
    const video = await newStream('App to browser');
    const host = await ourPeer('app host', video, 'host');
    await host.waitLine(/^state broadcasting$/);
    const viewer = await browserPeer('viewer', video, 'viewer');
    await until('viewer watching', async () => ({ ok: (await pageState(viewer)) === 'watching', value: await pageState(viewer) }));
    const s = await browserDecodes(viewer, FRAMES);
    console.log(`  # ${elapsed()} browser viewer of the app`, JSON.stringify(s));
    assert.ok(s.video.width > 0 && s.video.height > 0);
    // the sound belongs to the same stream as the picture, or a browser never plays it
    const a = await until('the browser viewer decoding the app\'s sound', async () => {
      const x = await viewer.evaluate(() => M.inbound());
      return { ok: x.audio?.samples > 0, value: x.audio };
    }, 10000);
    console.log(`  # ${elapsed()} audio`, JSON.stringify(a));
    await viewer.evaluate(() => M.close());
    await host.stop();
  });

  it('the app viewer decodes a browser host', async () => {
    const video = await newStream('Browser to app');
    const host = await browserPeer('host', video, 'host');
    await until('host ready', async () => ({ ok: (await pageState(host)) === 'ready', value: await pageState(host) }));
    await host.evaluate(() => M.goLive());
    const viewer = await ourPeer('app viewer', video, 'viewer');
    const watching = await viewer.waitLine(/^state watching$/);
    const [, frames] = await viewer.waitLine(/^frames (\d+)$/, { accept: (m) => Number(m[1]) >= FRAMES });
    console.log(`  # ${elapsed()} app viewer shows ${frames} frames`);
    await host.evaluate(() => M.close());
    await viewer.waitLine(/^state waiting$/, { from: watching.at });
    await viewer.stop();
  });
});
