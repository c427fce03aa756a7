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
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { drag, firstVisitOverSlow4g, label, labelOnce, launchProfile, openBrowser, openGame, pastTheTutorial, phone, plainName, serve,
         servedNames, started, tap, waitFor, worldPoint } from './page.mjs';

const [site, desktop, outDir] = process.argv.slice(2).map((p) => resolve(p));
const here = dirname(fileURLToPath(import.meta.url));
const port = Number(process.env.TAZZLE_WEB_TEST_PORT || 8799);
const base = `http://127.0.0.1:${port}/`;
mkdirSync(outDir, { recursive: true });

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
}

// Every request that reaches the server, to see which never do.
const requestLog = join(mkdtempSync(join(tmpdir(), 'tazzle-requests-')), 'requests.log');
writeFileSync(requestLog, '');
const requestsSoFar = () => readFileSync(requestLog, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line)[1]);
const { server, browser } = await openBrowser(site, port, requestLog);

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

  // A second tab on the same saved game waits for this one, and starts when it is closed.
  const second = await context.newPage();
  second.on('pageerror', (e) => errors.push(e.message));
  await second.goto(`${base}?seed=4`);
  await second.waitForFunction(() => window.tazzle && window.tazzle.held, null, { timeout: 10000 }).catch(() => {});
  check(await second.evaluate(() => window.tazzle.held && window.tazzle.firstFrameMs === null),
        'a second tab says the game is open elsewhere and does not start');
  await second.screenshot({ path: join(outDir, 'web-second-tab.png') });

  // The saved game survives a reload, and is offered back; the waiting tab, whose turn it is not,
  // keeps waiting while the one the player looks at reloads.
  await page.reload();
  const again = await started(page).catch(() => page.evaluate(() => window.tazzle));
  check(!again.failed && !again.held && again.firstFrameMs !== null,
        `the page starts again after a reload, with a second tab waiting (${again.held ? 'held by the other tab' : 'playing'})`);
  check((await waitFor(page, 'ResumeButton')) !== null, 'after the reload the saved game is offered back');
  await page.screenshot({ path: join(outDir, 'web-e2e.png') });
  await page.waitForTimeout(6000);  // past the time a waiting tab gives a reload
  check(await second.evaluate(() => window.tazzle.held && window.tazzle.firstFrameMs === null),
        'and the waiting tab still waits, the game not taken from the tab reloaded');
  await page.close();
  const took = await started(second);
  check(!took.failed && took.firstFrameMs !== null, 'the second tab starts the game once the first is closed');
  check((await waitFor(second, 'ResumeButton')) !== null, 'and offers the first tab\'s game back');
  await context.close();
  check(errors.length === 0, `no script errors (${errors.join('; ')})`);
}

// ---- the stored skin's sheet: asked for beside the code, once, and the one the game draws ------

for (const [skin, saved] of [[0, null], [1, { ints: { TipStatus: 3, SelectedSkinIndex: 1 }, strings: {} }],
                             [0, { ints: { TipStatus: 3, SelectedSkinIndex: 0 }, strings: {} }]]) {
  const context = await browser.newContext(phone);
  if (saved) {
    await context.addInitScript((text) => {
      if (localStorage.getItem('tazzle:prefs.json') === null) localStorage.setItem('tazzle:prefs.json', text);
    }, JSON.stringify(saved));
  }
  const page = await context.newPage();
  const asked = [];
  page.on('request', (r) => {
    const name = plainName(new URL(r.url()).pathname.slice(1));
    if (name.startsWith('sheet-') || name === 'tazzle.js') asked.push(name);
  });
  await page.goto(`${base}?seed=4`);
  const state = await started(page);
  // The phone is 2532 pixels tall: the sheet drawn for the largest phones' 2796. Before the
  // first frame: this skin's first page alone, once, asked for before the game's script; the
  // rest of its sheet once the frame is up, then the other skin's once that has come.
  const mine = `sheet-${skin}-2796.webp`;
  const rest = `sheet-${skin}-2796-more.webp`;
  const other = [`sheet-${1 - skin}-2796.webp`, `sheet-${1 - skin}-2796-more.webp`];
  const served = servedNames(site);
  await page.waitForFunction((names) => names.every((n) => performance.getEntriesByType('resource').some((e) => e.name.endsWith('/' + n))),
                             [rest, ...other].map((n) => served[n] || n), { timeout: 20000 }).catch(() => {});
  const times = Object.fromEntries((await page.evaluate(() => performance.getEntriesByType('resource')
    .map((e) => [e.name.slice(e.name.lastIndexOf('/') + 1), { start: e.startTime, end: e.responseEnd }])))
    .map(([n, t]) => [plainName(n), t]));
  const at = (n) => times[n] || { start: Infinity, end: Infinity };
  const what = `${saved ? 'skin ' + skin + ' stored' : 'nothing stored'}: ${asked.join(', ')}; first frame ${state.firstFrameMs.toFixed(0)} ms, ` +
               [mine, rest, ...other].map((n) => `${n} ${at(n).start.toFixed(0)}-${at(n).end.toFixed(0)}`).join(', ');
  const theme = await page.evaluate(() => document.querySelector('meta[name="theme-color"]').getAttribute('content'));
  check(theme === (skin === 1 ? '#0f1633' : '#fbf4ea'), `the browser's bar takes the skin's background (${theme})`);
  const early = asked.slice(0, asked.indexOf('tazzle.js') + 1);
  check(!state.failed && early.includes(mine) && [mine, rest, ...other].every((n) => asked.filter((m) => m === n).length === 1) &&
        at(rest).start >= state.firstFrameMs && other.every((n) => at(n).start >= at(rest).end),
        `the stored skin's first page alone before the first frame, asked for before the game's script; the rest of its sheet after, then the other skin's, each once (${what})`);
  await context.close();
}

