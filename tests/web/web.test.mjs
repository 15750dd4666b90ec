// The browser version in headless Chromium: stepped through scenario scripts it must give
// the headless game's frames and ranking file; in real time it must answer real key
// presses, run at 25 frames a second, keep its ranking table across a reload, and load fast.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { spawn, spawnSync } from 'node:child_process';
import { createServer } from 'node:net';

import {
  canvasRgb, decodePng, firstDifference, headless, launchBrowser, openPage, readScenario, root, runHeadless, sleep, startServer,
} from './browser.mjs';

const RegistryKey = 'daubrix/registry.reg';
const SettingsKey = 'daubrix/daubrix.conf';
// The game's scenes (SceneId) the tests wait for.
const Scene = { Title: 6, Options: 8, Setup: 10, Match: 12, Ranking: 16, Room: 20 };

let server, browser;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
});

async function steppedPage(context, errors, renderer) {
  const page = await openPage(context, errors);
  await page.goto(server.url + '?stepped' + (renderer ? '&renderer=' + renderer : ''));
  await page.waitForFunction(() => window.daubrix !== undefined);
  await page.evaluate(() => window.daubrix.ready);
  return page;
}

// Keys as a player presses them: held for a moment, one after another (two taps inside
// one frame would be one press).
async function press(page, ...keys) {
  for (const key of keys) {
    await page.keyboard.down(key);
    await sleep(60);
    await page.keyboard.up(key);
    await sleep(140);
  }
}

// The page's first frame, then a click: the page has the focus (a page without it pauses
// the game, as a window without it does) and the sound is on.
async function startPlaying(page) {
  await page.waitForFunction(() => window.daubrixStats.firstFrameMs !== null, { timeout: 20000 });
  await page.mouse.click(480, 360);
}

async function waitForScene(page, scene, timeoutMs) {
  await page.waitForFunction((s) => window.daubrixGame !== undefined && window.daubrixGame.scene() === s, { timeout: timeoutMs, polling: 20 }, scene);
}

