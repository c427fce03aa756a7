// A first visit over a phone's slow network: DevTools' "Slow 4G" (562.5 ms of latency,
// 1.44 Mbit/s down, 675 kbit/s up), at 390 x 844 at 3 by touch, with nothing cached. It prints
// when the first frame was drawn and the first tap taken, and the bytes that had arrived
// before the first frame, counted from the responses as they came over the wire.
//
//     node tests/web/slow.mjs SITE_DIR [LOADS]
import { resolve } from 'node:path';
import { openBrowser, phone, started } from './page.mjs';

const slow4g = { offline: false, latency: 562.5, downloadThroughput: (1.6e6 / 8) * 0.9,
                        uploadThroughput: (750e3 / 8) * 0.9 };

const site = resolve(process.argv[2]);
const loads = Number(process.argv[3] || 3);
const port = Number(process.env.TAZZLE_WEB_TEST_PORT || 8797);
const base = `http://127.0.0.1:${port}/`;
const { server, browser } = await openBrowser(site, port);

for (let i = 0; i < loads; i++) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', slow4g);
  // Each response's bytes on the wire, headers and compression included.
  const sent = new Map();
  const arrived = [];
  cdp.on('Network.requestWillBeSent', (e) => sent.set(e.requestId, e.request.url));
  cdp.on('Network.loadingFinished', (e) => arrived.push({ url: sent.get(e.requestId), bytes: e.encodedDataLength }));
  await page.goto(`${base}?seed=3`, { waitUntil: 'commit' });
  let taken = null;
  const until = Date.now() + 30000;
  while (Date.now() < until) {
    const point = [{ x: 195, y: 600, id: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point }).catch(() => {});
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }).catch(() => {});
    taken = await page.evaluate(() => window.tazzle && window.tazzle.firstInputMs).catch(() => null);
    if (taken) break;
    await new Promise((r) => setTimeout(r, 20));
  }
  const state = await started(page);
  // The protocol tells the bytes, the page when each response ended on its own clock.
  const timings = await page.evaluate(() => performance.getEntriesByType('resource').concat(
    performance.getEntriesByType('navigation')).map((e) => ({ url: e.name, end: e.responseEnd })));
  const endOf = new Map(timings.map((t) => [t.url, t.end]));
  let before = 0, all = 0;
  const parts = [];
  for (const a of arrived) {
    all += a.bytes;
    const end = endOf.get(a.url);
    if (end !== undefined && end <= state.firstFrameMs) {
      before += a.bytes;
      parts.push(`${a.url.slice(base.length).split('?')[0] || 'index.html'} ${(a.bytes / 1024).toFixed(0)} KB`);
    }
  }
  console.log(`load ${i + 1}: first frame after ${state.firstFrameMs.toFixed(0)} ms, first tap taken after ` +
              `${taken === null ? 'none' : taken.toFixed(0)} ms; ${(before / 1024).toFixed(0)} KB before the first frame ` +
              `(${parts.join(', ')}), ${(all / 1024).toFixed(0)} KB by then in all`);
  await context.close();
}
await browser.close();
server.stop();
