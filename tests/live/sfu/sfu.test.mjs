// Live streams through a LiveKit-protocol media server: the stand-in server (standin/, with
// the official livekit-client SDK in Chromium as the other client) and the app's own engine
// in live_peer. Everything runs in a network namespace of its own (../netns.mjs); skipped
// (77) where one cannot be made.
//
// Environment (set by CTest): LIVE_PEER, VIDEOS_DEVSERVER, VIDEOS_DEVSERVER_MEDIA_CACHE;
// CHROMIUM overrides /usr/bin/chromium.
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { enterNamespace, NS_HOST } from '../netns.mjs';
import { Child, elapsed, need, until } from '../processes.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const STANDIN = path.join(HERE, 'standin');

enterNamespace(import.meta.url);

const { describe, it, before, after } = await import('node:test');
const assert = (await import('node:assert/strict')).default;
const standinRequire = createRequire(path.join(STANDIN, 'package.json'));
// CommonJS packages come in as a default export, with or without named ones.
const fromStandin = async (name) => {
  const m = await import(pathToFileURL(standinRequire.resolve(name)).href);
  return { ...m.default, ...m };
};
const { chromium } = await fromStandin('playwright-core');
const { AccessToken } = await fromStandin('livekit-server-sdk');
const { startServer } = await import(pathToFileURL(path.join(STANDIN, 'server.mjs')).href);

const API_KEY = 'test-key';
const API_SECRET = fs.readFileSync('/proc/sys/kernel/random/uuid', 'utf8').trim().repeat(2);
const PASSWORD = 'demo-password'; // the demo seed's
const FRAMES = 30; // about a second of video, well past the first keyframe

let server;
let wsUrl;
let origin;
let browser;
let roomCount = 0;
const children = [];

async function token(room, identity, { secret = API_SECRET, publish = false } = {}) {
  const at = new AccessToken(API_KEY, secret, { identity, name: identity, ttl: '10m' });
  at.addGrant({ roomJoin: true, room, canPublish: publish, canSubscribe: true });
  return at.toJwt();
}

const newRoom = () => `room-${++roomCount}`;

// The app's engine in its own process, joining `room` directly.
async function ourPeer(label, room, { host = false, tok } = {}) {
  const args = ['--room', wsUrl, '--token', tok ?? (await token(room, label, { publish: host })), '--seconds', '90'];
  if (host) args.push('--host');
  const child = new Child(label, need('LIVE_PEER'), args, { QT_QPA_PLATFORM: 'offscreen' });
  children.push(child);
  return child;
}

// livekit-client in a page of the stand-in's origin: joins, counts decoded frames.
const HARNESS = `
window.H = {
  frames: 0,
  subscribed: 0,
  async join(url, token, publish) {
    const { Room, RoomEvent } = LivekitClient;
    const room = new Room({ singlePeerConnection: false });
    this.room = room;
    room.on(RoomEvent.TrackSubscribed, (track) => {
      ++this.subscribed;
      const el = track.attach();
      el.muted = true;
      document.body.appendChild(el);
      if (track.kind === 'video') {
        const tick = () => { ++this.frames; el.requestVideoFrameCallback(tick); };
        el.requestVideoFrameCallback(tick);
      }
    });
    await room.connect(url, token);
    if (publish) await room.localParticipant.enableCameraAndMicrophone();
  },
  async videoStats() {
    for (const p of this.room.remoteParticipants.values()) {
      for (const pub of p.trackPublications.values()) {
        if (pub.kind !== 'video' || !pub.track?.receiver) continue;
        let found;
        (await pub.track.receiver.getStats()).forEach((s) => { if (s.type === 'inbound-rtp') found = s; });
        if (found) return { framesDecoded: found.framesDecoded, width: found.frameWidth, frames: this.frames };
      }
    }
    return { frames: this.frames };
  },
  async leave() { await this.room?.disconnect(); },
};
`;

