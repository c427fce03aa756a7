// What the browser tests share: the page server, Debian's chromium, and the page's own view of
// itself (where a control or a board point is, what a label says), in CSS pixels.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

// A file's name as the build made it, without the hash of its content it is served under
// (`tazzle.3f9a0c1e2b4d5e6f.wasm` is `tazzle.wasm`).
export const plainName = (name) => name.replace(/\.[0-9a-f]{8,64}(\.[a-z0-9]+)$/, '$1');

// The names the site serves its files under, from the table the build wrote into its page.
export function servedNames(site) {
  const page = readFileSync(join(site, 'index.html'), 'utf8');
  const table = /window\.tazzleFiles = (\{[^}]*\})/.exec(page);
  return table ? JSON.parse(table[1]) : {};
}

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

export function findChromium() {
  if (process.env.CHROMIUM && existsSync(process.env.CHROMIUM)) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = join(dir, 'chromium');
    if (existsSync(candidate)) return candidate;
  }
  return null;
}

// Serves `site` on 127.0.0.1:port until `stop` is called.
// With `log`, the server adds every request it gets to that file, a JSON line each.
export async function serve(site, port, log = '') {
  const env = log ? { ...process.env, TAZZLE_SERVE_LOG: log } : process.env;
  const server = spawn(process.execPath, [resolve(dirname(fileURLToPath(import.meta.url)), '../../app/web/serve.mjs'),
                                          site, String(port)], { stdio: ['ignore', 'pipe', 'inherit'], env });
  await new Promise((ready, failed) => {
    server.stdout.once('data', ready);
    server.once('exit', (code) => failed(new Error(`the page server stopped (${code})`)));
  });
  // Not left behind by a test that fails half way.
  process.on('exit', () => server.kill());
  return { stop: () => server.kill() };
}

// WebGL drawn on the CPU where there is no GPU, and nothing fetched behind the test's back.
function chromiumArgs() {
  const args = ['--enable-unsafe-swiftshader', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}

// Debian's chromium (or $CHROMIUM), headless; null with the reason when it cannot start.
export async function launch() {
  const executablePath = findChromium();
  if (!executablePath) return { browser: null, why: 'no chromium on the PATH' };
  const args = chromiumArgs();
  try {
    return { browser: await chromium.launch({ executablePath, headless: true, args, timeout: 30000 }) };
  } catch (error) {
    return { browser: null, why: String(error.message).split('\n')[0] };
  }
}

// A browser with a profile of its own in `userDataDir`, as a player's is: unlike the contexts of
// `launch`, which are incognito, a page there may be installed and keeps its service worker.
export function launchProfile(userDataDir, device = phone) {
  return chromium.launchPersistentContext(userDataDir, { executablePath: findChromium(), headless: true, args: chromiumArgs(),
                                                         timeout: 30000, ...device });
}

// The page served on `port` and the browser, or, where the browser cannot start, the one line
// that says so and the end of the run.
export async function openBrowser(site, port, log = '') {
  const server = await serve(site, port, log);
  const { browser, why } = await launch();
  if (!browser) {
    console.log(`skipped: the browser cannot start here (${why})`);
    server.stop();
    process.exit(0);
  }
  return { server, browser };
}

// A player who has done the tutorial: only then can every number be dealt.
export async function pastTheTutorial(context) {
  await context.addInitScript(() => {
    if (localStorage.getItem('tazzle:prefs.json') === null) {
      localStorage.setItem('tazzle:prefs.json', JSON.stringify({ ints: { TipStatus: 3 }, strings: {} }));
    }
  });
}

// A player past the tutorial opening the page at `url` on `device`, once the daily bonus has
// opened over the first frame: the context, the page, the page's view of its start, and the
// script errors it meets from the first moment.
export async function openGame(browser, url, device = phone) {
  const context = await browser.newContext(device);
  await pastTheTutorial(context);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  const state = await started(page);
  await page.waitForTimeout(1000);
  return { context, page, state, errors };
}

// The page's own view of itself, and where a control or board point is in CSS pixels.
export async function started(page) {
  await page.waitForFunction(() => window.tazzle && (window.tazzle.firstFrameMs !== null || window.tazzle.failed),
                             null, { timeout: 30000 });
  return page.evaluate(() => window.tazzle);
}
export async function locate(page, name) {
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
export async function worldPoint(page, wx, wy) {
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
export async function label(page, name) {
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
export async function waitFor(page, name, timeout = 10000) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    const at = await locate(page, name);
    if (at) return at;
    await page.waitForTimeout(100);
  }
  return null;
}
// What the label called `name` says once `done` holds for it (null: the label is not shown), or
// what it says when `timeout` ms have gone by without that. Frames come slower on a busy machine,
// so a message's time on screen is waited out rather than guessed.
export async function labelOnce(page, name, done, timeout = 15000) {
  const until = Date.now() + timeout;
  let text = await label(page, name);
  while (!done(text) && Date.now() < until) {
    await page.waitForTimeout(100);
    text = await label(page, name);
  }
  return text;
}

export async function tap(page, name) {
  const at = await waitFor(page, name);
  if (!at) return false;
  // A page without touch (a desktop browser) is clicked instead.
  const touch = await page.evaluate(() => navigator.maxTouchPoints > 0);
  if (touch) await page.touchscreen.tap(at.x, at.y);
  else await page.mouse.click(at.x, at.y);
  return true;
}
// A finger from the waiting piece up into the board, as touch events.
export async function drag(page, cdp, from, to) {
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


// A finger tapping the middle of a 390 x 844 screen every `gapMs` from the moment the page is
// asked for: when the game took the first of the taps (ms from the start of the load), or null
// if it took none within `timeoutMs`.
export async function firstTapTaken(page, cdp, timeoutMs, gapMs) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    const point = [{ x: 195, y: 600, id: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point }).catch(() => {});
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }).catch(() => {});
    const taken = await page.evaluate(() => window.tazzle && window.tazzle.firstInputMs).catch(() => null);
    if (taken) return taken;
    await new Promise((r) => setTimeout(r, gapMs));
  }
  return null;
}

