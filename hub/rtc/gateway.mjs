// The browser's WebRTC way to the hub. A page POSTs its offer (the whole SDP, its ICE
// candidates gathered) to /offer on this gateway's HTTP port and gets the answer back; its
// data channels then carry the hub's messages, one whole message per channel message, and
// the gateway carries them on to the hub as one ordinary WebSocket client per page, so the
// hub seats and stamps a page as it does any game.
//
// A page opens two channels, as the desktop's UDP link uses two ENet channels: "inputs"
// (unordered, no retransmission: inputs and their acknowledgements are re-sent anyway) and
// "control" (ordered and reliable: the room, the match's start, seat changes, refusals,
// hello, start and bye must arrive). Anything else ends the page's connection.
//
// Strangers reach this port, so: an offer is at most MaxOfferBytes and must be a data
// channel's offer; at most maxPeers pages at once (maxPeersOfAddress from one address);
// each channel label once per page; every message at most the hub's MaxMessageBytes and
// binary; a page that does not connect within openTimeoutMs, or says nothing for
// idleTimeoutMs, or whose hub connection backs up, is let go. Nothing is logged but counts.
import http from 'node:http';
import { pathToFileURL } from 'node:url';

import { RTCPeerConnection } from 'werift';
import WebSocket from 'ws';

export const MaxMessageBytes = 1200; // the hub's own limit (net/protocol.h)
export const MaxOfferBytes = 16 * 1024;
export const DefaultGatewayPort = 7778;
export const DefaultHubPort = 7777;

// The hub's message types (net/protocol.h) that must arrive, by direction.
const Type = { Hello: 1, Room: 2, Start: 3, MatchStart: 4, Desync: 9, SeatControl: 10, Refusal: 11, Bye: 14 };
const toHubMustArrive = new Set([Type.Hello, Type.Start, Type.Bye]);
const fromHubMustArrive = new Set([Type.Room, Type.MatchStart, Type.SeatControl, Type.Desync, Type.Refusal, Type.Bye]);

// The two channels a page opens and how often each resends what is lost (never; until it
// arrives). Whether a channel keeps its messages' order is the page's choice.
const Channels = {
  inputs: { maxRetransmits: 0 },
  control: { maxRetransmits: null },
};
// Messages from a page held until the hub's connection opens.
const MostHeld = 64;
// Bytes waiting to go out on one connection (the hub's socket, a channel) before the page
// is taken to be gone.
const MostBuffered = 256 * 1024;

// HOST:PORT, HOST or :PORT as the hub's other addresses are written.
export function parseAddress(text, defaultPort) {
  const m = /^(\[[^\]]+\]|[^:]*)(?::(\d{1,5}))?$/.exec(text || '');
  if (!m) throw new Error(`'${text}' is not HOST:PORT`);
  const port = m[2] === undefined ? defaultPort : Number(m[2]);
  if (port > 65535) throw new Error(`'${text}': no such port`);
  return { host: (m[1] || '127.0.0.1').replace(/^\[|\]$/g, ''), port };
}