async function browserPeer(label, room, { publish = false } = {}) {
  const ctx = await browser.newContext();
  const page = await ctx.newPage();
  page.on('console', (m) => {
    if (process.env.VIDEOS_INTEROP_DEBUG || m.type() === 'error') console.log(`  [${label} ${m.type()}] ${m.text().slice(0, 300)}`);
  });
  await page.goto(`${origin}/harness`);
  await page.addScriptTag({ path: path.join(STANDIN, 'node_modules/livekit-client/dist/livekit-client.umd.js') });
  await page.addScriptTag({ content: HARNESS });
  await page.evaluate(([u, k, p]) => H.join(u, k, p), [wsUrl, await token(room, label, { publish }), publish]);
  return page;
}

async function browserDecodes(page) {
  return until('the browser decoding frames', async () => {
    const s = await page.evaluate(() => H.videoStats());
    return { ok: s.framesDecoded > FRAMES && s.frames > FRAMES, value: s };
  });
}

async function watches(viewer) {
  const watching = await viewer.waitLine(/^state watching$/);
  await viewer.waitLine(/^frames (\d+)$/, { from: watching.at, accept: (m) => Number(m[1]) >= FRAMES });
  return watching;
}

before(async () => {
  server = await startServer({
    port: 0,
    host: NS_HOST,
    apiKey: API_KEY,
    apiSecret: API_SECRET,
    iceAddress: NS_HOST,
    verbose: !!process.env.VIDEOS_INTEROP_DEBUG,
    extraRoutes: async (req, res, url) => {
      if (url.pathname !== '/harness') return false;
      res.writeHead(200, { 'content-type': 'text/html' }).end('<!doctype html><title>harness</title><body></body>');
      return true;
    },
  });
  origin = `http://${NS_HOST}:${server.port}`;
  wsUrl = `ws://${NS_HOST}:${server.port}`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
      '--autoplay-policy=no-user-gesture-required', '--disable-features=WebRtcHideLocalIpsWithMdns',
      `--unsafely-treat-insecure-origin-as-secure=${origin}`,
    ],
  });
  console.log(`# ${elapsed()} stand-in at ${wsUrl}, ${browser.version()}`);
});

after(async () => {
  await Promise.all(children.map((c) => c.stop()));
  await browser?.close();
  await server?.close();
  console.log(`# total wall time ${elapsed()}`);
});