// A first visit to `url` over DevTools' "Slow 4G" on a phone, nothing cached, a finger tapping
// the middle of the screen from the first moment: when the first frame came and the first tap
// was taken (ms from the start of the load), and the bytes that arrived before the first frame,
// headers and compression included, file by file.
export async function firstVisitOverSlow4g(browser, url) {
  const slow4g = { offline: false, latency: 562.5, downloadThroughput: (1.6e6 / 8) * 0.9,
                   uploadThroughput: (750e3 / 8) * 0.9 };
  const context = await browser.newContext(phone);
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', slow4g);
    const sent = new Map();
    const arrived = [];
    cdp.on('Network.requestWillBeSent', (e) => sent.set(e.requestId, e.request.url));
    cdp.on('Network.loadingFinished', (e) => arrived.push({ url: sent.get(e.requestId), bytes: e.encodedDataLength }));
    await page.goto(url, { waitUntil: 'commit' });
    const tapMs = await firstTapTaken(page, cdp, 30000, 20);
    const state = await started(page);
    // The protocol tells the bytes, the page when each response ended on its own clock.
    const timings = await page.evaluate(() => performance.getEntriesByType('resource').concat(
      performance.getEntriesByType('navigation')).map((e) => ({ url: e.name, end: e.responseEnd })));
    const endOf = new Map(timings.map((t) => [t.url, t.end]));
    const origin = new URL(url).origin;
    let before = 0, all = 0, lastByteMs = 0;
    const parts = [];
    for (const a of arrived) {
      all += a.bytes;
      const end = endOf.get(a.url);
      if (end !== undefined && end <= state.firstFrameMs) {
        before += a.bytes;
        lastByteMs = Math.max(lastByteMs, end);
        parts.push(`${plainName(a.url.slice(origin.length + 1).split('?')[0]) || 'index.html'} ${(a.bytes / 1024).toFixed(0)} KB`);
      }
    }
    return { failed: state.failed, firstFrameMs: state.firstFrameMs, tapMs, before, all, lastByteMs, parts };
  } finally {
    await context.close();
  }
}