// ---- a first visit over a phone's slow network ------------------------------------------------

{
  const v = await firstVisitOverSlow4g(browser, `${base}?seed=3`);
  const what = `first frame ${v.firstFrameMs.toFixed(0)} ms, first tap ${v.tapMs === null ? 'none' : v.tapMs.toFixed(0) + ' ms'}, ` +
               `${(v.before / 1024).toFixed(0)} KB before the first frame: ${v.parts.join(', ')}`;
  console.log(`over slow 4G: ${what}`);
  check(!v.failed && v.before <= 400 * 1024, `over slow 4G, at most 400 KB arrive before the first frame (${(v.before / 1024).toFixed(0)} KB)`);
  // The network alone takes 3.0 s for these bytes (two round trips, then 180 KB a second); the
  // bounds leave room for a machine slower than this one at the rest.
  check(!v.failed && v.firstFrameMs <= 3500 && v.tapMs !== null && v.tapMs <= 4000,
        `over slow 4G, the first frame is up within 3.5 s and a tap taken within 4 s (${what})`);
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

// ---- installable: Chromium's own judgement of the manifest, in a profile as a player's ------------

{
  const profile = mkdtempSync(join(tmpdir(), 'tazzle-profile-'));
  const context = await launchProfile(profile);
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(base);
    const state = await started(page);
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    let parsed = {};
    try { parsed = JSON.parse(manifest.data || '{}'); } catch {}
    check(!state.failed && manifest.url.endsWith('/manifest.json') && manifest.errors.length === 0 &&
          parsed.display === 'standalone' && parsed.orientation === 'portrait',
          `the manifest parses, standalone and portrait (${manifest.url}; errors ${JSON.stringify(manifest.errors)})`);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, `the page may be installed (${JSON.stringify(installabilityErrors)})`);
    const icons = await page.evaluate(async () => Promise.all([192, 512].map(async (size) => {
      const image = new Image();
      image.src = `icon-${size}.png`;
      await image.decode().catch(() => {});
      return image.naturalWidth === size && image.naturalHeight === size;
    })));
    check(icons.every(Boolean), `the manifest's icons are there at their sizes (${icons})`);
    // A launcher cuts a maskable icon to its own shape: it must be opaque to the edges.
    const maskable = await page.evaluate(async () => {
      const entry = (JSON.parse(await (await fetch('manifest.json')).text()).icons || []).find((i) => i.purpose === 'maskable');
      if (!entry) return 'none in the manifest';
      const bitmap = await createImageBitmap(await (await fetch(entry.src)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = canvas.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      const corner = g.getImageData(0, 0, 1, 1).data[3];
      const middle = g.getImageData(bitmap.width / 2, bitmap.height / 2, 1, 1).data[3];
      return `${bitmap.width}x${bitmap.height}, corner alpha ${corner}, middle alpha ${middle}`;
    });
    check(maskable === '512x512, corner alpha 255, middle alpha 255', `the maskable icon is opaque to its edges (${maskable})`);

    // The second visit, online and then offline, starts from the service worker's cache alone,
    // once the page says its sheets are kept there.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => window.tazzle.offlineReady === true, null, { timeout: 20000 }).catch(() => {});
    const fromNetwork = [];
    page.on('response', (response) => {
      if (response.url().startsWith(base) && !response.fromServiceWorker()) fromNetwork.push(response.url());
    });
    const before = requestsSoFar().length;
    for (const offline of [false, true]) {
      await context.setOffline(offline);
      await page.reload();
      const again = await started(page);
      const controlled = await page.evaluate(() => navigator.serviceWorker.controller !== null);
      check(!again.failed && controlled && again.firstFrameMs < 500,
            `reloaded ${offline ? 'offline' : 'online'}: the first frame from the kept files within 0.5 s (${again.failed || `${again.firstFrameMs.toFixed(0)} ms`}, controlled: ${controlled})`);
    }
    check(fromNetwork.length === 0, `and none of the site's files came from the network (${fromNetwork.join(', ')})`);
    // The server's own count: on the reload online only what is never kept (the page's worker
    // looking for a new build of itself) may reach it.
    const reached = requestsSoFar().slice(before).filter((target) => !/^\/sw\.js(\?|$)/.test(target));
    check(reached.length === 0, `and the server saw no request for them (${reached.join(', ')})`);

    // Still offline: a game played there is kept, and offered back by the next offline start.
    if (await waitFor(page, 'CollectButton', 3000)) await tap(page, 'CollectButton');
    await tap(page, 'PlayButton');
    await page.waitForTimeout(800);
    const touch = await context.newCDPSession(page);
    await drag(page, touch, await worldPoint(page, 1.925, -1.59), await worldPoint(page, 1.925, 3.8));
    await page.waitForTimeout(1500);
    const playing = await page.evaluate(() => JSON.parse(localStorage.getItem('tazzle:prefs.json')).ints.GameState);
    await page.reload();
    await started(page);
    check(playing === 1 && (await waitFor(page, 'ResumeButton')) !== null,
          `offline, a game played is kept and offered back by the next start (game state ${playing})`);
    await page.screenshot({ path: join(outDir, 'web-installed-390x844.png') });
    await context.setOffline(false);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// ---- a new build served is taken on the next start, never mixed with the old in one page ------

{
  // A site of its own, served on a port of its own, made as the build makes it from what the
  // build gathered, to put a new build in place of the old.
  const staging = mkdtempSync(join(tmpdir(), 'tazzle-staging-'));
  const folder = mkdtempSync(join(tmpdir(), 'tazzle-site-'));
  const gathered = join(dirname(site), 'staging');
  const names = readdirSync(gathered).filter((n) => statSync(join(gathered, n)).isFile() && !n.startsWith('tazzle-bot.'));
  for (const n of names) copyFileSync(join(gathered, n), join(staging, n));
  const makeSite = () => execFileSync(process.execPath, [join(here, '../../app/web/MakeSite.mjs'), staging, folder,
                                                         join(here, '../../app/web/sw.js'), ...names]);
  makeSite();
  const nextPort = port + 1;
  const next = `http://127.0.0.1:${nextPort}/`;
  const own = await serve(folder, nextPort);
  const profile = mkdtempSync(join(tmpdir(), 'tazzle-profile-'));
  const context = await launchProfile(profile);
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(next);
    await started(page);
    await page.waitForFunction(() => window.tazzle.offlineReady === true, null, { timeout: 20000 }).catch(() => {});
    // The new build: its loader says which it is.
    writeFileSync(join(staging, 'loader.js'), `${readFileSync(join(staging, 'loader.js'), 'utf8')}\nwindow.tazzleBuild = 'next';\n`);
    makeSite();
    // The browser's own look for a new build of the worker, as it makes one now and then; the
    // new build then installs behind the page in use, which plays on with the old one.
    const found = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      const worker = registration.installing || registration.waiting;
      if (worker && worker.state !== 'installed') {
        await new Promise((done) => worker.addEventListener('statechange', () => { if (worker.state !== 'installing') done(); }));
      }
      return { waiting: !!registration.waiting, build: window.tazzleBuild || 'old' };
    });
    const builds = [];
    for (let i = 0; i < 2; i++) {
      await page.reload();
      await started(page);
      builds.push(await page.evaluate(() => window.tazzleBuild || 'old'));
    }
    check(found.waiting && found.build === 'old' && builds.every((b) => b === 'next'),
          `a new build served waits behind the page in use, is taken whole at the next start and kept (waiting ${found.waiting}; then ${found.build}, ${builds.join(', ')})`);
    const mixed = await page.evaluate(async () => {
      const keys = await caches.keys();
      return keys.filter((k) => k.startsWith('tazzle-')).length;
    });
    check(mixed === 1, `and the old build's cache is dropped once no page uses it (${mixed} caches)`);
  } finally {
    await context.close();
    own.stop();
    rmSync(profile, { recursive: true, force: true });
    rmSync(folder, { recursive: true, force: true });
    rmSync(staging, { recursive: true, force: true });
  }
}

