// The browser build played as a phone player would: Debian's chromium, headless, with touch at
// 390 x 844 and a device pixel ratio of 3. It opens a seeded start past the tutorial, taps
// through the daily bonus and Play, drags pieces up by touch until the score rises, reloads
// and must be offered the saved game back; a second tab must wait for the first. Then the bot
// plays unpaced in the page and must give the desktop's headless summary for the same seed.
//
//     node tests/web/e2e.mjs SITE_DIR DESKTOP_BINARY OUT_DIR
//
// Skipped, with one line, only where the browser cannot start.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const [site, desktop, outDir] = process.argv.slice(2).map((p) => resolve(p));
const port = Number(process.env.TAZZLE_WEB_TEST_PORT || 8799);
const base = `http://127.0.0.1:${port}/`;
mkdirSync(outDir, { recursive: true });

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
}

function findChromium() {
  if (process.env.CHROMIUM && existsSync(process.env.CHROMIUM)) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = join(dir, 'chromium');
    if (existsSync(candidate)) return candidate;
  }
  return null;
}

const server = spawn(process.execPath, [resolve(dirname(fileURLToPath(import.meta.url)), '../../app/web/serve.mjs'), site, String(port)], {
  stdio: ['ignore', 'pipe', 'inherit'],
});
await new Promise((ready, failed) => {
  server.stdout.once('data', ready);
  server.once('exit', (code) => failed(new Error(`the page server stopped (${code})`)));
});

