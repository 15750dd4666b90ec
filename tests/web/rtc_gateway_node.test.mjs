// The WebRTC gateway (hub/rtc/gateway.mjs) between a page's data channels and the hub, in
// node: a WebRTC peer of the test's own plays the page (the gateway's library on the
// other side), a WebSocket server of the test's own plays the hub.
import assert from 'node:assert/strict';
import { createSocket } from 'node:dgram';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

const rtcDir = resolve(dirname(fileURLToPath(import.meta.url)), '../../hub/rtc');
const { startGateway, MaxMessageBytes, MaxOfferBytes } = await import(join(rtcDir, 'gateway.mjs'));
const need = createRequire(join(rtcDir, 'package.json'));
const { RTCPeerConnection } = need('werift');
const { WebSocketServer } = need('ws');

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
// Generous waits: werift's handshakes are plain JavaScript, and on a loaded two-core machine
// opening a page's channels can take seconds.
async function until(what, check, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`waited ${timeoutMs} ms for ${what}`);
    await sleep(10);
  }
}

// A hub of the test's own: every connection and what it received, whole.
async function startFakeHub() {
  const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  await new Promise((ok) => server.on('listening', ok));
  const connections = [];
  server.on('connection', (socket, request) => {
    const c = { socket, protocol: socket.protocol, got: [], closed: false, path: request.url };
    socket.on('message', (data, isBinary) => c.got.push({ data: Buffer.from(data), isBinary }));
    socket.on('close', () => { c.closed = true; });
    connections.push(c);
  });
  return {
    address: `127.0.0.1:${server.address().port}`,
    connections,
    close: () => new Promise((done) => { for (const c of connections) c.socket.terminate(); server.close(done); }),
  };
}