// ---- the page in a player's profile at a smaller phone's size: its own sheet ---------------------

{
  const profile = mkdtempSync(join(tmpdir(), 'tazzle-profile-'));
  const small = { viewport: { width: 360, height: 800 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
  const context = await launchProfile(profile, small);
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(base);
    const state = await started(page);
    await page.waitForTimeout(1000);
    const sheets = (await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name.slice(e.name.lastIndexOf('/') + 1))))
      .map(plainName).filter((n) => n.startsWith('sheet-'));
    check(!state.failed && sheets[0] === 'sheet-0-1600.webp',
          `a 360 x 800 phone at 2 loads the sheet drawn for 1600 pixels (${sheets.join(', ')})`);
    await page.screenshot({ path: join(outDir, 'web-installed-360x800.png') });
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// ---- sharing: the browser's sheet where it has one, else the page's address on the clipboard ----

// A share sheet as a phone browser has one, standing in for the one headless chromium lacks: it
// keeps what it was handed. And the gaps between the page's animation frames, to see that a
// share never holds the game.
function shareSheetAndFrameGaps() {
  window.shared = [];
  navigator.canShare = () => true;
  navigator.share = async (data) => {
    const files = [];
    for (const f of data.files || []) {
      const decoded = await createImageBitmap(f).then((b) => `${b.width}x${b.height}`, () => 'does not decode');
      files.push({ name: f.name, type: f.type, size: f.size, decoded,
                   head: Array.from(new Uint8Array(await f.slice(0, 33).arrayBuffer())) });
    }
    window.shared.push({ text: data.text, files, at: performance.now() });
  };
  window.frameGaps = [];
  window.longTasks = [];
  try {
    new PerformanceObserver((list) => { for (const e of list.getEntries()) window.longTasks.push([e.startTime, e.duration]); })
      .observe({ entryTypes: ['longtask'] });
  } catch (e) { /* no long task timing here */ }
  let last = null;
  const frame = (t) => {
    if (last !== null) window.frameGaps.push([t, t - last]);
    last = t;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

async function shareChecks(browser) {
  // Without a sheet: the page's own address, on the clipboard, and the player told so.
  {
    const { context, page } = await openGame(browser, `${base}?seed=4`);
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base });
    await tap(page, 'CloseButton');
    await page.waitForTimeout(600);
    await tap(page, 'ShareButton');
    const notice = (await labelOnce(page, 'SaveNoticeText', (text) => text !== null)) || '';
    const copied = await page.evaluate(() => navigator.clipboard.readText().catch((e) => `(${e})`));
    check(notice === 'Link copied' && copied === base,
          `without a share sheet the page's address is copied and the player told (${JSON.stringify(notice)}, clipboard ${JSON.stringify(copied)})`);
    await page.screenshot({ path: join(outDir, 'web-share-portrait.png') });
    await context.close();
  }
  // Nor a clipboard: the address in a real element of the page, selectable, and a link.
  {
    const context = await browser.newContext(phone);
    await pastTheTutorial(context);
    await context.addInitScript(() => { document.execCommand = () => false; });
    const page = await context.newPage();
    await page.goto(`${base}?seed=4`);
    await started(page);
    await page.waitForTimeout(1000);
    await tap(page, 'CloseButton');
    await page.waitForTimeout(600);
    await tap(page, 'ShareButton');
    const shown = () => { const box = document.getElementById('link'); return !!box && getComputedStyle(box).display !== 'none'; };
    await page.waitForFunction(shown, null, { timeout: 10000 }).catch(() => {});
    const box = await page.evaluate((isShown) => {
      const a = document.getElementById('link-address');
      // eslint-disable-next-line no-new-func
      return { shown: new Function(`return (${isShown})()`)(), text: a && a.textContent, href: a && a.href,
               select: a && getComputedStyle(a).userSelect };
    }, shown.toString());
    check(box.shown && box.text === base && box.href === base && box.select !== 'none',
          `without a clipboard either, the address is shown in the page, to select or open (${JSON.stringify(box)})`);
    await context.close();
  }
  // With a sheet, in portrait and in landscape: the picture is a PNG of the canvas, handed over
  // as one, with the page's address, and the frames keep coming while it is made.
  for (const [name, device] of [['portrait', phone], ['landscape', { ...phone, viewport: { width: 844, height: 390 } }]]) {
    const context = await browser.newContext(device);
    await pastTheTutorial(context);
    await context.addInitScript(shareSheetAndFrameGaps);
    const page = await context.newPage();
    await page.goto(`${base}?seed=4`);
    await started(page);
    await page.waitForTimeout(1000);
    await tap(page, 'CloseButton');
    await page.waitForTimeout(1500);
    const pressed = await page.evaluate(() => performance.now());
    await tap(page, 'ShareButton');
    await page.waitForFunction(() => window.shared.length > 0, null, { timeout: 15000 }).catch(() => {});
    const got = await page.evaluate((from) => {
      const until = window.shared.length ? window.shared[0].at : performance.now();
      const gaps = window.frameGaps.filter(([t]) => t > from && t <= until + 17).map(([, gap]) => gap);
      const canvas = document.getElementById('canvas');
      const tasks = window.longTasks.filter(([t]) => t > from && t <= until + 17).map(([, d]) => d);
      return { shared: window.shared, longest: Math.max(0, ...gaps), task: Math.max(0, ...tasks), width: canvas.width, height: canvas.height };
    }, pressed);
    const file = got.shared.length ? got.shared[0].files[0] : null;
    const be32 = (b, at) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
    const png = file && file.head.slice(0, 8).join() === '137,80,78,71,13,10,26,10';
    check(got.shared.length === 1 && got.shared[0].text === `Beat my score! #Tazzle ${base}`,
          `${name}: the share sheet gets the challenge with the page's address (${JSON.stringify(got.shared.map((s) => s.text))})`);
    check(file && file.type === 'image/png' && png && be32(file.head, 16) === got.width && be32(file.head, 20) === got.height &&
          file.head[24] === 8 && file.head[25] === 2 && file.decoded === `${got.width}x${got.height}`,
          `${name}: the picture is an RGB PNG of the canvas, handed over as image/png (${file ? `${file.type}, ${file.size} bytes, ` +
          `${png ? `${be32(file.head, 16)}x${be32(file.head, 20)}, depth ${file.head[24]}, colour type ${file.head[25]}, ` +
          `decoded ${file.decoded}` : 'not a PNG'}`
          : 'none'}, canvas ${got.width}x${got.height})`);
    check(got.longest < 200, `${name}: the frames go on while the picture is made (longest gap ${got.longest.toFixed(0)} ms, longest task ${got.task.toFixed(0)} ms)`);
    await page.screenshot({ path: join(outDir, `web-share-${name}-sheet.png`) });
    await context.close();
  }
  // Landscape, without a sheet: the same copied link.
  {
    const { context, page } = await openGame(browser, `${base}?seed=4`, { ...phone, viewport: { width: 844, height: 390 } });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base });
    await tap(page, 'CloseButton');
    await page.waitForTimeout(600);
    await tap(page, 'ShareButton');
    const notice = (await labelOnce(page, 'SaveNoticeText', (text) => text !== null)) || '';
    check(notice === 'Link copied', `landscape: the link is copied and the player told (${JSON.stringify(notice)})`);
    await page.screenshot({ path: join(outDir, 'web-share-landscape.png') });
    await context.close();
  }
}

