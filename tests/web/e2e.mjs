// The browser build played as a phone player would: Debian's chromium, headless, with touch at
// 390 x 844 and a device pixel ratio of 3. It opens a seeded start past the tutorial, taps
// through the daily bonus and Play, drags pieces up by touch until the score rises, reloads
// and must be offered the saved game back; a second tab must wait for the first. Then the bot
// plays unpaced in the page and must give the desktop's headless summary for the same seed.
//
//     node tests/web/e2e.mjs SITE_DIR DESKTOP_BINARY OUT_DIR
//
// Skipped, with one line, only where the browser cannot start.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { drag, label, launch, pastTheTutorial, phone, serve, started, tap, waitFor, worldPoint } from './page.mjs';

const [site, desktop, outDir] = process.argv.slice(2).map((p) => resolve(p));
const port = Number(process.env.TAZZLE_WEB_TEST_PORT || 8799);
const base = `http://127.0.0.1:${port}/`;
mkdirSync(outDir, { recursive: true });

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
}

const server = await serve(site, port);
const { browser, why } = await launch();
if (!browser) {
  console.log(`skipped: the browser cannot start here (${why})`);
  server.stop();
  process.exit(0);
}

// ---- a player's first minutes, a reload, and a second tab ------------------------------------

{
  const context = await browser.newContext(phone);
  await pastTheTutorial(context);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${base}?seed=4`);
  const first = await started(page);
  check(!first.failed, `the page starts (${first.failed || first.renderer})`);
  console.log(`first frame after ${first.firstFrameMs.toFixed(0)} ms`);
  await page.waitForTimeout(1000);  // the daily bonus opens first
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

// ---- the same picture: the metainfo's scripted game in the page and on the desktop ------------

// The desktop's picture of a scripted game beside the page's, played by touch: the same seed
// gives the same board, so only the rasterising of text may differ. A blending or sheet fault
// (a translucent sprite drawn opaque, a wrong region) changes whole areas.
if (desktop && existsSync(desktop)) {
  const data = resolve(dirname(fileURLToPath(import.meta.url)), '../../data');
  const script = readFileSync(join(data, 'screenshot.script'), 'utf8').split('\n')
    .filter((l) => l.trim() && !l.startsWith('#')).map((l) => l.trim().split(/\s+/));
  const folder = mkdtempSync(join(tmpdir(), 'tazzle-web-e2e-'));
  const desktopShot = join(outDir, 'desktop-720x1280.png');
  // The start the metainfo's picture is made from.
  copyFileSync(join(data, 'screenshot-prefs.json'), join(folder, 'prefs.json'));
  execFileSync(desktop, ['--data-dir', folder, '--seed', '4', '--window', '720x1280', '--frames', '260', '--script',
                         join(data, 'screenshot.script'), '--screenshot', desktopShot],
               { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' },
                 stdio: ['ignore', 'ignore', 'inherit'] });
  rmSync(folder, { recursive: true, force: true });

  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, hasTouch: true,
                                             isMobile: true });
  const prefs = readFileSync(join(data, 'screenshot-prefs.json'), 'utf8');
  await context.addInitScript((doc) => {
    if (localStorage.getItem('tazzle:prefs.json') === null) localStorage.setItem('tazzle:prefs.json', doc);
  }, prefs);
  const page = await context.newPage();
  await page.goto(`${base}?seed=4`);
  await started(page);
  await page.waitForTimeout(1000);
  const cdp = await context.newCDPSession(page);
  let down = null;
  for (const [, kind, a, b] of script) {
    if (kind === 'click') await tap(page, a);
    if (kind === 'click') await page.waitForTimeout(600);
    if (kind === 'down') down = [Number(a), Number(b)];
    if (kind === 'up') {
      await drag(page, cdp, await worldPoint(page, down[0], down[1]), await worldPoint(page, Number(a), Number(b)));
      await page.waitForTimeout(1200);
    }
  }
  await page.waitForTimeout(1000);
  const webShot = join(outDir, 'web-720x1280.png');
  await page.locator('#canvas').screenshot({ path: webShot });
  const differing = await page.evaluate(async ([one, two]) => {
    const pixels = async (b64) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = canvas.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      return ctx.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const a = await pixels(one), b = await pixels(two);
    if (a.width !== b.width || a.height !== b.height) return 1;
    let n = 0;
    for (let i = 0; i < a.data.length; i += 4) {
      if (Math.abs(a.data[i] - b.data[i]) > 30 || Math.abs(a.data[i + 1] - b.data[i + 1]) > 30 ||
          Math.abs(a.data[i + 2] - b.data[i + 2]) > 30) n++;
    }
    return n / (a.width * a.height);
  }, [readFileSync(webShot).toString('base64'), readFileSync(desktopShot).toString('base64')]);
  check(differing < 0.03, `the page draws the desktop's picture of the same game (${(differing * 100).toFixed(2)} % of the pixels differ, text mostly)`);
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
server.stop();
process.exit(failures === 0 ? 0 : 1);
