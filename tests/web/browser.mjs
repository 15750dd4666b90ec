// What the browser tests share: the page's server, Chromium, the headless game, PNG files.
import { spawn, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.DAUBRIX_SITE || join(root, 'build-web/site');
export const headless = process.env.DAUBRIX_HEADLESS || join(root, 'build/daubrix-headless');
const modules = process.env.DAUBRIX_WEB_MODULES || join(root, 'build-web/npm/node_modules');
const puppeteer = createRequire(join(modules, 'x.js'))('puppeteer-core');

// The page's server on 127.0.0.1, on a free port.
export async function startServer() {
  const child = spawn('python3', [join(root, 'tools/web_server.py'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((ok, fail) => {
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      const m = /port (\d+)/.exec(text);
      if (m) ok(Number(m[1]));
    });
    child.on('exit', (code) => fail(new Error('the server ended: ' + code)));
  });
  return { url: `http://127.0.0.1:${port}/`, stop: () => child.kill() };
}

export async function launchBrowser() {
  // Sound waits for a gesture, as in a browser a player starts.
  const args = ['--headless=new', '--autoplay-policy=user-gesture-required', '--force-color-profile=srgb', '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows', '--no-first-run',
    '--disable-extensions', '--disable-component-update', '--disable-sync', '--disable-default-apps',
    '--no-default-browser-check', '--disable-features=Translate,MediaRouter,OptimizationHints'];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.DAUBRIX_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    defaultViewport: { width: 960, height: 720 },
  });
}

// A page that fails the test on any script error.
export async function openPage(context, errors) {
  const page = await context.newPage();
  // Only the page in front gets animation frames.
  await page.bringToFront();
  page.on('pageerror', (e) => errors.push(e.stack || e.message));
  page.on('console', (m) => { if (m.type() === 'error' && !/favicon/.test(m.text())) errors.push(m.text()); });
  return page;
}

export function decodePng(bytes) {
  // The headless game's own form: 8-bit RGB, rows unfiltered or filtered by their left
  // neighbour ("Sub"), no interlace.
  let pos = 8, width = 0, height = 0;
  const idat = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString('latin1', pos + 4, pos + 8);
    const data = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 2) throw new Error('not an 8-bit RGB PNG');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const rgb = Buffer.alloc(width * height * 3);
  const stride = width * 3 + 1;
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * stride];
    if (filter !== 0 && filter !== 1) throw new Error('a PNG row filter other than none or Sub: ' + filter);
    const out = y * width * 3;
    raw.copy(rgb, out, y * stride + 1, (y + 1) * stride);
    if (filter === 1) for (let i = 3; i < width * 3; ++i) rgb[out + i] = (rgb[out + i] + rgb[out + i - 3]) & 0xFF;
  }
  return { width, height, rgb };
}

// The canvas's pixels as RGB, read back from the page.
export async function canvasRgb(page) {
  const base64 = await page.evaluate(() => {
    // Whatever draws the canvas (WebGL or 2D), a copy on a 2D canvas reads the same.
    const c = document.getElementById('game');
    const copy = document.createElement('canvas');
    copy.width = c.width;
    copy.height = c.height;
    const x = copy.getContext('2d');
    x.drawImage(c, 0, 0);
    const d = x.getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return btoa(s);
  });
  return Buffer.from(base64, 'base64');
}

// Where two pictures differ first, or null when they are the same (only where `still`,
// a third picture, agrees with b, when it is given).
export function firstDifference(a, b, width, still) {
  if (a.length !== b.length) return `sizes ${a.length} and ${b.length}`;
  let count = 0, first = -1;
  const differ = (p, q, i) => p[i] !== q[i] || p[i + 1] !== q[i + 1] || p[i + 2] !== q[i + 2];
  for (let i = 0; i < a.length; i += 3) {
    if (still && differ(still, b, i)) continue;
    if (differ(a, b, i)) {
      if (first < 0) first = i / 3;
      count += 1;
    }
  }
  if (first < 0) return null;
  return `${count} pixels differ, the first at (${first % width}, ${Math.floor(first / width)})`;
}

// A scenario file: its script, its run options, the registry lines it starts with.
export function readScenario(name) {
  const text = readFileSync(join(root, 'tests/scenarios/cases', name + '.scenario'), 'utf8');
  const options = [], registry = [];
  for (const line of text.split('\n')) {
    if (line.startsWith('#run ')) options.push(...line.slice(5).trim().split(/\s+/));
    else if (line.startsWith('#registry')) registry.push(line.replace(/^#registry ?/, ''));
  }
  const option = (flag) => { const i = options.indexOf(flag); return i < 0 ? null : Number(options[i + 1]); };
  // The stepped page takes these; a run that needs more is not one it can repeat.
  for (let i = 0; i < options.length; i += 2)
    if (!['--seed', '--frames', '--pads'].includes(options[i])) throw new Error(`${name}: option ${options[i]}`);
  return { text, options, seed: option('--seed') ?? 0, frames: option('--frames'), pads: option('--pads') ?? 0, registry };
}

// The headless game on a scenario: its pictures at the given frames and the registry file
// it saved; configText is a settings file for it to read (--config), or null for none.
export function runHeadless(scenario, shots, registryText, configText = null) {
  const dir = mkdtempSync(join(tmpdir(), 'daubrix-web-'));
  try {
    if (registryText !== null) writeFileSync(join(dir, 'registry.reg'), registryText);
    writeFileSync(join(dir, 'script.txt'), scenario.text);
    const args = [...scenario.options, ...(scenario.options.includes('--seed') ? [] : ['--seed', '0']), '--input', join(dir, 'script.txt'), '--data-dir', dir];
    if (configText !== null) {
      writeFileSync(join(dir, 'daubrix.conf'), configText);
      args.push('--config', join(dir, 'daubrix.conf'));
    }
    for (const f of shots) args.push('--shot', `${f}:${join(dir, f + '.png')}`);
    const run = spawnSync(headless, args, { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`daubrix-headless ended with ${run.status}: ${run.stderr}`);
    const pictures = new Map(shots.map((f) => [f, decodePng(readFileSync(join(dir, f + '.png')))]));
    let saved = null;
    try { saved = readFileSync(join(dir, 'registry.reg'), 'utf8'); } catch (e) { /* none saved */ }
    return { pictures, saved };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
