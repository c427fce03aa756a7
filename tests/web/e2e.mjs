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
import { drag, label, labelOnce, openBrowser, openGame, phone, started, tap, waitFor, worldPoint } from './page.mjs';

const [site, desktop, outDir] = process.argv.slice(2).map((p) => resolve(p));
const port = Number(process.env.TAZZLE_WEB_TEST_PORT || 8799);
const base = `http://127.0.0.1:${port}/`;
mkdirSync(outDir, { recursive: true });

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
}

const { server, browser } = await openBrowser(site, port);

// ---- a player's first minutes, a reload, and a second tab ------------------------------------

{
  const { context, page, state: first, errors } = await openGame(browser, `${base}?seed=4`);
  check(!first.failed, `the page starts (${first.failed || first.renderer})`);
  console.log(`first frame after ${first.firstFrameMs.toFixed(0)} ms`);
  await page.screenshot({ path: join(outDir, 'web-daily-bonus.png') });

  check(await tap(page, 'CollectButton'), 'the daily bonus is collected by a tap');
  check(await tap(page, 'PlayButton'), 'Play is tapped');
  // A browser lets a page make sound only after a gesture: the first touch starts it.
  await page.waitForFunction(() => TZ.audio && TZ.audio.state === 'running' && Object.keys(TZ.buffers).length > 0,
                             null, { timeout: 10000 }).catch(() => {});
  const sound = await page.evaluate(() => ({ state: TZ.audio && TZ.audio.state, clips: Object.keys(TZ.buffers).length }));
  check(sound.state === 'running' && sound.clips > 0, `sound plays after the first touch (${JSON.stringify(sound)})`);
  const input = await page.evaluate(() => window.tazzle.firstInputMs);
  check(input !== null, 'the game takes the first touch');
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

  // Hidden, the page saves at once: a phone may throw a hidden page away without a word.
  const saved = await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    const doc = JSON.parse(localStorage.getItem('tazzle:prefs.json'));
    Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    return doc.ints.LastScore;
  });
  check(saved === score, `hiding the page saves the game at once (score ${saved} stored, ${score} shown)`);

  // The saved game survives a reload, and is offered back.
  await page.reload();
  const again = await started(page);
  check(!again.failed, 'the page starts again after a reload');
  check((await waitFor(page, 'ResumeButton')) !== null, 'after the reload the saved game is offered back');
  await page.screenshot({ path: join(outDir, 'web-e2e.png') });

  // A second tab on the same saved game waits for this one, and starts when it is closed.
  const second = await context.newPage();
  second.on('pageerror', (e) => errors.push(e.message));
  await second.goto(`${base}?seed=4`);
  await second.waitForFunction(() => window.tazzle && window.tazzle.held, null, { timeout: 10000 }).catch(() => {});
  check(await second.evaluate(() => window.tazzle.held && window.tazzle.firstFrameMs === null),
        'a second tab says the game is open elsewhere and does not start');
  await second.screenshot({ path: join(outDir, 'web-second-tab.png') });
  await page.close();
  const took = await started(second);
  check(!took.failed && took.firstFrameMs !== null, 'the second tab starts the game once the first is closed');
  check((await waitFor(second, 'ResumeButton')) !== null, 'and offers the first tab\'s game back');
  await context.close();
  check(errors.length === 0, `no script errors (${errors.join('; ')})`);
}

// ---- closed in the middle of a move, again and again ------------------------------------------

// The page closed just after a drop, while the piece lands and merges, or once the board has
// settled, in turn; each start after it must show the game the storage holds, and offer it back.
{
  const opened = await openGame(browser, `${base}?seed=4`);
  const { context } = opened;
  let { page } = opened;
  await tap(page, 'CollectButton');
  await tap(page, 'PlayButton');
  await page.waitForTimeout(800);
  const targets = [[0.575, 3.8], [3.275, 3.8], [1.925, 3.8], [0.0, 3.8], [1.25, 3.0], [2.6, 3.0], [1.925, 2.6],
                   [0.575, 2.2]];
  let consistent = true;
  let offered = true;
  const seen = [];
  for (let i = 0; i < targets.length; i++) {
    const cdp = await context.newCDPSession(page);
    await drag(page, cdp, await worldPoint(page, 1.925, -1.59), await worldPoint(page, targets[i][0], targets[i][1]));
    await page.waitForTimeout(i % 2 === 0 ? 120 : 2000);
    await page.close();
    page = await context.newPage();
    await page.goto(`${base}?seed=4`);
    await started(page);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('tazzle:prefs.json')).ints.LastScore || 0);
    offered = offered && (await waitFor(page, 'ResumeButton')) !== null;
    await tap(page, 'ResumeButton');
    await page.waitForTimeout(800);
    const shown = Number((await label(page, 'ScoreText')) || 0);
    seen.push(`${stored}/${shown}`);
    consistent = consistent && stored === shown;
  }
  check(offered, 'every start after a close in the middle of a move offers the game back');
  check(consistent, `and shows the score the storage holds (stored/shown: ${seen.join(', ')})`);
  await context.close();
}

