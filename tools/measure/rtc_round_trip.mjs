// The round trip from a page in headless Chromium to a real hub on this machine, over the
// WebRTC gateway's data channel and over the hub's WebSocket: the page's own hub links
// (platform/web/web_backend.js) say hello as a host, then send pings one at a time, 20 ms
// apart, and time each pong. Prints the median, the 95th percentile and the largest round
// trip of each way.
//   node tools/measure/rtc_round_trip.mjs [PINGS]
// Needs the browser build (tools/web.sh --build), the native build (daubrix-hub in build/)
// and the gateway's modules (tools/rtc_gateway.sh --install).
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { headless, launchBrowser, root, startServer } from '../../tests/web/browser.mjs';

const pings = Number(process.argv[2] || 300);
const protocolVersion = Number(/ProtocolVersion = (\d+);/.exec(readFileSync(join(root, 'net/protocol.h'), 'utf8'))[1]);

function lineOf(child, pattern) {
  return new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      const m = pattern.exec(text);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`${child.spawnfile} ended (${code}): ${text}`)));
  });
}

const hub = spawn(join(join(headless, '..'), 'daubrix-hub'), ['--listen', '127.0.0.1:0']);
const gateway = spawn('node', [join(root, 'hub/rtc/gateway.mjs'), '--listen', '127.0.0.1:0', '--hub', '127.0.0.1:1']);
let server, browser;
try {
  const hubAddress = await lineOf(hub, /listening on (\S+)\n/);
  gateway.kill();
  const rtc = spawn('node', [join(root, 'hub/rtc/gateway.mjs'), '--listen', '127.0.0.1:0', '--hub', hubAddress]);
  const rtcAddress = await lineOf(rtc, /listening on (\S+)\n/);
  server = await startServer();
  browser = await launchBrowser();
  const page = await browser.newPage();
  await page.goto(server.url + '?stepped');
  for (const way of ['webrtc', 'websocket']) {
    const result = await page.evaluate(async (way, hubAddress, rtcAddress, pings, version) => {
      const socketUrl = `ws://${hubAddress}/`;
      const link = way === 'webrtc'
        ? createRtcHubLink(`http://${rtcAddress}/offer`, socketUrl, { log: (t) => console.info(t) })
        : createHubLink(socketUrl);
      // Hello: "DBXH", the protocol version, a simulation version, host, no code, no
      // token, one seat named M.
      const hello = [1, 68, 66, 88, 72, version & 255, version >> 8, 1, 0, 0, 0, 1, ...new Array(16).fill(0), 1, 1, 77];
      link.send(new Uint8Array(hello));
      const wait = (ms) => new Promise((done) => setTimeout(done, ms));
      // A turn of the event loop without a timer's clamp (timers nested deeper than five
      // wait at least 4 ms): the link's receive() is polled, as the game polls it.
      const channel = new MessageChannel();
      const turn = () => new Promise((done) => { channel.port1.onmessage = done; channel.port2.postMessage(0); });
      const sentAt = new Map();
      const times = [];
      const heard = () => {
        for (let m = link.receive(); m; m = link.receive()) {
          if (m[0] === 13) {
            const stamp = m[1] | (m[2] << 8) | (m[3] << 16) | (m[4] << 24);
            if (sentAt.has(stamp)) times.push(performance.now() - sentAt.get(stamp));
          }
        }
      };
      while (link.state() === 0) await wait(5);
      if (link.state() !== 1) return { error: link.problem() };
      const taken = link.way ? link.way() : 'websocket';
      // One ping at a time, the next 20 ms after its pong (or after 500 ms without one).
      for (let i = 1; i <= pings; ++i) {
        const before = times.length;
        sentAt.set(i, performance.now());
        link.send(new Uint8Array([12, i & 255, (i >> 8) & 255, 0, 0]));
        while (times.length === before && performance.now() - sentAt.get(i) < 500) { await turn(); heard(); }
        await wait(20);
      }
      await wait(200);
      heard();
      link.close();
      return { taken, times };
    }, way, hubAddress, rtcAddress, pings, protocolVersion);
    if (result.error) throw new Error(`${way}: ${result.error}`);
    const t = result.times.sort((a, b) => a - b);
    const at = (q) => t[Math.min(t.length - 1, Math.floor(q * t.length))].toFixed(2);
    console.log(`${way} (the link took ${result.taken}): ${t.length} of ${pings} pongs; round trip median ${at(0.5)} ms, ` +
      `95th percentile ${at(0.95)} ms, largest ${t[t.length - 1].toFixed(2)} ms`);
  }
  rtc.kill();
} finally {
  if (browser) await browser.close();
  if (server) server.stop();
  hub.kill();
  gateway.kill();
}
