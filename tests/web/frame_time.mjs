// Not a test: measures the whole single battle (match_single_battle, 11316 frames) in the
// browser's stepped mode with each renderer, beside daubrix-headless on the same script.
//   DAUBRIX_WEB_MODULES=build-web/npm/node_modules node tests/web/frame_time.mjs
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { headless, launchBrowser, openPage, readScenario, startServer } from './browser.mjs';

const scenario = readScenario('match_single_battle');
const runs = 3;

const dir = mkdtempSync(join(tmpdir(), 'daubrix-frames-'));
writeFileSync(join(dir, 'script.txt'), scenario.text);
const native = [];
for (let i = 0; i < runs; ++i) {
  const t0 = process.hrtime.bigint();
  spawnSync(headless, [...scenario.options, '--input', join(dir, 'script.txt'), '--data-dir', dir]);
  native.push(Number(process.hrtime.bigint() - t0) / 1e6);
}
rmSync(dir, { recursive: true, force: true });

const server = await startServer();
const browser = await launchBrowser();
const results = { native };
for (const renderer of ['webgl', '2d']) {
  results[renderer] = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.createBrowserContext();
    const page = await openPage(context, []);
    await page.goto(server.url + '?stepped&renderer=' + renderer);
    await page.waitForFunction(() => window.daubrix !== undefined);
    await page.evaluate(() => window.daubrix.ready);
    const ms = await page.evaluate((s, seed, frames) => {
      window.daubrix.start(s, seed, 0);
      const t0 = performance.now();
      window.daubrix.runTo(frames);
      return performance.now() - t0;
    }, scenario.text, scenario.seed, scenario.frames);
    results[renderer].push(ms);
    await context.close();
  }
}
await browser.close();
server.stop();
const best = (a) => Math.min(...a);
const perFrame = (ms) => (ms * 1000 / scenario.frames).toFixed(1);
console.log(`${scenario.frames} frames, best of ${runs}:`);
console.log(`  native daubrix-headless (whole process)  ${best(native).toFixed(0)} ms, ${perFrame(best(native))} us a frame`);
for (const r of ['webgl', '2d'])
  console.log(`  browser, ${r.padEnd(5)} renderer              ${best(results[r]).toFixed(0)} ms, ${perFrame(best(results[r]))} us a frame, ${(best(results[r]) / best(native)).toFixed(2)}x`);