await shareChecks(browser);

// ---- turning the phone: the surface follows the screen, at the device's pixels ------------------

// The canvas against its box on the page: its pixels, its CSS size, and whether they are the
// device's (a canvas stretched over more CSS pixels than it has is soft).
async function surface(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    const dpr = window.devicePixelRatio;
    return { pixels: `${canvas.width}x${canvas.height}`, css: `${r.width.toFixed(1)}x${r.height.toFixed(1)}`,
             sharp: Math.abs(canvas.width - r.width * dpr) <= 2 && Math.abs(canvas.height - r.height * dpr) <= 2,
             fullHeight: Math.abs(r.height - innerHeight) <= 1, width: r.width, left: r.left, top: r.top, bottom: r.bottom,
             right: r.right };
  });
}
// Whether the named control is on the canvas, whole screen shown.
async function onCanvas(page, name) {
  const at = await waitFor(page, name, 5000);
  const s = await surface(page);
  return at !== null && at.x > s.left && at.x < s.right && at.y > s.top && at.y < s.bottom;
}

async function turnChecks(browser) {
  const { context, page } = await openGame(browser, `${base}?seed=4`);
  const portrait = await surface(page);
  check(portrait.sharp && portrait.fullHeight && Math.abs(portrait.width - 390) <= 1,
        `portrait: the canvas fills the screen at its pixels (${JSON.stringify(portrait)})`);
  await page.screenshot({ path: join(outDir, 'web-turn-portrait.png') });

  const turn = async (width, height) => {
    const before = (await surface(page)).pixels;
    await page.setViewportSize({ width, height });
    await page.waitForFunction((was) => { const c = document.getElementById('canvas'); return `${c.width}x${c.height}` !== was; },
                               before, { timeout: 5000 }).catch(() => {});
    await page.waitForTimeout(800);
    return surface(page);
  };
  const landscape = await turn(844, 390);
  // As a page loaded in landscape shows it: a 9:16 column the screen's height.
  check(landscape.sharp && landscape.fullHeight && Math.abs(landscape.width - 390 * 9 / 16) <= 1.5,
        `turned to landscape, the game is a 9:16 column the screen's height, at the device's pixels (${JSON.stringify(landscape)})`);
  check(await onCanvas(page, 'CollectButton') && await tap(page, 'CollectButton'),
        'and the daily bonus is there to be collected, on the column');
  await page.waitForTimeout(1000);
  check(await onCanvas(page, 'PlayButton') && await tap(page, 'PlayButton'), 'and Play is tapped in landscape');
  await page.waitForTimeout(1000);
  check(await onCanvas(page, 'PauseButton'), 'the game\'s header is on the column');
  await page.screenshot({ path: join(outDir, 'web-turn-landscape.png') });

  const back = await turn(390, 844);
  check(back.sharp && back.fullHeight && Math.abs(back.width - 390) <= 1 && back.pixels === portrait.pixels,
        `turned back to portrait, the canvas fills the screen again, sharp (${JSON.stringify(back)})`);
  check(await onCanvas(page, 'PauseButton') && await onCanvas(page, 'ScoreText'), 'and the game\'s header fits it');
  const cdp = await context.newCDPSession(page);
  await drag(page, cdp, await worldPoint(page, 1.925, -1.59), await worldPoint(page, 1.925, 3.8));
  await page.waitForTimeout(1500);
  const settled = await page.evaluate(() => JSON.parse(localStorage.getItem('tazzle:prefs.json') || '{}'));
  check(((settled.strings || {}).HexGridString || '').length > 0, 'and a piece is dragged up into the board there');
  await page.screenshot({ path: join(outDir, 'web-turn-portrait-again.png') });
  await context.close();
}