export async function startGateway(options = {}) {
  const listen = parseAddress(options.listen || '', DefaultGatewayPort);
  const hub = parseAddress(options.hub || '', DefaultHubPort);
  const hubUrl = `ws://${hub.host.includes(':') ? `[${hub.host}]` : hub.host}:${hub.port}/`;
  const maxPeers = options.maxPeers ?? 256;
  const maxPeersOfAddress = options.maxPeersOfAddress ?? 16;
  const openTimeoutMs = options.openTimeoutMs ?? 10000;
  const idleTimeoutMs = options.idleTimeoutMs ?? 30000;
  const gatherTimeoutMs = options.gatherTimeoutMs ?? 3000;
  const peerConfig = {
    iceServers: options.iceServers || [],
    // Loopback is not among the addresses gathered by default: a gateway on this machine's
    // 127.0.0.1 answers with it too.
    iceAdditionalHostAddresses: options.iceAddresses || ['127.0.0.1'],
    icePortRange: options.icePorts,
    iceUseIpv6: false,
  };
  const counts = { offers: 0, answered: 0, refused: 0, opened: 0, closed: 0, toHub: 0, fromHub: 0, dropped: 0, errors: 0 };
  const peers = new Set();
  const ofAddress = new Map();

  function refuse(response, status, why) {
    ++counts.refused;
    response.writeHead(status, { 'content-type': 'text/plain', 'access-control-allow-origin': '*' });
    response.end(why);
  }

  // One page's connection: its peer connection, its channels, its connection to the hub.
  function makePeer(address) {
    const pc = new RTCPeerConnection(peerConfig);
    const channels = {};
    const held = [];
    let socket = null;
    let socketOpen = false;
    let gone = false;
    let heard = Date.now();
    const peer = { pc, close };
    peers.add(peer);
    ofAddress.set(address, (ofAddress.get(address) || 0) + 1);

    const openTimer = setTimeout(() => close(), openTimeoutMs);
    const idleTimer = setInterval(() => { if (Date.now() - heard > idleTimeoutMs) close(); }, Math.min(1000, idleTimeoutMs));

    function close() {
      if (gone) return;
      gone = true;
      ++counts.closed;
      clearTimeout(openTimer);
      clearInterval(idleTimer);
      peers.delete(peer);
      const left = ofAddress.get(address) - 1;
      if (left > 0) ofAddress.set(address, left); else ofAddress.delete(address);
      if (socket) socket.terminate();
      // Each channel's close tells the page at once; the connection itself goes a moment
      // later, once those have gone out.
      for (const c of Object.values(channels)) { try { c.close(); } catch { /* already */ } }
      setTimeout(() => pc.close().catch(() => {}), 200);
    }

    function connectHub() {
      socket = new WebSocket(hubUrl, 'daubrix-hub', { maxPayload: MaxMessageBytes, handshakeTimeout: openTimeoutMs });
      socket.on('open', () => {
        socketOpen = true;
        for (const m of held) socket.send(m);
        held.length = 0;
      });
      socket.on('message', (data, isBinary) => {
        // The hub speaks in binary messages only.
        if (!isBinary || data.length === 0 || data.length > MaxMessageBytes) { ++counts.dropped; return; }
        ++counts.fromHub;
        const channel = (fromHubMustArrive.has(data[0]) && channels.control) || channels.inputs || channels.control;
        if (!channel || channel.readyState !== 'open') { ++counts.dropped; return; }
        if (channel.bufferedAmount > MostBuffered) { close(); return; }
        channel.send(data);
      });
      // A hub gone (or never there) ends the page's connection: its channels close.
      socket.on('close', () => close());
      socket.on('error', () => close());
    }

    function fromPage(data) {
      // Whole binary messages only, each as large as the hub takes at most.
      if (typeof data === 'string' || data.length === 0 || data.length > MaxMessageBytes) { close(); return; }
      heard = Date.now();
      ++counts.toHub;
      if (!socketOpen) {
        if (held.length >= MostHeld) { close(); return; }
        held.push(Buffer.from(data));
        return;
      }
      if (socket.bufferedAmount > MostBuffered) { close(); return; }
      socket.send(data);
    }

    pc.onDataChannel.subscribe((channel) => {
      const kind = Channels[channel.label];
      const wrongKind = !kind || (channel.maxRetransmits ?? null) !== kind.maxRetransmits || channel.maxPacketLifeTime !== null;
      if (gone || wrongKind || channels[channel.label]) { close(); return; }
      channels[channel.label] = channel;
      channel.onMessage.subscribe((data) => fromPage(data));
      channel.stateChanged.subscribe((s) => { if (s === 'closed') close(); });
      if (channels.inputs && channels.control) {
        clearTimeout(openTimer);
        ++counts.opened;
      }
      if (!socket) connectHub();
    });
    pc.connectionStateChange.subscribe((s) => { if (s === 'failed' || s === 'closed') close(); });
    return peer;
  }

  async function answer(peer, offer) {
    const { pc } = peer;
    await pc.setRemoteDescription({ type: 'offer', sdp: offer });
    const local = await pc.createAnswer();
    // Without trickle ICE: the answer goes out with every candidate gathered.
    const gathered = new Promise((done) => {
      if (pc.iceGatheringState === 'complete') return done();
      pc.iceGatheringStateChange.subscribe((s) => { if (s === 'complete') done(); });
    });
    await pc.setLocalDescription(local);
    await Promise.race([gathered, new Promise((done) => setTimeout(done, gatherTimeoutMs))]);
    return pc.localDescription.sdp;
  }

  const server = http.createServer((request, response) => {
    if (request.method === 'OPTIONS') {
      response.writeHead(204, { 'access-control-allow-origin': '*', 'access-control-allow-methods': 'POST',
        'access-control-allow-headers': 'content-type', 'access-control-max-age': '600' });
      response.end();
      return;
    }
    if (request.url !== '/offer') { refuse(response, 404, 'not here'); request.resume(); return; }
    if (request.method !== 'POST') { refuse(response, 405, 'POST an offer'); request.resume(); return; }
    ++counts.offers;
    if (Number(request.headers['content-length'] || 0) > MaxOfferBytes) { refuse(response, 413, 'offer too large'); request.destroy(); return; }
    const address = request.socket.remoteAddress || '';
    if (peers.size >= maxPeers || (ofAddress.get(address) || 0) >= maxPeersOfAddress) {
      refuse(response, 503, 'busy'); request.resume(); return;
    }
    const parts = [];
    let size = 0;
    request.on('data', (chunk) => {
      size += chunk.length;
      if (size > MaxOfferBytes) { refuse(response, 413, 'offer too large'); request.destroy(); return; }
      parts.push(chunk);
    });
    request.on('end', async () => {
      if (size > MaxOfferBytes) return;
      const offer = Buffer.concat(parts).toString('utf8');
      // A data channel's offer and nothing else: no audio, no video.
      const media = offer.match(/^m=\S+/gm) || [];
      if (!/^v=0\r?\n/.test(offer) || media.length !== 1 || media[0] !== 'm=application') {
        refuse(response, 400, 'not a data channel offer');
        return;
      }
      // Counted again here: offers read at the same time may have passed the check above.
      if (peers.size >= maxPeers || (ofAddress.get(address) || 0) >= maxPeersOfAddress) {
        refuse(response, 503, 'busy');
        return;
      }
      const peer = makePeer(address);
      try {
        const sdp = await answer(peer, offer);
        ++counts.answered;
        response.writeHead(200, { 'content-type': 'text/plain', 'access-control-allow-origin': '*' });
        response.end(sdp);
      } catch {
        peer.close();
        refuse(response, 400, 'offer not taken');
      }
    });
  });
  server.requestTimeout = 5000;
  server.headersTimeout = 5000;
  server.maxHeadersCount = 32;
  // Connections that have not finished their offer yet are bounded too.
  server.maxConnections = 2 * maxPeers;
  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(listen.port, listen.host, ok);
  });
  const bound = server.address();
  return {
    address: `${bound.address}:${bound.port}`,
    port: bound.port,
    counts,
    peers: () => peers.size,
    async close() {
      for (const p of [...peers]) p.close();
      await new Promise((done) => server.close(done));
      server.closeAllConnections();
    },
  };
}

