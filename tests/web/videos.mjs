// Rewarded videos in the page, as a phone player meets them by touch: a video plays on its card
// for its seconds before it pays, once; a hidden page does not watch it; offline none starts;
// and once the day's ten are watched no button gives another, through a reload and a page
// closed in the middle of a video.
//
//     await checkVideos(browser, base, outDir, check)   (from e2e.mjs)
import { join } from 'node:path';
import { label, locate, phone, started, tap, waitFor } from './page.mjs';

// The day the page's clock is on, as the game stores it ("M/dd/yyyy", universal time).
function today() {
  const d = new Date();
  return `${d.getUTCMonth() + 1}/${String(d.getUTCDate()).padStart(2, '0')}/${d.getUTCFullYear()}`;
}

async function stored(page) {
  return page.evaluate(() => JSON.parse(localStorage.getItem('tazzle:prefs.json') || '{"ints": {}}').ints);
}

// Until the card has come (true) or gone (false), or `timeout` ms; whether it did.
async function cardUntil(page, shown, timeout = 30000) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    if (((await locate(page, 'VideoCard')) !== null) === shown) return true;
    await page.waitForTimeout(100);
  }
  return false;
}

async function coins(page) {
  return Number(await label(page, 'CoinText'));
}

// A player past the tutorial and the day's bonus, with `watched` of today's videos seen.
async function player(browser, base, watched, coin) {
  const context = await browser.newContext(phone);
  await context.addInitScript(([day, n, c]) => {
    if (localStorage.getItem('tazzle:prefs.json') !== null) return;
    localStorage.setItem('tazzle:prefs.json', JSON.stringify({
      ints: { TipStatus: 3, coin: c, RewardedVideoCount: n },
      strings: { lastDailyBonusDate: day, RewardedVideoDate: day },
    }));
  }, [today(), watched, coin]);
  const page = await context.newPage();
  await page.goto(`${base}?seed=4`);
  await started(page);
  await page.waitForTimeout(500);
  return { context, page };
}

export async function checkVideos(browser, base, outDir, check) {
  // ---- a video takes its time, pays once, and is not watched by a hidden page ----
  {
    const { context, page } = await player(browser, base, 0, 50);
    check(await tap(page, 'CoinVideoButton'), 'home\'s +25 is tapped');
    check(await cardUntil(page, true, 5000), 'the video card comes up');
    await page.waitForTimeout(1500);
    await tap(page, 'CoinVideoButton');  // under the card: reaches nothing
    check(await coins(page) === 50, `nothing is paid while the video plays (coins ${await coins(page)})`);
    await page.screenshot({ path: join(outDir, 'web-video-card.png') });
    check(await cardUntil(page, false), 'the card goes once the countdown has run out');
    await page.waitForTimeout(300);
    const paid = await coins(page);
    const after = await stored(page);
    check(paid === 75 && after.coin === 75 && after.RewardedVideoCount === 1,
          `then it pays once and is stored with the day's count (coins ${paid}, stored ${after.coin}, ` +
          `count ${after.RewardedVideoCount})`);

    // Hidden in the middle of the video: the seconds away are not seconds watched.
    check(await tap(page, 'CoinVideoButton'), 'a second video is tapped');
    await cardUntil(page, true, 5000);
    await page.waitForTimeout(1000);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForTimeout(9000);
    const away = await locate(page, 'VideoCard') !== null;
    const whileAway = await coins(page);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    check(away && whileAway === 75, `a hidden page does not watch the video (card up ${away}, coins ${whileAway})`);
    check(await cardUntil(page, false), 'back in front, the video plays on to its end');
    await page.waitForTimeout(300);
    check(await coins(page) === 100, `and pays (coins ${await coins(page)})`);

    // Offline no video starts: the warning says why.
    await context.setOffline(true);
    await page.waitForTimeout(300);
    await tap(page, 'CoinVideoButton');
    check((await waitFor(page, 'OkButton', 3000)) !== null, 'offline, the +25 warns that there is no internet');
    check(await locate(page, 'VideoCard') === null, 'and starts no video');
    await tap(page, 'OkButton');
    await context.setOffline(false);
    await context.close();
  }

  // ---- the day's last video, a page closed in the middle of one, and the day spent ----------
  {
    const opened = await player(browser, base, 9, 100);
    const { context } = opened;
    let { page } = opened;
    await tap(page, 'CoinVideoButton');
    await cardUntil(page, true, 5000);
    await page.waitForTimeout(1500);
    await page.close();  // as a phone throws a page away
    page = await context.newPage();
    await page.goto(`${base}?seed=4`);
    await started(page);
    await page.waitForTimeout(500);
    let now = await stored(page);
    check(await coins(page) === 100 && now.RewardedVideoCount === 9,
          `a page closed during a video paid nothing and counted nothing (coins ${await coins(page)}, ` +
          `count ${now.RewardedVideoCount})`);

    await tap(page, 'CoinVideoButton');
    await cardUntil(page, true, 5000);
    const line = await label(page, 'VideoSupply');
    check(line === 'The last video for today', `the card says it is the day's last (${JSON.stringify(line)})`);
    await cardUntil(page, false);
    await page.waitForTimeout(300);
    now = await stored(page);
    check(await coins(page) === 125 && now.RewardedVideoCount === 10, `the tenth pays (coins ${await coins(page)})`);

    const spent = async (what) => {
      await page.waitForTimeout(400);
      check(await locate(page, 'VideoCard') === null && await coins(page) === 125,
            `${what} gives no video once the day's ten are watched`);
    };
    await tap(page, 'CoinVideoButton');
    await spent('home\'s +25');
    await page.screenshot({ path: join(outDir, 'web-videos-spent.png') });
    await tap(page, 'Coins');
    await page.waitForTimeout(600);
    await tap(page, 'CoinPack0Button');
    await spent('the shop\'s FREE');
    await page.reload();
    await started(page);
    await page.waitForTimeout(500);
    await tap(page, 'CoinVideoButton');
    await spent('after a reload, home\'s +25');
    await context.close();
  }
}