// The page's side: a peer with the channels asked for, its offer POSTed to the gateway.
// Returns the channels by label and what each received.
async function connectPage(gateway, labels = { inputs: { ordered: false, maxRetransmits: 0 }, control: {} }) {
  const pc = new RTCPeerConnection({ iceAdditionalHostAddresses: ['127.0.0.1'], iceUseIpv6: false });
  const channels = {};
  for (const [label, init] of Object.entries(labels)) {
    const channel = pc.createDataChannel(label.replace(/#.*/, ''), init);
    channels[label] = { channel, got: [], closed: false };
    channel.onMessage.subscribe((m) => channels[label].got.push(Buffer.from(m)));
    channel.stateChanged.subscribe((s) => { if (s === 'closed') channels[label].closed = true; });
  }
  await pc.setLocalDescription(await pc.createOffer());
  await until('the page\'s candidates', () => pc.iceGatheringState === 'complete');
  const response = await fetch(`http://${gateway.address}/offer`, { method: 'POST', body: pc.localDescription.sdp });
  assert.equal(response.status, 200, await response.clone().text());
  const answer = await response.text();
  await pc.setRemoteDescription({ type: 'answer', sdp: answer });
  return { pc, answer, channels, allOpen: () => Object.values(channels).every((c) => c.channel.readyState === 'open') };
}

// A message of the hub's protocol: its type byte, then filler.
const message = (type, size = 8) => Buffer.alloc(size, 0x55).fill(type, 0, 1);

describe('the WebRTC gateway', () => {
  let hub;
  let gateway;
  const pages = [];
  before(async () => {
    hub = await startFakeHub();
    gateway = await startGateway({ listen: '127.0.0.1:0', hub: hub.address, openTimeoutMs: 10000, idleTimeoutMs: 4000 });
  });
  after(async () => {
    for (const p of pages) await p.pc.close();
    await gateway.close();
    await hub.close();
  });
  async function page(labels) {
    const p = await connectPage(gateway, labels);
    pages.push(p);
    return p;
  }

  test('whole messages both ways, one hub connection per page; what must arrive goes on the reliable channel', async () => {
    const before = hub.connections.length;
    const a = await page();
    await until('the channels open', a.allOpen);
    const hello = message(1, 40), inputs = message(5, MaxMessageBytes);
    a.channels.control.channel.send(hello);
    a.channels.inputs.channel.send(inputs);
    await until('the hub hears the page', () => hub.connections.length === before + 1 && hub.connections[before].got.length === 2);
    const c = hub.connections[before];
    assert.equal(c.protocol, 'daubrix-hub');
    assert.deepEqual(c.got.map((m) => m.isBinary), [true, true]);
    assert.deepEqual(c.got.map((m) => m.data.length).sort(), [40, MaxMessageBytes].sort());
    assert.ok(c.got.some((m) => m.data.equals(inputs)), 'the largest message arrives whole');
    // From the hub: the room, the match's start, seat changes, desyncs, refusals and bye on
    // "control"; relays, acks, pings on "inputs".
    const table = [[2, 'control'], [4, 'control'], [10, 'control'], [9, 'control'], [11, 'control'], [14, 'control'],
      [6, 'inputs'], [7, 'inputs'], [12, 'inputs'], [13, 'inputs']];
    // Text is not the hub's: it goes no further.
    c.socket.send('2 text');
    for (const [type] of table) c.socket.send(message(type, 20 + type));
    await until('every message reaches the page', () => a.channels.control.got.length + a.channels.inputs.got.length === table.length);
    await sleep(100);
    assert.equal(a.channels.control.got.length + a.channels.inputs.got.length, table.length);
    for (const [type, label] of table) {
      assert.ok(a.channels[label].got.some((m) => m[0] === type && m.length === 20 + type), `type ${type} on ${label}`);
    }
    // A second page is a second client of the hub.
    const b = await page();
    await until('the second page opens', b.allOpen);
    b.channels.control.channel.send(message(1));
    await until('a second hub connection', () => hub.connections.length === before + 2);
    assert.equal(gateway.peers(), 2);
  });

  // What ends a page's connection (its hub connection closed with it) while another page
  // plays on.
  const misdeeds = [
    { name: 'a message larger than the hub takes', act: (p) => p.channels.inputs.channel.send(message(5, MaxMessageBytes + 1)) },
    { name: 'a text message', act: (p) => p.channels.control.channel.send('hello') },
    { name: 'a second channel of a label', act: (p) => p.pc.createDataChannel('inputs', { ordered: false, maxRetransmits: 0 }) },
    { name: 'a channel of another label', act: (p) => p.pc.createDataChannel('files') },
  ];
  for (const m of misdeeds) {
    test(`${m.name} ends that page's connection, and only that one`, async () => {
      const start = hub.connections.length;
      const bystander = await page();
      const culprit = await page();
      await until('both open', () => bystander.allOpen() && culprit.allOpen());
      // Each says hello with a length of its own, so the test knows whose hub connection is whose.
      bystander.channels.control.channel.send(message(1, 10));
      culprit.channels.control.channel.send(message(1, 11));
      await until('both reach the hub', () => hub.connections.length === start + 2 && hub.connections.slice(start).every((c) => c.got.length === 1));
      const ours = hub.connections.slice(start);
      const culpritsHub = ours.find((c) => c.got[0].data.length === 11);
      const bystandersHub = ours.find((c) => c.got[0].data.length === 10);
      m.act(culprit);
      await until('the culprit is let go', () => culprit.channels.control.closed && culprit.channels.inputs.closed);
      await until('its hub connection closed', () => culpritsHub.closed);
      // The bystander still plays both ways.
      assert.equal(bystandersHub.closed, false);
      bystander.channels.inputs.channel.send(message(5, 30));
      await until('the bystander is heard', () => bystandersHub.got.length === 2);
      bystandersHub.socket.send(message(6, 12));
      await until('the bystander hears the hub', () => bystander.channels.inputs.got.some((x) => x[0] === 6));
    });
  }

  test('a channel of the right label but the wrong kind is refused, before the hub hears of it', async () => {
    const peers = gateway.peers(), connections = hub.connections.length;
    await page({ inputs: { ordered: false }, control: {} });
    // (Sooner than the time a page has to open its channels.)
    await until('the page let go', () => gateway.peers() === peers, 1500);
    await sleep(200);
    assert.equal(hub.connections.length, connections);
  });

  test('a hub that goes away closes the page\'s channels; a page that is not heard from is let go', async () => {
    const start = hub.connections.length;
    const p = await page();
    await until('open', p.allOpen);
    p.channels.control.channel.send(message(1));
    await until('the hub hears it', () => hub.connections.length === start + 1);
    hub.connections[start].socket.terminate();
    await until('the page\'s channels close', () => p.channels.control.closed && p.channels.inputs.closed);

    const quiet = await page();
    await until('open', quiet.allOpen);
    quiet.channels.control.channel.send(message(1));
    await until('the quiet page closed after the idle time', () => quiet.channels.control.closed, 8000);
  });

  test('garbage at the channels\' UDP ports leaves the gateway and its pages as they were', async () => {
    const start = hub.connections.length;
    const p = await page();
    await until('open', p.allOpen);
    p.channels.control.channel.send(message(1, 13));
    await until('heard', () => hub.connections.slice(start).some((c) => c.got.some((m) => m.data.length === 13)));
    const mine = hub.connections.slice(start).find((c) => c.got.some((m) => m.data.length === 13));
    // Every port the gateway answered with, from a socket the connection never heard of:
    // random bytes, and bytes that begin as STUN (0-3), DTLS (20-63) and RTP (128-191) do.
    const candidates = [...(p.answer.matchAll(/^a=candidate:\S+ \d+ udp \d+ (\S+) (\d+) typ/gm))].map((m) => [m[1], Number(m[2])]);
    assert.ok(candidates.length > 0, p.answer);
    const junk = createSocket('udp4');
    let seed = 7;
    const random = () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 16) & 255;
    for (let i = 0; i < 600; ++i) {
      const bytes = Buffer.alloc(1 + (random() * 5) % 1200, 0).map(() => random());
      bytes[0] = [random(), random() % 4, 20 + (random() % 44), 128 + (random() % 64)][i % 4];
      for (const [address, port] of candidates) junk.send(bytes, port, address);
    }
    await sleep(300);
    junk.close();
    // The page still talks both ways, and a new one connects.
    p.channels.inputs.channel.send(message(5, 31));
    await until('the page heard after the garbage', () => mine.got.some((m) => m.data.length === 31));
    mine.socket.send(message(7, 9));
    await until('the hub heard by the page', () => p.channels.inputs.got.some((m) => m[0] === 7));
    const q = await page();
    await until('a new page opens', q.allOpen);
  });

  test('offers: only a data channel\'s, at most MaxOfferBytes, only POSTed to /offer', async () => {
    const post = (body, path = '/offer', method = 'POST') => fetch(`http://${gateway.address}${path}`, { method, body });
    const dataOffer = 'v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n';
    const cases = [
      { body: 'garbage', status: 400 },
      { body: dataOffer, status: 400 }, // no ICE credentials, no fingerprint: not taken
      { body: dataOffer + 'm=audio 9 UDP/TLS/RTP/SAVPF 0\r\n', status: 400 },
      { body: 'v=0\r\n' + 'a=x\r\n'.repeat(MaxOfferBytes / 5), status: 413 },
      { body: dataOffer, path: '/other', status: 404 },
      { method: 'GET', status: 405 },
    ];
    const peersBefore = gateway.peers();
    for (const c of cases) {
      const r = await post(c.body, c.path, c.method);
      assert.equal(r.status, c.status, `${c.method || 'POST'} ${c.path || '/offer'} ${(c.body || '').slice(0, 30)}`);
    }
    assert.equal(gateway.peers(), peersBefore, 'no refused offer keeps a peer');
  });

  test('a page whose channels never open is let go after the open time', async () => {
    const pc = new RTCPeerConnection({});
    pc.createDataChannel('inputs', { ordered: false, maxRetransmits: 0 });
    await pc.setLocalDescription(await pc.createOffer());
    await until('candidates', () => pc.iceGatheringState === 'complete');
    const before = gateway.peers();
    const r = await fetch(`http://${gateway.address}/offer`, { method: 'POST', body: pc.localDescription.sdp });
    assert.equal(r.status, 200);
    await pc.close(); // the answer is never used
    assert.equal(gateway.peers(), before + 1);
    await until('the peer let go', () => gateway.peers() === before, 15000);
  });
});

// Each limit on pages turns the next offer away (a page of this machine's address each time).
for (const limit of [{ maxPeers: 1 }, { maxPeers: 8, maxPeersOfAddress: 1 }]) {
  test(`the gateway holds at most ${JSON.stringify(limit)} pages, and a hub that is not there ends a page`, async () => {
    const hub = await startFakeHub();
    const gateway = await startGateway({ listen: '127.0.0.1:0', hub: hub.address, ...limit });
    const pcs = [];
    try {
      const a = await connectPage(gateway);
      pcs.push(a.pc);
      await until('open', a.allOpen);
      const pc = new RTCPeerConnection({});
      pcs.push(pc);
      pc.createDataChannel('inputs', { ordered: false, maxRetransmits: 0 });
      await pc.setLocalDescription(await pc.createOffer());
      await until('candidates', () => pc.iceGatheringState === 'complete');
      const r = await fetch(`http://${gateway.address}/offer`, { method: 'POST', body: pc.localDescription.sdp });
      assert.equal(r.status, 503);
      // The hub gone before the page speaks: its channels close, and its place is free.
      await hub.close();
      a.channels.control.channel.send(message(1));
      await until('the page let go', () => a.channels.control.closed && gateway.peers() === 0);
      const again = await fetch(`http://${gateway.address}/offer`, { method: 'POST', body: pc.localDescription.sdp });
      assert.equal(again.status, 200);
    } finally {
      for (const pc of pcs) await pc.close();
      await gateway.close();
    }
  });
}