describe('live streams through the media server', () => {
  it('our viewer watches our host; counts; the host leaving sends the viewer back to waiting', async () => {
    const room = newRoom();
    const host = await ourPeer('host', room, { host: true });
    await host.waitLine(/^state broadcasting$/);
    const viewer = await ourPeer('viewer', room);
    const watching = await watches(viewer);
    console.log(`  # ${elapsed()} our viewer shows our host`);
    const other = await ourPeer('other', room);
    await other.waitLine(/^state (waiting|watching)$/);
    // Two viewers: neither side counts the host among them.
    await host.waitLine(/^viewers 2$/);
    await viewer.waitLine(/^viewers 2$/, { from: watching.at });
    await host.stop();
    await viewer.waitLine(/^state waiting$/, { from: watching.at });
    await viewer.waitLine(/^viewers 2$/, { from: watching.at });
    await Promise.all([viewer.stop(), other.stop()]);
  });

  it('livekit-client in Chromium watches our host', async () => {
    const room = newRoom();
    const host = await ourPeer('host', room, { host: true });
    await host.waitLine(/^state broadcasting$/);
    const page = await browserPeer('browser viewer', room);
    const s = await browserDecodes(page);
    console.log(`  # ${elapsed()} browser viewer of our host`, JSON.stringify(s));
    assert.ok(s.width > 0);
    await host.waitLine(/^viewers 1$/);
    await page.evaluate(() => H.leave());
    await host.stop();
  });

  it('our viewer watches a livekit-client host in Chromium', async () => {
    const room = newRoom();
    const page = await browserPeer('browser host', room, { publish: true });
    const viewer = await ourPeer('viewer', room);
    const watching = await watches(viewer);
    console.log(`  # ${elapsed()} our viewer shows the browser host`);
    await page.evaluate(() => H.leave());
    await viewer.waitLine(/^state waiting$/, { from: watching.at });
    await viewer.stop();
  });

  it('a room closed by the server is a dropped connection', async () => {
    const room = newRoom();
    const viewer = await ourPeer('viewer', room);
    await viewer.waitLine(/^state waiting$/);
    await server.closeRoom(room);
    await viewer.waitLine(/^state failed$/);
    await viewer.waitLine(/^message The connection to the live stream dropped\.$/);
  });

  it('a token the server refuses is a failed join', async () => {
    const room = newRoom();
    const forged = await token(room, 'mallory', { secret: 'not-the-secret-not-the-secret-xx' });
    const viewer = await ourPeer('mallory', room, { tok: forged });
    await viewer.waitLine(/^state failed$/);
    await viewer.waitLine(/^message Could not join the live room\.$/);
  });

  it('the local server in media-server mode signs tickets the media server takes', async () => {
    const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'videos-sfu-'));
    const secretFile = path.join(dataDir, 'secret');
    fs.writeFileSync(secretFile, API_SECRET, { mode: 0o600 });
    const local = new Child('server', need('VIDEOS_DEVSERVER'), ['--port', '0', '--data', path.join(dataDir, 'data'),
      '--media-cache', need('VIDEOS_DEVSERVER_MEDIA_CACHE'), '--livekit-url', wsUrl, '--livekit-key', API_KEY,
      '--livekit-secret-file', secretFile], { QT_QPA_PLATFORM: 'offscreen' });
    children.push(local);
    try {
      const [, base] = await local.waitLine(/^listening on (http:\/\/\S+)$/, { timeout: 240000 });
      const info = await (await fetch(`${base}/api/v1/videos/live/info`)).json();
      assert.equal(info.has_livekit, true);
      const login = await (await fetch(`${base}/api/v1/auth/login`, { method: 'POST', headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ username: 'demo', password: PASSWORD }) })).json();
      const cookie = `${login.cookie ?? 'vesk_session'}=${login.token}`;
      const started = await (await fetch(`${base}/api/v1/videos/live`, { method: 'POST', headers: { cookie,
        'content-type': 'application/x-www-form-urlencoded' }, body: new URLSearchParams({ title: 'Through the media server',
        category: 'Music', visibility: 'public' }).toString() })).json();
      const video = started.video?.id;
      assert.ok(video > 0, JSON.stringify(started));
      const ticket = await (await fetch(`${base}/api/v1/videos/v/${video}/live-token`)).json();
      assert.equal(ticket.mode, 'sfu');
      assert.equal(ticket.role, 'viewer');
      assert.equal(ticket.url, wsUrl);
      assert.equal(ticket.ws_path, undefined);

      const args = (extra) => ['--server', base, '--video', String(video), '--seconds', '90', ...extra];
      const host = new Child('host', need('LIVE_PEER'), args(['--user', 'demo']), { VIDEOS_PASSWORD: PASSWORD, QT_QPA_PLATFORM: 'offscreen' });
      children.push(host);
      await host.waitLine(/^ticket host$/);
      await host.waitLine(/^state broadcasting$/);
      const viewer = new Child('viewer', need('LIVE_PEER'), args([]), { QT_QPA_PLATFORM: 'offscreen' });
      children.push(viewer);
      await watches(viewer);
      console.log(`  # ${elapsed()} watched through the local server's tickets`);
      await Promise.all([host.stop(), viewer.stop()]);
    } finally {
      await local.stop();
      fs.rmSync(dataDir, { recursive: true, force: true });
    }
  });
});
