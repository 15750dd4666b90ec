// One seat of a room played by the browser version in headless Chromium, for the measures
// of online play: the page opens the room's link, joins, and its player holds a turn key
// (or none, or both) for 1 to 32 frames, then another, as the headless game's player does,
// until the page's match has run FRAMES frames with every input up to them known. Then one
// JSON line with the page's figures, as the headless game's last line gives them.
//   node browser_seat.mjs URL FRAMES SEED
// DAUBRIX_WEB_MODULES: the driver's node_modules (tools/web_test.sh installs it).
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [url, framesText, seedText] = process.argv.slice(2);
const frames = Number(framesText);
const modules = process.env.DAUBRIX_WEB_MODULES;
const puppeteer = createRequire(join(modules, 'x.js'))('puppeteer-core');
const MatchScene = 12;
const NotYet = 0xFFFFFFFF;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The same mixer as the headless game's players (splitmix64).
let state = BigInt(seedText) << 8n;
const mask = (1n << 64n) - 1n;
function mix() {
  let z = (state + 0x9E3779B97F4A7C15n) & mask;
  z = ((z ^ (z >> 30n)) * 0xBF58476D1CE4E5B9n) & mask;
  z = ((z ^ (z >> 27n)) * 0x94D049BB133111EBn) & mask;
  state = z ^ (z >> 31n);
  return state;
}

const args = ['--headless=new', '--autoplay-policy=user-gesture-required', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows', '--no-first-run',
  '--disable-extensions', '--disable-component-update', '--disable-sync', '--disable-default-apps',
  '--no-default-browser-check', '--disable-features=Translate,MediaRouter,OptimizationHints'];
// Chromium's sandbox refuses to run as root.
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.DAUBRIX_CHROMIUM || '/usr/bin/chromium', headless: true, args,
  defaultViewport: { width: 960, height: 720 },
});
let result = { frame: 0, done: false };
const errors = [];
try {
  const page = await browser.newPage();
  await page.bringToFront();
  page.on('pageerror', (e) => errors.push(e.message));
  // The page says which way it reached the hub (a data channel or the WebSocket).
  page.on('console', (m) => { if (/^daubrix: the hub over/.test(m.text())) result.link = m.text().slice(9); });
  await page.goto(url);
  // The first frame, then a click: the page has the focus.
  await page.waitForFunction(() => window.daubrixStats.firstFrameMs !== null, { timeout: 30000 });
  await page.mouse.click(480, 360);
  await page.waitForFunction((s) => window.daubrixGame && window.daubrixGame.scene() === s,
    { timeout: 60000, polling: 20 }, MatchScene);
  // PLAYER 1's keys steer the page's seat.
  const keys = [[], ['ArrowLeft'], ['ArrowRight'], ['ArrowLeft', 'ArrowRight']];
  let held = [];
  const deadline = Date.now() + frames * 40 * 2 + 60000;
  while (Date.now() < deadline) {
    const z = mix();
    const next = keys[Number(z & 3n)];
    for (const k of held) if (!next.includes(k)) await page.keyboard.up(k);
    for (const k of next) if (!held.includes(k)) await page.keyboard.down(k);
    held = next;
    const until = Date.now() + 40 * (1 + Number((z >> 8n) % 32n));
    while (Date.now() < until) {
      await sleep(20);
      const stats = await page.evaluate(() => window.daubrixGame.onlineStats());
      if (stats) result = { ...stats, link: result.link };
      if (stats && (stats.stopped || (stats.frame >= frames && stats.confirmed !== NotYet && stats.confirmed >= frames))) break;
    }
    if (result.stopped || (result.frame >= frames && result.confirmed !== NotYet && result.confirmed >= frames)) break;
  }
  result.done = !result.stopped && result.frame >= frames && result.confirmed !== NotYet && result.confirmed >= frames;
} catch (e) {
  errors.push(e.message);
} finally {
  await browser.close();
}
if (errors.length) result.errors = errors;
// The headless game's field names; the page's state is compared by the hub (every 25 frames)
// rather than here: its match goes on past FRAMES.
console.log(JSON.stringify({ seat: -1, browser: true, ...result }));
process.exit(result.done ? 0 : 3);