await turnChecks(browser);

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

// An unreadable save too big to be kept beside the rest (4 MB of a storage of about 5): the
// player is told what happened to it, never that it was kept when it was not.
async function unkeptSaveChecks(browser) {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    if (localStorage.getItem('tazzle:arranged') !== null) return;
    localStorage.setItem('tazzle:arranged', '1');
    localStorage.setItem('tazzle:prefs.json', `{"ints": {"coin": 9${'9'.repeat(4 * 1024 * 1024)}`);
    localStorage.setItem('tazzle:prefs.json.bak', JSON.stringify({ ints: { TipStatus: 3, coin: 123 }, strings: {} }));
  });
  const page = await context.newPage();
  await page.goto(`${base}?seed=4`);
  await started(page);
  const told = (await labelOnce(page, 'SaveNoticeText', (text) => text !== null)) || '';
  const kept = await page.evaluate(() => (localStorage.getItem('tazzle:prefs.json.corrupt') || '').length);
  const keptText = 'Your saved data could not be read\nand was set aside';
  const lostText = 'Your saved data could not be read\nand could not be kept aside';
  check(kept > 4 * 1024 * 1024 ? told === keptText : told === lostText,
        `a 4 MB unreadable save is told as it went (${kept ? 'kept' : 'not kept'}: ${JSON.stringify(told)})`);
  check((await label(page, 'CoinText')) === '123', 'and the one before it is played on');
  await context.close();
}

await unkeptSaveChecks(browser);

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
