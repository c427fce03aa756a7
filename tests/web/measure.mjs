// The figures of the browser build: the bytes a phone downloads (compressed as served), the
// time from the start of the load to the first drawn frame and to the first touch the game
// takes, and the main-thread time of the animation callback while the bot plays paced at
// 1080 x 1920.
//
//     node tests/web/measure.mjs SITE_DIR [SECONDS_OF_BOT_PLAY] [SEED]
import { get } from 'node:http';
import { resolve } from 'node:path';
import { firstTapTaken, openBrowser, servedNames, started } from './page.mjs';

const site = resolve(process.argv[2]);
const seconds = Number(process.argv[3] || 60);
const seed = Number(process.argv[4] || 3);
const port = Number(process.env.TAZZLE_WEB_TEST_PORT || 8797);
const base = `http://127.0.0.1:${port}/`;
const { server, browser } = await openBrowser(site, port);

const names = servedNames(site);
function served(name) {
  return new Promise((done, failed) => {
    get(base + (names[name] || name), { headers: { 'Accept-Encoding': 'gzip' } }, (response) => {
      let bytes = 0;
      response.on('data', (chunk) => { bytes += chunk.length; });
      response.on('end', () => done(bytes));
    }).on('error', failed);
  });
}
// A phone 2532 pixels tall loads the sheets drawn for 2796; one 1600 tall (360 x 800 at 2), those
// for 1600.
const files = ['index.html', 'loader.js', 'tazzle.js', 'tazzle.wasm', 'font-bold.woff2', 'font-regular.woff2',
               'sheet-0-2796.webp', 'sheet-0-2796-more.webp', 'sheet-1-2796.webp', 'sheet-1-2796-more.webp',
               'sheet-0-1600.webp', 'sheet-0-1600-more.webp', 'tazzle-bot.js', 'tazzle-bot.wasm'];
const sizes = {};
for (const f of files) sizes[f] = await served(f);
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
const firstFrame = ['index.html', 'loader.js', 'tazzle.js', 'tazzle.wasm', 'font-bold.woff2', 'font-regular.woff2',
                    'sheet-0-2796.webp'].reduce((a, f) => a + sizes[f], 0);
console.log('served (gzip where it helps): ' + files.map((f) => `${f} ${kb(sizes[f])}`).join(', '));
console.log(`a first visit at 390 x 844 at 3 needs ${kb(firstFrame)} before its first frame; the rest of the sheet adds ` +
            `${kb(sizes['sheet-0-2796-more.webp'])} after it, the other skin's ${kb(sizes['sheet-1-2796.webp'] + sizes['sheet-1-2796-more.webp'])} after that`);

// Fresh loads at 390 x 844, a finger tapping the screen every 10 ms from the first moment.
const frames = [], touches = [];
for (let i = 0; i < 5; i++) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
                                             isMobile: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(`${base}?seed=${seed}`, { waitUntil: 'commit' });
  const taken = await firstTapTaken(page, cdp, 15000, 10);
  const state = await started(page);
  frames.push(state.firstFrameMs);
  touches.push(taken);
  await context.close();
}
const list = (v) => v.map((x) => (x === null ? 'none' : x.toFixed(0))).join(', ');
console.log(`first frame after ${list(frames)} ms; first touch taken after ${list(touches)} ms (five fresh loads, 390 x 844 at 3)`);

// The bot, paced, at 1080 x 1920.
{
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 3 });
  const page = await context.newPage();
  await page.goto(`${base}?autoplay=1&seed=${seed}&games=1000`);
  await started(page);
  await page.waitForTimeout(seconds * 1000);
  const times = await page.evaluate(() => window.tazzle.callbackTimes());
  const surface = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  console.log(`the bot's paced play at ${surface.join(' x ')} for ${seconds} s: ${times.count} callbacks, main thread p50 ${times.p50.toFixed(2)} ms, p99 ${times.p99.toFixed(2)} ms, max ${times.max.toFixed(1)} ms`);
  await context.close();
}
await browser.close();
server.stop();