describe('stepped: the same frames and ranking file as the headless game', () => {
  // Scenario, the frames compared, and what the run covers.
  const cases = [
    // A whole single battle of four computer painters to 2 wins: setup, four rounds with
    // items and tallies, results, back to the setup screen.
    { name: 'match_single_battle', shots: [230, 386, 480, 1126, 2750, 3049, 5600, 8331, 11127, 11296, 11316] },
    // A ranking round steered by held keys, the name typed, the table entered and saved.
    { name: 'match_ranking_name', shots: [320, 700, 1500, 2342, 2352, 2353, 2375, 2452] },
    // A table saved earlier is read and shown.
    { name: 'menus_ranking_saved', shots: [237, 300] },
    // Pausing by P: keys tapped while paused are not seen.
    { name: 'keys_while_paused', shots: [260, 330, 420] },
    // Four pads, plugged in from the start and later, steering their own painters.
    { name: 'pads_four_players', shots: [300, 400, 500, 590] },
    // The options screen: its rows, a key set by pressing it, the keys reset, volumes.
    { name: 'options_screen_rows', shots: [258, 268, 294, 306, 324] },
    // The frame converted by the module and copied in, as where the browser has no WebGL.
    { name: 'match_ranking_name', shots: [320, 1500, 2352, 2452], renderer: '2d' },
  ];
  for (const c of cases) {
    test(c.name + (c.renderer ? ` (${c.renderer})` : ''), async () => {
      const scenario = readScenario(c.name);
      const registry = scenario.registry.length ? scenario.registry.map((l) => l + '\n').join('') : null;
      const expected = runHeadless(scenario, c.shots, registry);
      const context = await browser.createBrowserContext();
      const errors = [];
      try {
        const page = await steppedPage(context, errors, c.renderer);
        assert.equal(await page.evaluate(() => window.daubrix.renderer()), c.renderer || 'webgl', 'the renderer');
        await page.evaluate((key, text) => {
          if (text === null) localStorage.removeItem(key);
          else localStorage.setItem(key, text);
        }, RegistryKey, registry);
        assert.equal(await page.evaluate((s, seed, p) => window.daubrix.start(s, seed, p), scenario.text, scenario.seed, scenario.pads), 0);
        for (const frame of c.shots) {
          assert.equal(await page.evaluate((f) => window.daubrix.runTo(f), frame), frame, `frame ${frame} ran`);
          const picture = expected.pictures.get(frame);
          const difference = firstDifference(await canvasRgb(page), picture.rgb, picture.width);
          assert.equal(difference, null, `frame ${frame}: ${difference}`);
        }
        await page.evaluate((f) => window.daubrix.runTo(f), scenario.frames);
        await page.evaluate(() => window.daubrix.close());
        const stored = await page.evaluate((key) => localStorage.getItem(key), RegistryKey);
        assert.notEqual(expected.saved, null, 'the headless game saved its table');
        assert.equal(stored, expected.saved, 'the ranking file in the browser storage');
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  }
});

describe('storage: nothing lost when the page goes or the stored table is damaged', () => {
  test('the page hidden during the name entry keeps the name as far as it was typed', async () => {
    const scenario = readScenario('match_ranking_name');
    // The headless game's table once "  P A" is confirmed: the same row, trimmed.
    const expected = runHeadless(scenario, [], null);
    const context = await browser.createBrowserContext();
    const errors = [];
    try {
      const page = await steppedPage(context, errors);
      await page.evaluate((key) => localStorage.removeItem(key), RegistryKey);
      assert.equal(await page.evaluate((s, seed) => window.daubrix.start(s, seed, 0), scenario.text, scenario.seed), 0);
      // "  P A" is typed before frame 2352, Return only comes before 2353.
      await page.evaluate(() => window.daubrix.runTo(2352));
      await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false })));
      const stored = await page.evaluate((key) => localStorage.getItem(key), RegistryKey);
      assert.notEqual(expected.saved, null);
      assert.equal(stored, expected.saved, 'the table in the storage holds the name typed');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('a damaged table is kept under a storage key of its own, and the console says which', async () => {
    const scenario = readScenario('match_ranking_name');
    // Its fifth row is no string: the table does not read, and the save would lose it.
    const damaged = 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Kovrin\\Daubrix]\n"Rank005"=dword:00000001\n';
    const expected = runHeadless(scenario, [], damaged);
    const context = await browser.createBrowserContext();
    const errors = [], said = [];
    try {
      const page = await steppedPage(context, errors);
      page.on('console', (m) => said.push(m.text()));
      await page.evaluate((key, text) => {
        localStorage.setItem(key, text);
        // A copy kept by an earlier visit is never written over.
        localStorage.setItem(key + '.bak', 'an older copy');
      }, RegistryKey, damaged);
      assert.equal(await page.evaluate((s, seed) => window.daubrix.start(s, seed, 0), scenario.text, scenario.seed), 0);
      await page.evaluate((f) => window.daubrix.runTo(f), scenario.frames);
      await page.evaluate(() => window.daubrix.close());
      const stored = await page.evaluate((key) => [localStorage.getItem(key), localStorage.getItem(key + '.bak'),
        localStorage.getItem(key + '.bak.1')], RegistryKey);
      assert.equal(stored[0], expected.saved, 'the table saved as the headless game saves it');
      assert.equal(stored[1], 'an older copy');
      assert.equal(stored[2], damaged, 'the damaged table kept');
      assert.ok(said.some((m) => m.includes(`kept it as ${RegistryKey}.bak.1 in this browser's storage for the site`)),
        said.join('\n'));
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('real time', () => {
  test('keys open the setup and start a match; 25.0 frames a second; EXIT leaves a page that plays again', async () => {
    const context = await browser.createBrowserContext();
    const errors = [];
    try {
      const page = await openPage(context, errors);
      await page.goto(server.url);
      await page.waitForFunction(() => window.daubrixStats.firstFrameMs !== null, { timeout: 20000 });
      // The first gesture turns the sound on (where the browser keeps it off until then).
      assert.equal(await page.evaluate(() => document.getElementById('hint').hidden), false);
      await page.mouse.click(480, 360);
      await page.waitForFunction(() => window.daubrixGame.sound().audio === 'running', { timeout: 5000 });
      assert.equal(await page.evaluate(() => document.getElementById('hint').hidden), true);
      await waitForScene(page, Scene.Title, 15000);
      assert.equal((await page.evaluate(() => window.daubrixGame.sound())).tune, 'Music01.mid');
      await sleep(1500); // the title's menu opens after its wipe
      await press(page, 'Enter');
      await waitForScene(page, Scene.Setup, 5000);
      await sleep(1500);
      await press(page, 'Enter'); // the cursor starts on START
      await waitForScene(page, Scene.Match, 5000);
      // Frames over 10 s of the page's own clock, while the match plays.
      const rate = await page.evaluate(async () => {
        const f0 = window.daubrixGame.framesRun(), t0 = performance.now();
        await new Promise((ok) => setTimeout(ok, 10000));
        return (window.daubrixGame.framesRun() - f0) / ((performance.now() - t0) / 1000);
      });
      assert.ok(Math.abs(rate - 25) < 0.15, `${rate.toFixed(2)} frames a second`);
      console.log(`# real time: ${rate.toFixed(2)} frames a second over 10 s`);
      // Escape leaves the match; back on the title EXIT ends the game.
      await press(page, 'Escape');
      await waitForScene(page, Scene.Setup, 10000);
      await sleep(1500);
      await press(page, 'ArrowDown', 'Enter'); // BACK
      await waitForScene(page, Scene.Title, 5000);
      await sleep(1500);
      await press(page, 'ArrowDown', 'ArrowDown', 'Enter');
      await page.waitForSelector('#ended:not([hidden])', { timeout: 5000 });
      const frames = await page.evaluate(() => window.daubrixGame.framesRun());
      await sleep(300);
      assert.equal(await page.evaluate(() => window.daubrixGame.framesRun()), frames, 'no frames after EXIT');
      await Promise.all([page.waitForNavigation(), page.click('#again')]);
      await page.waitForFunction(() => window.daubrixStats.firstFrameMs !== null, { timeout: 20000 });
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('the ranking table is still there after a reload, and a second tab does not start a second game', async () => {
    const context = await browser.createBrowserContext();
    const errors = [];
    try {
      // A ranking round enters "P A" in the table.
      const scenario = readScenario('match_ranking_name');
      const stepped = await steppedPage(context, errors);
      await stepped.evaluate((s, seed) => window.daubrix.start(s, seed, 0), scenario.text, scenario.seed);
      await stepped.evaluate((f) => window.daubrix.runTo(f), scenario.frames);
      await stepped.evaluate(() => window.daubrix.close());
      const table = await stepped.evaluate((key) => localStorage.getItem(key), RegistryKey);
      await stepped.close();
      // The ranking screen as the headless game shows that table. Its background moves:
      // only what two of its frames show alike is compared.
      const shown = runHeadless(readScenario('menus_ranking_saved'), [260, 300], table).pictures;
      const expected = shown.get(300), other = shown.get(260);
      const still = other.rgb.filter((_, i) => i % 3 === 0).reduce((n, v, p) =>
        n + (v === expected.rgb[p * 3] && other.rgb[p * 3 + 1] === expected.rgb[p * 3 + 1] && other.rgb[p * 3 + 2] === expected.rgb[p * 3 + 2] ? 1 : 0), 0);
      assert.ok(still > 0.2 * 640 * 480 && still < 0.95 * 640 * 480, `${still} pixels alike in both seeds`);

      const page = await openPage(context, errors);
      for (const load of ['first load', 'reload']) {
        if (load === 'first load') await page.goto(server.url);
        else await page.reload();
        await startPlaying(page);
        await waitForScene(page, Scene.Title, 20000);
        await sleep(1500);
        await press(page, 'ArrowDown', 'Enter');
        await waitForScene(page, Scene.Ranking, 5000);
        await sleep(3000); // the rows have come in
        // The names in their boxes, row by row (the shares stand on the moving background).
        const rows = (rgb) => Buffer.concat(Array.from({ length: 10 * 16 }, (_, k) => {
          const y = 88 + 30 * Math.floor(k / 16) + (k % 16);
          return rgb.subarray((y * 640 + 210) * 3, (y * 640 + 378) * 3);
        }));
        const difference = firstDifference(rows(await canvasRgb(page)), rows(expected.rgb), 168, rows(other.rgb));
        assert.equal(difference, null, `${load}: ${difference}`);
        // A second tab of the same profile says so and runs nothing.
        if (load === 'reload') {
          const second = await openPage(context, errors);
          await second.goto(server.url);
          await second.waitForSelector('#second:not([hidden])', { timeout: 10000 });
          assert.equal(await second.evaluate(() => window.daubrixGame.framesRun()), 0);
          await second.close();
        }
      }
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), RegistryKey), table);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('the options screen: PLAYER 1 on Q and W and the music down are kept in the storage; the setup screen shows Q and W; Q steers', async () => {
    const context = await browser.createBrowserContext();
    const errors = [];
    try {
      const page = await openPage(context, errors);
      await page.goto(server.url);
      await startPlaying(page);
      await waitForScene(page, Scene.Title, 20000);
      await sleep(1500);
      await press(page, 'o');
      await waitForScene(page, Scene.Options, 5000);
      await sleep(1500);
      await press(page, 'Enter', 'q', 'ArrowDown', 'Enter', 'w');
      for (let i = 0; i < 8; ++i) await press(page, 'ArrowDown'); // MUSIC VOLUME
      await press(page, 'ArrowLeft', 'ArrowLeft', 'ArrowLeft');
      await page.waitForFunction((key) => /^music_volume = 70$/m.test(localStorage.getItem(key) || ''), { timeout: 3000 }, SettingsKey);
      const stored = await page.evaluate((key) => localStorage.getItem(key), SettingsKey);
      assert.match(stored, /^player1_left = Q$/m);
      assert.match(stored, /^player1_right = W$/m);
      await press(page, 'Escape');
      await waitForScene(page, Scene.Title, 5000);

      // Another visit reads them back: the setup screen's portraits are the headless game's
      // with the same settings file, PLAYER 1's key pictures Q and W.
      await page.reload();
      await startPlaying(page);
      await waitForScene(page, Scene.Title, 20000);
      await sleep(1500);
      await press(page, 'Enter');
      await waitForScene(page, Scene.Setup, 5000);
      await sleep(1500);
      const setup = { text: '230 tap RETURN\n', options: ['--frames', '300'], seed: 0, pads: 0 };
      const expected = runHeadless(setup, [290], null, stored).pictures.get(290);
      const first = runHeadless(setup, [290], null, null).pictures.get(290);
      // The four portraits, 120 by 120 from (41 + 146 j, 13): the paper between them moves.
      const portraits = (rgb) => Buffer.concat(Array.from({ length: 4 * 120 }, (_, k) => {
        const j = Math.floor(k / 120), y = 13 + (k % 120), x = 41 + 146 * j;
        return rgb.subarray((y * 640 + x) * 3, (y * 640 + x + 120) * 3);
      }));
      const shown = await canvasRgb(page);
      assert.equal(firstDifference(portraits(shown), portraits(expected.rgb), 120), null, 'the portraits with Q and W');
      assert.notEqual(firstDifference(portraits(shown), portraits(first.rgb), 120), null, 'not the first keys');

      // The other three painters out, then START with Q held from before the round.
      for (let i = 0; i < 3; ++i) await press(page, 'ArrowUp', 'Enter');
      await press(page, 'ArrowDown', 'ArrowDown', 'ArrowDown');
      await page.keyboard.down('q');
      await press(page, 'Enter');
      await waitForScene(page, Scene.Match, 5000);
      const pinkBox = (rgb) => {
        let n = 0, x0 = 640, y0 = 448, x1 = -1, y1 = -1;
        for (let y = 0; y < 448; ++y)
          for (let x = 0; x < 640; ++x) {
            const i = (y * 640 + x) * 3;
            if (rgb[i] === 255 && rgb[i + 1] === 95 && rgb[i + 2] === 170) {
              ++n;
              x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
            }
          }
        return { n, w: x1 - x0 + 1, h: y1 - y0 + 1 };
      };
      let box = { n: 0 };
      for (let i = 0; i < 60 && box.n < 500; ++i) {
        await sleep(250);
        box = pinkBox(await canvasRgb(page));
      }
      assert.ok(box.n >= 500, 'the pink brush paints');
      await sleep(3000);
      box = pinkBox(await canvasRgb(page));
      await page.keyboard.up('q');
      assert.ok(box.w < 200 && box.h < 200, `Q steers PLAYER 1 round in a circle: its paint spans ${box.w}x${box.h}`);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('a gamepad from the Gamepad API: its A opens the setup', async () => {
    const context = await browser.createBrowserContext();
    const errors = [];
    try {
      const page = await openPage(context, errors);
      // A standard pad the test holds the buttons and axes of.
      await page.evaluateOnNewDocument(() => {
        const pad = { index: 0, id: 'test pad', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
          buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
        window.testPad = pad;
        navigator.getGamepads = () => [pad, null, null, null];
      });
      await page.goto(server.url);
      await startPlaying(page);
      await waitForScene(page, Scene.Title, 20000);
      await sleep(1500);
      const setButton = (b, down) => page.evaluate((i, d) => { window.testPad.buttons[i] = { pressed: d, value: d ? 1 : 0 }; }, b, down);
      await setButton(0, true);
      await sleep(200);
      await setButton(0, false);
      await waitForScene(page, Scene.Setup, 5000);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('the load', () => {
  test('first frame soon after navigation; the module served compressed', async () => {
    const context = await browser.createBrowserContext();
    const errors = [];
    try {
      const page = await openPage(context, errors);
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      const responses = new Map();
      let bytes = 0;
      cdp.on('Network.responseReceived', (e) => responses.set(e.requestId, e.response));
      cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
      const start = Date.now();
      await page.goto(server.url);
      await page.waitForFunction(() => window.daubrixStats.firstFrameMs !== null, { timeout: 20000 });
      const firstFrame = await page.evaluate(() => window.daubrixStats.firstFrameMs);
      const wall = Date.now() - start;
      await sleep(500);
      const wasm = [...responses.values()].find((r) => r.url.endsWith('daubrix.wasm'));
      assert.ok(wasm, 'the module was fetched');
      assert.equal(wasm.headers['Content-Encoding'] || wasm.headers['content-encoding'], 'gzip');
      console.log(`# load: first frame ${firstFrame.toFixed(0)} ms after navigation (${wall} ms by the test's clock), ` +
        `${(bytes / 1024).toFixed(0)} KiB over the wire before the first tune is asked for`);
      assert.ok(firstFrame < 5000, `first frame after ${firstFrame} ms`);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('what a player meets', () => {
  const Dash = '\u2014';

  // A room's link opens the game at the room's screen (a code that is not one, at its
  // empty field); Escape leaves it for the game's own setup screen.
  // (A hub of the test's own answers the page: it has no such room.)
  for (const hash of ['#room=abcd-efgh', '#room=nonsense']) {
    test(`a link to a room (${hash}) opens the room's screen`, async () => {
      const context = await browser.createBrowserContext();
      const errors = [];
      const hub = await startHub();
      try {
        const page = await openPage(context, errors);
        await page.goto(`${server.url}?hub=${hub.address}${hash}`);
        await startPlaying(page);
        await waitForScene(page, Scene.Room, 20000);
        await sleep(1200);
        await press(page, 'Escape');
        await waitForScene(page, Scene.Setup, 5000);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
        hub.process.kill();
      }
    });
  }
  // A page joins a desktop game's room by the room's link and plays the match its host
  // starts, over the hub's WebSocket. The host is the headless game on UDP: it ends well
  // only once it has every input of the page's seat up to its last frame.
  test('a page joins a room by its link and plays the match', async () => {
    const work = mkdtempSync(join(tmpdir(), 'daubrix-room-'));
    const hub = await startHub();
    const address = hub.address;
    let host;
    const context = await browser.createBrowserContext();
    const errors = [];
    try {
      host = spawn(headless, ['--host', '--hub', address, '--seats', '2', '--frames', '250',
        '--seed', '3', '--data-dir', work]);
      const ended = new Promise((done) => host.on('exit', (code) => done(code)));
      let out = '';
      host.stdout.on('data', (chunk) => { out += chunk; });
      const code = (await lineOf(host, /^\{"room":"([A-Z0-9-]+)"\}$/, 10000))[1];
      const page = await openPage(context, errors);
      await page.goto(`${server.url}?hub=${address}#room=${code.toLowerCase()}`);
      await startPlaying(page);
      await waitForScene(page, Scene.Match, 30000);
      if (process.env.DAUBRIX_WEB_SHOTS) {
        await sleep(4000);
        await page.screenshot({ path: join(process.env.DAUBRIX_WEB_SHOTS, 'room-match.png') });
      }
      const exit = await Promise.race([ended, sleep(60000).then(() => 'still running')]);
      assert.equal(exit, 0, `the host did not end its match well: ${out}`);
      assert.match(out, /"frame":250,.*"done":true/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      if (host) host.kill();
      hub.process.kill();
      rmSync(work, { recursive: true, force: true });
    }
  });

  // The same over the WebRTC gateway beside the hub (?rtc=ADDRESS): the page offers its data
  // channels, the gateway carries them to the hub; and where no gateway answers, the page
  // takes the hub's WebSocket by itself. The console says which way it went.
  const ways = [
    { name: 'over the gateway\'s WebRTC data channel', gateway: true, said: /^daubrix: the hub over a WebRTC data channel through http:\/\/127\.0\.0\.1:\d+\/offer$/ },
    { name: 'over the hub\'s WebSocket when no gateway answers', gateway: false, said: /^daubrix: the hub over its WebSocket ws:\/\/127\.0\.0\.1:\d+\/: no WebRTC through / },
  ];
  for (const way of ways) {
    test(`a page plays a headless host's match ${way.name}`, async () => {
      const work = mkdtempSync(join(tmpdir(), 'daubrix-rtc-'));
      const hub = await startHub();
      let gateway = null, host;
      const context = await browser.createBrowserContext();
      const errors = [], said = [];
      try {
        let rtc;
        if (way.gateway) {
          gateway = spawn('node', [join(root, 'hub/rtc/gateway.mjs'), '--listen', '127.0.0.1:0', '--hub', hub.address]);
          rtc = (await lineOf(gateway, /^listening on (\S+)$/, 10000))[1];
        } else {
          rtc = `127.0.0.1:${await closedPort()}`;
        }
        host = spawn(headless, ['--host', '--hub', hub.address, '--seats', '2', '--frames', '250',
          '--seed', '5', '--data-dir', work]);
        const ended = new Promise((done) => host.on('exit', (code) => done(code)));
        let out = '';
        host.stdout.on('data', (chunk) => { out += chunk; });
        const code = (await lineOf(host, /^\{"room":"([A-Z0-9-]+)"\}$/, 10000))[1];
        const page = await openPage(context, errors);
        page.on('console', (m) => said.push(m.text()));
        await page.goto(`${server.url}?hub=${hub.address}&rtc=${rtc}#room=${code}`);
        await startPlaying(page);
        await waitForScene(page, Scene.Match, 30000);
        const exit = await Promise.race([ended, sleep(60000).then(() => 'still running')]);
        assert.equal(exit, 0, `the host did not end its match well: ${out}`);
        assert.match(out, /"frame":250,.*"done":true/);
        assert.doesNotMatch(out, /"stopped"/);
        // One way, said once, and no other.
        const told = said.filter((t) => /^daubrix: the hub over /.test(t));
        assert.equal(told.length, 1, told.join('\n'));
        assert.match(told[0], way.said);
        if (gateway) {
          // What the gateway counted: one page, its channels open, the match's messages.
          let counts = '';
          gateway.stderr.on('data', (chunk) => { counts += chunk; });
          gateway.kill('SIGTERM');
          await new Promise((done) => gateway.on('exit', done));
          const n = (name) => Number((new RegExp(`${name} (\\d+)`).exec(counts) || [])[1]);
          assert.equal(n('opened'), 1, counts);
          assert.ok(n('toHub') >= 250 && n('fromHub') >= 250, counts);
          assert.deepEqual(errors, []);
        } else {
          // The offer the page POSTed to nobody is Chromium's console error; nothing else is.
          assert.deepEqual(errors.filter((e) => !/ERR_CONNECTION_REFUSED|Failed to load resource/.test(e)), []);
        }
      } finally {
        await context.close();
        if (host) host.kill();
        if (gateway) gateway.kill();
        hub.process.kill();
        rmSync(work, { recursive: true, force: true });
      }
    });
  }

  // A port of this machine nobody listens on.
  async function closedPort() {
    const probe = createServer();
    await new Promise((ok) => probe.listen(0, '127.0.0.1', ok));
    const { port } = probe.address();
    await new Promise((ok) => probe.close(ok));
    return port;
  }

  // A hub on a free port of this machine (the hub program beside the headless game).
  async function startHub() {
    const program = join(dirname(headless), 'daubrix-hub');
    assert.ok(existsSync(program), `no hub program at ${program}`);
    const child = spawn(program, ['--listen', '127.0.0.1:0']);
    try {
      return { process: child, address: (await lineOf(child, /^listening on (\S+)$/, 10000))[1] };
    } catch (e) {
      child.kill();
      throw e;
    }
  }

  // A line of a program's output that matches, once it is there.
  function lineOf(child, pattern, timeoutMs) {
    return new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error(`no line like ${pattern} within ${timeoutMs} ms: ${text}`)), timeoutMs);
      child.stdout.on('data', (chunk) => {
        text += chunk;
        for (const line of text.split('\n')) {
          const m = line.match(pattern);
          if (m) {
            clearTimeout(timer);
            resolve(m);
            return;
          }
        }
      });
    });
  }

  // The title screen, its menu open, the page in front with the focus.
  async function onTitle(context, errors) {
    const page = await openPage(context, errors);
    await page.goto(server.url);
    await startPlaying(page);
    await waitForScene(page, Scene.Title, 20000);
    await sleep(1500);
    return page;
  }

  // Return and Space are a button's keys: once the game has ended they reach the page's
  // own "Play again".
  for (const key of ['Enter', 'Space']) {
    test(`after EXIT, ${key} on the focused "Play again" plays again`, async () => {
      const context = await browser.createBrowserContext();
      const errors = [];
      try {
        const page = await onTitle(context, errors);
        await press(page, 'ArrowDown', 'ArrowDown', 'Enter'); // EXIT
        await page.waitForSelector('#ended:not([hidden])', { timeout: 5000 });
        assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id), 'again');
        const navigation = page.waitForNavigation({ timeout: 5000 }).then(() => true, () => false);
        await press(page, key);
        assert.ok(await navigation, `${key} on "Play again" did not load the game again`);
        await page.waitForFunction(() => window.daubrixStats.firstFrameMs !== null, { timeout: 20000 });
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  }

  test('F12 offers the screenshot as a download: the frame shown, as a PNG', async () => {
    const context = await browser.createBrowserContext();
    const folder = mkdtempSync(join(tmpdir(), 'daubrix-download-'));
    const errors = [];
    try {
      const page = await onTitle(context, errors);
      const cdp = await page.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, browserContextId: context.id });
      await press(page, 'F12');
      await page.waitForFunction(() => /screenshot saved: /.test(document.title), { timeout: 3000 });
      const name = (await page.evaluate(() => document.title)).split('screenshot saved: ')[1];
      assert.match(name, /^daubrix-\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\.png$/);
      const file = join(folder, name);
      for (let i = 0; i < 50 && !existsSync(file); ++i) await sleep(100);
      assert.ok(existsSync(file), `no download ${name} (the folder has: ${readdirSync(folder).join(', ')})`);
      const picture = decodePng(readFileSync(file));
      assert.equal(`${picture.width}x${picture.height}`, '640x480');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('a pause asked for with P stays over a switch to another tab and back', async () => {
    const context = await browser.createBrowserContext();
    const errors = [];
    try {
      const page = await onTitle(context, errors);
      const running = async () => {
        const f0 = await page.evaluate(() => window.daubrixGame.framesRun());
        await sleep(400);
        return (await page.evaluate(() => window.daubrixGame.framesRun())) > f0;
      };
      const other = await context.newPage();
      // Another tab in front, then this one again, clicked as a player does to go on.
      const away = async () => {
        await other.bringToFront();
        // (A tab in the background gets no animation frames: the game hears of it when it
        // runs again.)
        await page.waitForFunction(() => document.visibilityState === 'hidden' || !document.hasFocus(), { timeout: 5000 });
        await page.bringToFront();
        await page.mouse.click(480, 360);
        await page.waitForFunction(() => document.visibilityState === 'visible' && document.hasFocus(), { timeout: 5000 });
        await sleep(300);
      };
      // Without P the game runs again on coming back.
      await away();
      assert.equal(await page.evaluate(() => document.title), 'Daubrix');
      assert.ok(await running(), 'the game runs again after coming back');
      // With P it stays paused, and says so, until P.
      await press(page, 'p');
      await page.waitForFunction((t) => document.title === t, { timeout: 2000 }, `Daubrix ${Dash} paused`);
      await away();
      assert.equal(await page.evaluate(() => document.title), `Daubrix ${Dash} paused`, 'back: still paused');
      assert.ok(!(await running()), 'coming back ended the pause the player asked for');
      await press(page, 'p');
      await page.waitForFunction(() => document.title === 'Daubrix', { timeout: 2000 });
      assert.ok(await running(), 'P ends the pause');
      await other.close();
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('replays: the same file and the same hashes as the headless game', () => {
  // The headless game's replay of a scenario (its bytes).
  function headlessReplay(scenario) {
    const dir = mkdtempSync(join(tmpdir(), 'daubrix-web-replay-'));
    try {
      const script = join(dir, 'script.txt'), file = join(dir, 'match.replay');
      writeFileSync(script, scenario.text);
      const run = spawnSync(headless, [...scenario.options, '--input', script, '--data-dir', join(dir, 'data'), '--record', file], { encoding: 'utf8' });
      assert.equal(run.status, 0, run.stderr);
      return readFileSync(file);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }

  test('a ranking round recorded in the browser is the headless game\'s file; the headless file plays in the browser to its last hash', async () => {
    const scenario = readScenario('match_ranking_name');
    const recorded = headlessReplay(scenario);
    const context = await browser.createBrowserContext();
    const errors = [];
    try {
      let page = await steppedPage(context, errors);
      await page.evaluate(() => localStorage.clear());
      assert.equal(await page.evaluate((s, seed) => window.daubrix.start(s, seed, 0), scenario.text, scenario.seed), 0);
      await page.evaluate((f) => window.daubrix.runTo(f), scenario.frames);
      await page.evaluate(() => window.daubrix.close());
      // Kept in the storage under the replays folder's name, the bytes the headless game wrote.
      const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('daubrix/replays/')));
      assert.equal(kept.length, 1, 'one replay kept');
      assert.match(kept[0], /^daubrix\/replays\/\d{8}-\d{6}-\d{3}-ranking-kept\.replay$/);
      const stored = Buffer.from(await page.evaluate((k) => localStorage.getItem(k), kept[0]), 'base64');
      assert.ok(stored.equals(recorded), 'the browser\'s replay is the headless game\'s, byte for byte');
      // The page offers it as a download: its button shows, and the module hands it out.
      await page.waitForFunction(() => !document.getElementById('download-replay').hidden, { timeout: 3000 });
      assert.equal(await page.evaluate(() => window.daubrix.offerLastReplay()), 1);

      // A damaged file is refused, saying why; the headless file then plays to its end. The
      // first page goes first: a second tab of the profile would be a second copy, no game.
      await page.close();
      page = await steppedPage(context, errors);
      await page.evaluate(() => localStorage.clear());
      const damaged = Array.from(recorded);
      damaged[100] ^= 4;
      assert.equal(await page.evaluate((b) => window.daubrix.giveReplay('bad.replay', b), damaged), 1);
      await page.waitForFunction(() => document.getElementById('messages').textContent.includes('bad.replay: damaged: its checksum'), { timeout: 10000 });
      assert.equal(await page.evaluate((b) => window.daubrix.giveReplay('match.replay', b), Array.from(recorded)), 0);
      assert.equal(await page.evaluate(() => window.daubrix.start('', 0, 0), scenario.text), 0);
      await page.evaluate(() => window.daubrix.runTo(2200));
      assert.equal(await page.evaluate(() => window.daubrix.replayOutcome()), 0, 'played to its last frame with every hash the same');
      await page.evaluate(() => window.daubrix.close());
      const table = await page.evaluate((key) => localStorage.getItem(key), RegistryKey);
      assert.equal(table, null, 'watching saved no table');
      assert.deepEqual(errors.filter((e) => !e.includes('bad.replay')), []);
    } finally {
      await context.close();
    }
  });
});
