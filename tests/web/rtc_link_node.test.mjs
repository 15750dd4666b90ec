// The browser's WebRTC link to the hub (createRtcHubLink in platform/web/web_backend.js), run
// by node with a peer connection, a fetch and a WebSocket of the test's own: which channel a
// message takes, when the link gives up on WebRTC and takes the hub's WebSocket, and that a
// link once open never does.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';

const require = createRequire(import.meta.url);
const { createRtcHubLink, rtcUrl } = require('../../platform/web/web_backend.js');

const Connecting = 0, Open = 1, Closed = 2;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
async function until(what, check, timeoutMs = 2000) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`waited ${timeoutMs} ms for ${what}`);
    await sleep(2);
  }
}

class FakeChannel {
  constructor(label, init) {
    this.label = label;
    this.init = init;
    this.readyState = 'connecting';
    this.sent = [];
  }
  send(bytes) { this.sent.push(Array.from(bytes)); }
  close() { this.readyState = 'closed'; }
  open() { this.readyState = 'open'; this.onopen(); }
  deliver(data) { this.onmessage({ data }); }
  drop() { this.readyState = 'closed'; this.onclose(); }
}
class FakePeer {
  static last = null;
  constructor() {
    this.channels = {};
    this.iceGatheringState = 'gathering';
    this.closed = false;
    FakePeer.last = this;
  }
  createDataChannel(label, init) { return (this.channels[label] = new FakeChannel(label, init)); }
  async createOffer() { return { type: 'offer', sdp: 'v=0 offer' }; }
  async setLocalDescription(d) {
    this.localDescription = d;
    setTimeout(() => { this.iceGatheringState = 'complete'; }, 5);
  }
  async setRemoteDescription(d) { this.remote = d; }
  close() { this.closed = true; }
}
class FakeSocket {
  static last = null;
  constructor(url, protocol) {
    this.url = url;
    this.protocol = protocol;
    this.sent = [];
    FakeSocket.last = this;
  }
  send(bytes) { this.sent.push(Array.from(bytes)); }
  close() {}
  open() { this.onopen(); }
}

// A gateway the test answers by hand: each POST waits for answer(status, text) or fail().
function fakeGateway() {
  const g = { posts: [] };
  g.fetch = (url, init) => new Promise((resolve, reject) => {
    g.posts.push({ url, init, answer: (status, text) => resolve({ ok: status === 200, status, text: async () => text }), fail: reject });
  });
  return g;
}

function makeLink(g, extra = {}) {
  FakePeer.last = null;
  FakeSocket.last = null;
  const told = [];
  const link = createRtcHubLink('http://gw:7778/offer', 'ws://hub:7777/', {
    Peer: FakePeer, Socket: FakeSocket, fetch: g.fetch, waitMs: 150, log: (t) => told.push(t), ...extra,
  });
  return { link, told };
}

const hello = [1, 9, 9], inputs = [5, 1, 2, 3], bye = [14];

