// Screenshots of the browser build as a phone shows it, for looking at: the home screen, a game
// in progress, a merge as it happens, the game-over screen counting down and at rest, at 1080 x
// 1920 (360 x 640 at a pixel ratio of 3) and 390 x 844 at 3, by touch.
//
//     node tests/web/screens.mjs SITE_DIR OUT_DIR
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { drag, openBrowser, openGame, tap, worldPoint } from './page.mjs';

const [site, outDir] = process.argv.slice(2).map((p) => resolve(p));
const port = Number(process.env.TAZZLE_WEB_TEST_PORT || 8798);
mkdirSync(outDir, { recursive: true });
const { server, browser } = await openBrowser(site, port);

const sizes = [{ name: '1080x1920', width: 360, height: 640 }, { name: '390x844', width: 390, height: 844 }];
for (const size of sizes) {
  const device = { viewport: { width: size.width, height: size.height }, deviceScaleFactor: 3, hasTouch: true,
                  isMobile: true };
  const { context, page, state } = await openGame(browser, `http://127.0.0.1:${port}/?seed=4&dev=1`, device);
  if (state.failed) throw new Error(state.failed);
  const shot = (what) => page.screenshot({ path: join(outDir, `web-${size.name}-${what}.png`) });
  await tap(page, 'CloseButton');
  await page.waitForTimeout(700);
  await shot('home');
  await tap(page, 'PlayButton');
  await page.waitForTimeout(700);
  const cdp = await context.newCDPSession(page);
  const drops = [[0.575, 3.8], [3.275, 3.8], [1.925, 3.8], [0.0, 3.8]];
  for (let i = 0; i < drops.length; i++) {
    await drag(page, cdp, await worldPoint(page, 1.925, -1.59), await worldPoint(page, drops[i][0], drops[i][1]));
    await page.waitForTimeout(250);
    await shot(`drop-${i + 1}`);
    await page.waitForTimeout(1200);
  }
  await shot('game');
  await page.keyboard.press('a');
  await page.waitForTimeout(1500);
  await shot('game-over');
  await page.waitForTimeout(7000);
  await shot('game-over-rest');
  await context.close();
  console.log(`${size.name}: first frame after ${state.firstFrameMs.toFixed(0)} ms`);
}
await browser.close();
server.stop();
