// A browser player for the online end-to-end test: headless Chromium opens the game's page
// by a room's link (…/?hub=ADDRESS#room=CODE), clicks into it as a player does, steers its
// brush for a moment once the round is under way, and writes the frames it sees to a trace
// file in the desktop game's trace format, so the test waits on the page as on a window.
// Once the page shows the results, the file TRACE_FILE.return (made by the test) makes it
// press Return there. It runs until the test ends it (SIGTERM: 0 when the page had no
// script error, else 1), or ends with 1 at the first script error on the page or after
// LIMIT seconds.
//   node online_page.mjs HUB_ADDRESS CODE TRACE_FILE SHOT_DIR [LIMIT]
// The page's files and puppeteer-core are found as the browser tests find them
// (DAUBRIX_SITE, DAUBRIX_WEB_MODULES).
import { appendFileSync, existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { launchBrowser, openPage, sleep, startServer } from '../web/browser.mjs';

const [hub, code, traceFile, shotDir, limitText] = process.argv.slice(2);
const limitMs = Number(limitText || 300) * 1000;
const Scene = { Match: 12, Results: 14, Room: 20 };
const PhasePlay = 6;

const server = await startServer();
const browser = await launchBrowser();
const errors = [];
const stop = async () => {
  await browser.close().catch(() => {});
  server.stop();
};
// The test ends the page (SIGTERM): 0 when the page had no script error until then. (What
// fails once the browser is closing is not the page's.)
let ending = false;
process.on('SIGTERM', () => {
  ending = true;
  const code = errors.length ? 1 : 0;
  for (const e of errors) console.error('page: ' + e);
  stop().then(() => process.exit(code));
});
try {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, errors);
  writeFileSync(traceFile, '');
  await page.goto(`${server.url}?hub=${hub}#room=${code.toLowerCase()}`);
  await page.waitForFunction(() => window.daubrixStats.firstFrameMs !== null, { timeout: 30000 });
  // The focus and the sound, as a player's first click gives them.
  await page.mouse.click(480, 360);
  const begun = Date.now();
  let lastFrame = -1, steered = false, sawResults = false, returned = false;
  while (!ending && errors.length === 0 && Date.now() - begun < limitMs) {
    const line = await page.evaluate(() => window.daubrixGame.trace());
    const m = /^\{"frame":(\d+),"scene":(\d+),/.exec(line);
    if (m && Number(m[1]) !== lastFrame) {
      lastFrame = Number(m[1]);
      appendFileSync(traceFile, line + '\n');
      const scene = Number(m[2]);
      if (scene === Scene.Match && !steered && line.includes(`"match":{"phase":${PhasePlay},`)) {
        // PLAYER 1's keys steer this page's seat: a turn held for a second and a half.
        steered = true;
        await page.keyboard.down('ArrowRight');
        await sleep(1500);
        await page.keyboard.up('ArrowRight');
      }
      if (scene === Scene.Results && !sawResults) {
        sawResults = true;
        await sleep(1000);
        await page.screenshot({ path: join(shotDir, 'page-results.png') });
      }
    }
    // The results stay up until a key: Return once the test says so (it has seen them).
    if (sawResults && !returned && existsSync(traceFile + '.return')) {
      returned = true;
      await page.keyboard.down('Enter');
      await sleep(60);
      await page.keyboard.up('Enter');
    }
    await sleep(20);
  }
  if (!ending && errors.length === 0) errors.push(`the test did not end the page within ${limitMs / 1000} s (its last frame: ${lastFrame})`);
} catch (e) {
  if (!ending) errors.push(e.stack || String(e));
}
// Ending on the test's word: the handler above exits.
if (ending) await new Promise(() => {});
for (const e of errors) console.error('page: ' + e);
await stop();
process.exit(1);