// ---- sharing: the browser's sheet where it has one, else the game's address to pass on ----------

{
  const { context, page } = await openGame(browser, `${base}?seed=4`);
  await tap(page, 'CloseButton');
  await page.waitForTimeout(600);
  const hasSheet = await page.evaluate(() => typeof navigator.share === 'function');
  await tap(page, 'ShareButton');
  const notice = (await labelOnce(page, 'SaveNoticeText', (text) => text !== null)) || '';
  if (hasSheet) {
    check(!notice.startsWith('Could not share'), `the share sheet is asked for (${notice})`);
  } else {
    check(notice === "No share sheet here. The game's page:\nhttps://play.google.com/store/apps/details?id=com.tazzle.game",
          `without a share sheet the game's address is given (${JSON.stringify(notice)})`);
  }
  await page.screenshot({ path: join(outDir, 'web-share.png') });
  await context.close();
}

// ---- saved data in trouble: unreadable, or no room left --------------------------------------

{
  const context = await browser.newContext(phone);
  // An unreadable document with a good one before it, as a crash in the middle of a write could
  // leave it (once: not again at the reload).
  await context.addInitScript(() => {
    if (localStorage.getItem('tazzle:arranged') !== null) return;
    localStorage.setItem('tazzle:arranged', '1');
    localStorage.setItem('tazzle:prefs.json', '{"ints": {"coin": 9');
    localStorage.setItem('tazzle:prefs.json.bak', JSON.stringify({ ints: { TipStatus: 3, coin: 123 }, strings: {} }));
  });
  const page = await context.newPage();
  await page.goto(`${base}?seed=4`);
  await started(page);
  await page.waitForTimeout(300);
  check((await label(page, 'CoinText')) === '123', `an unreadable save gives way to the one before it (coins ${await label(page, 'CoinText')})`);
  check(await page.evaluate(() => localStorage.getItem('tazzle:prefs.json.corrupt')) === '{"ints": {"coin": 9',
        'the unreadable save is kept aside, not lost');
  check(((await labelOnce(page, 'SaveNoticeText', (text) => text !== null)) || '').startsWith('Your saved data could not be read'),
        'and the player is told');

  // No room left: the game says so and plays on; once there is room, it saves again.
  await labelOnce(page, 'SaveNoticeText', (text) => text === null);
  await page.evaluate(() => {
    let i = 0;
    for (const size of [262144, 8192, 256]) {
      const block = 'x'.repeat(size);
      for (;;) {
        try { localStorage.setItem(`tazzle:filler-${i++}`, block); } catch (e) { break; }
      }
    }
  });
  await tap(page, 'CollectButton');
  const told = await labelOnce(page, 'SaveNoticeText', (text) => text !== null);
  check(told === 'Could not save your game', `a full storage is told, not hidden (${JSON.stringify(told)})`);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('tazzle:prefs.json')).ints.coin);
  check(stored !== undefined, `what was saved before is still there (coins ${stored})`);
  await page.evaluate(() => {
    for (const key of Object.keys(localStorage)) if (key.startsWith('tazzle:filler-')) localStorage.removeItem(key);
  });
  await tap(page, 'PlayButton');
  const shown = Number(await label(page, 'CoinText'));
  await page.waitForFunction((coins) => JSON.parse(localStorage.getItem('tazzle:prefs.json')).ints.coin === coins, shown,
                             { timeout: 10000 }).catch(() => {});
  const after = await page.evaluate(() => JSON.parse(localStorage.getItem('tazzle:prefs.json')).ints.coin);
  check(after === Number(await label(page, 'CoinText')), `with room again the game is saved (coins ${after})`);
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
  execFileSync(desktop, ['--data-dir', folder, '--seed', '4', '--window', '720x1280', '--frames', '380', '--script',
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

await (await import('./videos.mjs')).checkVideos(browser, base, outDir, check);

await browser.close();
server.stop();
process.exit(failures === 0 ? 0 : 1);
