// A first visit over a phone's slow network: DevTools' "Slow 4G" (562.5 ms of latency,
// 1.44 Mbit/s down, 675 kbit/s up), at 390 x 844 at 3 by touch, with nothing cached. It prints
// when the first frame was drawn and the first tap taken, and the bytes that had arrived
// before the first frame, counted from the responses as they came over the wire.
//
//     node tests/web/slow.mjs SITE_DIR [LOADS]
import { resolve } from 'node:path';
import { firstVisitOverSlow4g, openBrowser } from './page.mjs';

const site = resolve(process.argv[2]);
const loads = Number(process.argv[3] || 3);
const port = Number(process.env.TAZZLE_WEB_TEST_PORT || 8797);
const base = `http://127.0.0.1:${port}/`;
const { server, browser } = await openBrowser(site, port);

for (let i = 0; i < loads; i++) {
  const v = await firstVisitOverSlow4g(browser, `${base}?seed=3`);
  console.log(`load ${i + 1}: first frame after ${v.firstFrameMs.toFixed(0)} ms, first tap taken after ` +
              `${v.tapMs === null ? 'none' : v.tapMs.toFixed(0)} ms; ${(v.before / 1024).toFixed(0)} KB before the first frame, ` +
              `the last of them at ${v.lastByteMs.toFixed(0)} ms (${v.parts.join(', ')}), ${(v.all / 1024).toFixed(0)} KB by then in all`);
}
await browser.close();
server.stop();
