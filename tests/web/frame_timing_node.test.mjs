// The browser build's frame timing, run by node as the README says: the same program as
// bench/frame_timing natively, its module inside the script (a node with fetch would
// otherwise try to fetch the .wasm by its file name and fail).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';

import { site } from './browser.mjs';

test('node build-web/bench/frame_timing.js runs and prints its figures', () => {
  const script = join(dirname(site), 'bench', 'frame_timing.js');
  assert.ok(existsSync(script), `no ${script} (tools/web.sh --build makes it)`);
  // From another folder too: the script finds what it needs wherever node is started.
  const run = spawnSync(process.execPath, [script, '30'], { cwd: '/', encoding: 'utf8', timeout: 120000 });
  assert.equal(run.status, 0, `exit ${run.status}: ${(run.stderr || '').slice(-600)}`);
  assert.match(run.stdout, /^frame of play [0-9.]+ us, present conversion [0-9.]+ us, both [0-9.]+ us \(medians of 30;/m);
});