describe('the WebRTC hub link', () => {
  test('it offers its two channels, sends what must arrive on the reliable one, and what waited goes once both open', async () => {
    const g = fakeGateway();
    const { link, told } = makeLink(g);
    assert.equal(link.state(), Connecting);
    assert.ok(link.send(new Uint8Array(hello)));
    assert.ok(link.send(new Uint8Array(inputs)));
    await until('the offer', () => g.posts.length === 1);
    const peer = FakePeer.last;
    assert.deepEqual(peer.channels.inputs.init, { ordered: false, maxRetransmits: 0 });
    assert.deepEqual(peer.channels.control.init, { ordered: true });
    assert.equal(g.posts[0].url, 'http://gw:7778/offer');
    assert.equal(g.posts[0].init.method, 'POST');
    assert.equal(g.posts[0].init.body, 'v=0 offer');
    g.posts[0].answer(200, 'v=0 answer');
    await until('the answer taken', () => peer.remote);
    assert.deepEqual(peer.remote, { type: 'answer', sdp: 'v=0 answer' });
    peer.channels.inputs.open();
    assert.equal(link.state(), Connecting, 'open only once both channels are');
    peer.channels.control.open();
    assert.equal(link.state(), Open);
    assert.equal(link.way(), 'webrtc');
    link.send(new Uint8Array(bye));
    link.send(new Uint8Array([6, 0]));
    assert.deepEqual(peer.channels.control.sent, [hello, bye]);
    assert.deepEqual(peer.channels.inputs.sent, [inputs, [6, 0]]);
    assert.equal(link.send(new Uint8Array(1201)), false);
    // Both channels' messages come in; text and what is too large are not the hub's.
    peer.channels.control.deliver(new Uint8Array([2, 1]).buffer);
    peer.channels.inputs.deliver('text');
    peer.channels.inputs.deliver(new Uint8Array(1201).buffer);
    peer.channels.inputs.deliver(new Uint8Array([6, 7]).buffer);
    assert.deepEqual(Array.from(link.receive()), [2, 1]);
    assert.deepEqual(Array.from(link.receive()), [6, 7]);
    assert.equal(link.receive(), null);
    await sleep(200); // past the wait: an open link stays
    assert.equal(FakeSocket.last, null);
    assert.deepEqual(told, ['the hub over a WebRTC data channel through http://gw:7778/offer']);
  });

  // Each way WebRTC can fail before it opens: the link takes the hub's WebSocket, and what
  // the game sent meanwhile goes there, in order.
  const failures = [
    { name: 'the gateway cannot be reached', act: (g) => g.posts[0].fail(new Error('Failed to fetch')), why: /Failed to fetch/ },
    { name: 'the gateway is busy', act: (g) => g.posts[0].answer(503, 'busy'), why: /answered 503/ },
    { name: 'the gateway does not answer', act: () => {}, why: /did not open within 150 ms/ },
    { name: 'the channels do not open', act: (g) => g.posts[0].answer(200, 'v=0 answer'), why: /did not open within 150 ms/ },
    {
      name: 'the gateway closes a channel', why: /closed the channels/,
      act: async (g) => { g.posts[0].answer(200, 'v=0 answer'); await sleep(5); FakePeer.last.channels.inputs.drop(); },
    },
  ];
  for (const f of failures) {
    test(`${f.name}: the hub's WebSocket instead`, async () => {
      const g = fakeGateway();
      const { link, told } = makeLink(g);
      link.send(new Uint8Array(hello));
      await until('the offer', () => g.posts.length === 1);
      const start = Date.now();
      await f.act(g);
      await until('the WebSocket', () => FakeSocket.last !== null, 1000);
      assert.ok(Date.now() - start < 400, 'within the wait');
      assert.equal(FakePeer.last.closed, true);
      assert.equal(link.way(), 'websocket');
      assert.equal(FakeSocket.last.url, 'ws://hub:7777/');
      link.send(new Uint8Array(inputs));
      FakeSocket.last.open();
      assert.equal(link.state(), Open);
      assert.deepEqual(FakeSocket.last.sent, [hello, inputs]);
      assert.equal(told.length, 1);
      assert.match(told[0], /^the hub over its WebSocket ws:\/\/hub:7777\/: no WebRTC through http:\/\/gw:7778\/offer \(/);
      assert.match(told[0], f.why);
    });
  }

  test('a browser without WebRTC takes the WebSocket at once', async () => {
    const { link } = makeLink(fakeGateway(), { Peer: undefined });
    // (The fake has none: node has no RTCPeerConnection.)
    await until('the WebSocket', () => FakeSocket.last !== null, 100);
    assert.equal(link.way(), 'websocket');
  });

  test('a link once open does not fall back: a channel closed later closes the link, saying so', async () => {
    const g = fakeGateway();
    const { link } = makeLink(g);
    await until('the offer', () => g.posts.length === 1);
    g.posts[0].answer(200, 'v=0 answer');
    const peer = FakePeer.last;
    await until('the answer taken', () => peer.remote);
    peer.channels.inputs.open();
    peer.channels.control.open();
    peer.channels.control.drop();
    assert.equal(link.state(), Closed);
    assert.match(link.problem(), /gateway at http:\/\/gw:7778\/offer closed the connection/);
    assert.equal(link.send(new Uint8Array(inputs)), false);
    await sleep(200);
    assert.equal(FakeSocket.last, null);
  });

  test('the game leaving while it connects ends the attempt', async () => {
    const g = fakeGateway();
    const { link } = makeLink(g);
    await until('the offer', () => g.posts.length === 1);
    link.close();
    assert.equal(link.state(), Closed);
    assert.equal(link.problem(), 'this game left the hub');
    await sleep(200);
    assert.equal(FakeSocket.last, null, 'no WebSocket after leaving');
  });

  test('the gateway\'s address', () => {
    const http = { protocol: 'http:', hostname: 'site' }, https = { protocol: 'https:', hostname: 'site' };
    for (const [rtc, hub, page, url] of [
      ['', '', http, 'http://site:7778/offer'],
      ['', 'hub.lan', http, 'http://hub.lan:7778/offer'],
      ['', 'hub.lan:9000', http, 'http://hub.lan:9001/offer'],
      [':6000', 'hub.lan:9000', http, 'http://hub.lan:6000/offer'],
      ['gw.lan', 'hub.lan:9000', http, 'http://gw.lan:9001/offer'],
      ['gw.lan:5', '', http, 'http://gw.lan:5/offer'],
      ['', 'hub.lan', https, 'https://hub.lan:7778/offer'],
      ['https://gw.example/rtc', '', http, 'https://gw.example/rtc/offer'],
      ['http://gw:1/offer', '', http, 'http://gw:1/offer'],
    ]) assert.equal(rtcUrl(rtc, hub, page), url, `${rtc} ${hub}`);
  });
});