const executablePath = findChromium();
let browser = null;
try {
  if (!executablePath) throw new Error('no chromium on the PATH');
  const args = ['--enable-unsafe-swiftshader', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath, headless: true, args, timeout: 30000 });
} catch (error) {
  console.log(`skipped: the browser cannot start here (${String(error.message).split('\n')[0]})`);
  server.kill();
  process.exit(0);
}

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// The page's own view of itself, and where a control or board point is in CSS pixels.
async function started(page) {
  await page.waitForFunction(() => window.tazzle && (window.tazzle.firstFrameMs !== null || window.tazzle.failed),
                             null, { timeout: 30000 });
  return page.evaluate(() => window.tazzle);
}
async function locate(page, name) {
  return page.evaluate((n) => {
    const bytes = Module.lengthBytesUTF8(n) + 1;
    const p = Module._malloc(bytes);
    Module.stringToUTF8(n, p, bytes);
    const out = Module._malloc(8);
    const found = Module._tz_locate(p, out);
    const x = Module.HEAPF32[out >> 2], y = Module.HEAPF32[(out >> 2) + 1];
    Module._free(p);
    Module._free(out);
    if (!found) return null;
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    return { x: r.left + x * r.width / canvas.width, y: r.top + y * r.height / canvas.height };
  }, name);
}
async function worldPoint(page, wx, wy) {
  return page.evaluate(([a, b]) => {
    const out = Module._malloc(8);
    Module._tz_world_point(a, b, out);
    const x = Module.HEAPF32[out >> 2], y = Module.HEAPF32[(out >> 2) + 1];
    Module._free(out);
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    return { x: r.left + x * r.width / canvas.width, y: r.top + y * r.height / canvas.height };
  }, [wx, wy]);
}
async function label(page, name) {
  return page.evaluate((n) => {
    const bytes = Module.lengthBytesUTF8(n) + 1;
    const p = Module._malloc(bytes);
    Module.stringToUTF8(n, p, bytes);
    const s = Module._tz_label(p);
    Module._free(p);
    if (!s) return null;
    const text = Module.UTF8ToString(s);
    Module._free(s);
    return text;
  }, name);
}
async function waitFor(page, name, timeout = 10000) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    const at = await locate(page, name);
    if (at) return at;
    await page.waitForTimeout(100);
  }
  return null;
}
async function tap(page, name) {
  const at = await waitFor(page, name);
  if (!at) return false;
  await page.touchscreen.tap(at.x, at.y);
  return true;
}
// A finger from the waiting piece up into the board, as touch events.
async function drag(page, cdp, from, to) {
  const point = (p) => [{ x: p.x, y: p.y, id: 1, radiusX: 8, radiusY: 8, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  const steps = 12;
  for (let i = 1; i <= steps; i++) {
    const p = { x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
    await page.waitForTimeout(16);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// ---- a player's first minutes, a reload, and a second tab ------------------------------------

{
  const context = await browser.newContext(phone);
  // A player who has done the tutorial: only then can every number be dealt.
  await context.addInitScript(() => {
    if (localStorage.getItem('tazzle:prefs.json') === null) {
      localStorage.setItem('tazzle:prefs.json', JSON.stringify({ ints: { TipStatus: 3 }, strings: {} }));
    }
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${base}?seed=4`);
  const first = await started(page);
  check(!first.failed, `the page starts (${first.failed || first.renderer})`);
  console.log(`first frame after ${first.firstFrameMs.toFixed(0)} ms`);
  await page.screenshot({ path: join(outDir, 'web-daily-bonus.png') });

  check(await tap(page, 'CollectButton'), 'the daily bonus is collected by a tap');
  check(await tap(page, 'PlayButton'), 'Play is tapped');
  const input = await page.evaluate(() => window.tazzle.firstInputMs);
  check(input !== null, `the first touch is taken (${input && input.toFixed(0)} ms after the start)`);
  await page.waitForTimeout(800);

  const cdp = await context.newCDPSession(page);
  const piece = { x: 1.925, y: -1.59 };
  const targets = [[0.575, 3.8], [3.275, 3.8], [1.925, 3.8], [0.0, 3.8], [1.25, 3.0], [2.6, 3.0], [1.925, 2.6],
                   [0.575, 2.2], [3.275, 2.2], [1.925, 1.8]];
  let score = 0;
  let drops = 0;
  for (const [x, y] of targets) {
    const from = await worldPoint(page, piece.x, piece.y);
    const to = await worldPoint(page, x, y);
    await drag(page, cdp, from, to);
    drops++;
    await page.waitForTimeout(1500);
    score = Number((await label(page, 'ScoreText')) || 0);
    if (score > 0) break;
  }
  check(score > 0, `dragging pieces by touch raises the score (${score} after ${drops} drops)`);
  await page.screenshot({ path: join(outDir, 'web-game.png') });

  // A second tab on the same saved game waits for this one.
  const second = await context.newPage();
  await second.goto(`${base}?seed=4`);
  await second.waitForFunction(() => window.tazzle && window.tazzle.held, null, { timeout: 10000 }).catch(() => {});
  check(await second.evaluate(() => window.tazzle.held && window.tazzle.firstFrameMs === null),
        'a second tab says the game is open elsewhere and does not start');
  await second.screenshot({ path: join(outDir, 'web-second-tab.png') });
  await second.close();

  // The saved game survives a reload, and is offered back.
  await page.waitForTimeout(600);
  await page.reload();
  const again = await started(page);
  check(!again.failed, 'the page starts again after a reload');
  check((await waitFor(page, 'ResumeButton')) !== null, 'after the reload the saved game is offered back');
  await page.screenshot({ path: join(outDir, 'web-e2e.png') });
  check(errors.length === 0, `no script errors (${errors.join('; ')})`);
  await context.close();
}

// ---- the same rules: the bot in the page and on the desktop -----------------------------------

if (desktop && existsSync(desktop)) {
  const seed = 3;
  const games = 2;
  const expected = execFileSync(desktop, ['--headless', '--autoplay', '--games', String(games), '--seed', String(seed)],
                                { encoding: 'utf8', cwd: outDir, env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' } })
    .split('\n').filter((l) => l.startsWith('games='))[0];
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  await page.goto(`${base}?autoplay=1&fast=1&seed=${seed}&games=${games}&size=540x960`);
  await page.waitForFunction(() => window.tazzle && (window.tazzle.summary || window.tazzle.failed), null,
                             { timeout: 240000 });
  const got = await page.evaluate(() => window.tazzle.summary);
  check(got === expected, `the bot's games in the page are the desktop's\n  page:    ${got}\n  desktop: ${expected}`);
  await context.close();
}

await browser.close();
server.kill();
process.exit(failures === 0 ? 0 : 1);