// The gateway as a program:
//   node hub/rtc/gateway.mjs [--listen ADDR:PORT] [--hub ADDR:PORT] [--ice-server URL]...
//                            [--ice-address ADDR]... [--ice-ports LOW-HIGH] [--max-peers N]
const usage = 'usage: gateway.mjs [--listen ADDR:PORT] [--hub ADDR:PORT] [--ice-server URL]... ' +
  '[--ice-address ADDR]... [--ice-ports LOW-HIGH] [--max-peers N]';
async function main(args) {
  const options = { iceServers: [], iceAddresses: ['127.0.0.1'] };
  for (let i = 0; i < args.length; ++i) {
    const value = args[i + 1];
    if (value === undefined) throw new Error(usage);
    switch (args[i++]) {
      case '--listen': options.listen = value; break;
      case '--hub': options.hub = value; break;
      case '--ice-server': options.iceServers.push({ urls: value }); break;
      case '--ice-address': options.iceAddresses.push(value); break;
      case '--ice-ports': {
        const m = /^(\d+)-(\d+)$/.exec(value);
        if (!m || Number(m[1]) >= Number(m[2])) throw new Error(`--ice-ports '${value}': LOW-HIGH`);
        options.icePorts = [Number(m[1]), Number(m[2])];
        break;
      }
      case '--max-peers':
        options.maxPeers = Number(value);
        if (!Number.isInteger(options.maxPeers) || options.maxPeers < 1) throw new Error(`--max-peers '${value}': a count`);
        break;
      default: throw new Error(usage);
    }
  }
  const gateway = await startGateway(options);
  // One page's broken packets must not end every page's game: what the library throws
  // outside any call of ours is counted, and the gateway goes on.
  process.on('uncaughtException', () => { ++gateway.counts.errors; });
  process.on('unhandledRejection', () => { ++gateway.counts.errors; });
  process.stdout.write(`listening on ${gateway.address}\n`);
  // Counts only, once a minute when they moved: never an address, never a message.
  const line = () => `gateway: ${gateway.peers()} pages; ${Object.entries(gateway.counts).map(([k, v]) => `${k} ${v}`).join(', ')}`;
  let last = '';
  const report = setInterval(() => {
    if (line() !== last) process.stderr.write(line() + '\n');
    last = line();
  }, 60000);
  const stop = async () => {
    clearInterval(report);
    process.stderr.write(line() + '\n');
    await gateway.close();
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  main(process.argv.slice(2)).catch((e) => {
    process.stderr.write(`gateway: ${e.message}\n`);
    process.exit(2);
  });
}
