// The page's life on a phone, in headless Chromium: hidden and frozen pages fall silent at once and come
// back with the round paused; the data folder survives a reload at any moment after the game wrote it,
// and a load takes the newer of its two copies; the trace keeps to its bound over a long run; the
// player's taps count beside the bot.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  keepErrors, serve, launch, PHONE, traceOf, waitForTrace, frameOf, gameLines, desktopTrace, DATA_DIR, folderInPage,
  dataFolderOf,
} from './harness.mjs';

const SE_PANEL_SLIDE = 3;  // SeId order: Decide, PanelMatch, PanelBreak, PanelSlide, PanelImpact, Finish
let server, browser;

before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// A phone page in a browser context of its own: a fresh profile, with nothing stored. `scale`: the phone
// drawn smaller (the CSS size times `scale`, one device pixel per CSS pixel), for pages that are about
// something other than the picture, so software GL has less to fill.
async function freshPage({ scale = 0 } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.bringToFront();
  const { width, height } = PHONE.viewport;
  await page.emulate(scale ? {
    ...PHONE,
    viewport: { ...PHONE.viewport, width: Math.round(width * scale), height: Math.round(height * scale), deviceScaleFactor: 1 },
  } : PHONE);
  keepErrors(page);
  page.closeAll = () => context.close();
  return page;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The centre of a control once it is on the page and has come to rest (a view grows in before its
// buttons take a press); polled often, as the reload table runs many pages.
async function placeOf(page, name) {
  const handle = await page.waitForFunction((n) => {
    const r = window.LoopBurst && window.LoopBurst.rect(n);
    const key = r && r.width > 0 ? [r.x, r.y, r.width, r.height].join() : '';
    const seen = window.placeSeen || (window.placeSeen = {});
    const same = key && seen[n] && seen[n].key === key ? seen[n].count + 1 : 0;
    seen[n] = { key, count: same };
    return same >= 3 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;
  }, { timeout: 20000, polling: 30 }, name);
  return handle.jsonValue();
}
async function tap(page, name) {
  const c = await placeOf(page, name);
  await page.touchscreen.tap(c.x, c.y);
}

// A small seeded random stream, so that a failing table can be run again with LB_WEB_SEED.
function randomStream(seed) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13; s >>>= 0; s ^= s >>> 17; s ^= s << 5; s >>>= 0;
    return s / 4294967296;
  };
}

// Nothing stored for the page's address any more, as in a fresh profile: no IndexedDB, no localStorage,
// no offline worker or its copies (the browser's HTTP cache stays, so the page loads quickly).
async function forgetEverything(page) {
  await page.goto('about:blank');
  await page.cdp.send('Storage.clearDataForOrigin', {
    origin: new URL(server.url).origin, storageTypes: 'indexeddb,local_storage,service_workers,cache_storage',
  });
}

test('a reload at any moment after the game wrote its data finds all of it: 50 times, nothing stored before', async () => {
  const runs = 50, lanes = 3;
  const seed = Number(process.env.LB_WEB_SEED) || Date.now() % 100000;
  const random = randomStream(seed);
  const delays = Array.from({ length: runs }, () => Math.round(random() * 600));
  const rows = [];
  const one = async (page, run) => {
    {
      await forgetEverything(page);
      await page.goto(server.url + '?scene=Title&lang=en');
      assert.deepEqual(await dataFolderOf(page), {}, 'nothing stored at the start');
      // The option view: the colour symbols switched on (the options file), the music turned down and the
      // view closed (the save file).
      await tap(page, 'ButtonOption');
      await tap(page, 'ToggleSymbols');
      const slider = await placeOf(page, 'SliderVolumeBgm');
      await page.touchscreen.touchStart(slider.x, slider.y);
      await page.touchscreen.touchMove(slider.x - 60, slider.y);
      await sleep(50);
      await page.touchscreen.touchEnd();
      // Armed before the close: once both files are there, the page reloads itself `delay` ms later and
      // keeps what the folder held at that moment to compare.
      const armed = page.evaluate((dir, delay, walkSource) => {
        const walk = new Function('dir', `return (${walkSource})(dir);`);
        sessionStorage.removeItem('expected');
        return new Promise((resolve) => {
          const poll = setInterval(() => {
            const now = walk(dir);
            if (!now['savedata.json'] || !now['options.json']) return;
            clearInterval(poll);
            setTimeout(() => {
              sessionStorage.setItem('expected', JSON.stringify(walk(dir)));
              resolve();
              location.reload();
            }, delay);
          }, 1);
        });
      }, DATA_DIR, delays[run], folderInPage.toString());
      await tap(page, 'ButtonBack');
      await armed.catch(() => {});  // the reload may end the evaluation first
      // The folder as the reloaded page has it when the game is about to start (nothing further needed).
      await page.waitForFunction(() => window.LoopBurst && window.LoopBurst.storage().loadedFrom !== null &&
        sessionStorage.getItem('expected'), { timeout: 30000, polling: 10 });
      const expected = JSON.parse(await page.evaluate(() => sessionStorage.getItem('expected')));
      const found = await dataFolderOf(page);
      const lost = Object.keys(expected).filter((f) => found[f] !== expected[f]);
      const from = (await page.evaluate(() => window.LoopBurst.storage())).loadedFrom;
      rows[run] = { delay: delays[run], lost, from };
    }
  };
  const queue = [...delays.keys()];
  await Promise.all(Array.from({ length: lanes }, async () => {
    const page = await freshPage({ scale: 0.5 });
    page.cdp = await page.createCDPSession();
    try {
      while (queue.length) await one(page, queue.shift());
      assert.deepEqual(page.errors, []);
    } finally {
      await page.closeAll();
    }
  }));
  const lostRows = rows.filter((r) => r.lost.length);
  const quick = rows.filter((r) => r.from === 'localStorage');
  console.log(`reload table (seed ${seed}): ${runs} reloads 0-600 ms after the writes, ` +
    `${lostRows.length} lost something; ${quick.length} found IndexedDB behind and took the quick copy` +
    (quick.length ? ` (reloads ${quick.map((r) => r.delay).sort((a, b) => a - b).join(', ')} ms after)` : ''));
  for (const r of lostRows) console.log(`  reload ${r.delay} ms after: lost ${r.lost.join(', ')}`);
  assert.equal(lostRows.length, 0, `seed ${seed}: ${lostRows.map((r) => r.delay + ' ms').join(', ')}`);
});

test('a load takes the newer of the two copies of the data folder and passes over a broken one', async () => {
  const page = await freshPage({ scale: 1 });
  try {
    const MIRROR = 'loopburst-data';
    const storage = () => page.evaluate(() => window.LoopBurst.storage());
    const caughtUp = () => page.waitForFunction(() => {
      const s = window.LoopBurst.storage();
      return s.loadedFrom !== null && s.inFlight === 0 && s.stored === s.seq;
    }, { timeout: 10000, polling: 20 });
    const reload = async () => {
      await page.reload();
      await page.waitForFunction(() => window.LoopBurst.storage().loadedFrom !== null, { timeout: 30000, polling: 10 });
      return { from: (await storage()).loadedFrom, folder: await dataFolderOf(page) };
    };
    await page.goto(server.url + '?scene=Title&lang=en');
    await tap(page, 'ButtonOption');
    await tap(page, 'ToggleSymbols');
    await page.waitForFunction(() => window.LoopBurst.storage().commits > 0, { timeout: 5000, polling: 20 });
    await caughtUp();
    const older = await page.evaluate((k) => localStorage.getItem(k), MIRROR);
    // IndexedDB refuses the next commit: only the quick copy has it.
    await page.evaluate(() => {
      IDBObjectStore.prototype.put = () => { throw new DOMException('refused for the test', 'QuotaExceededError'); };
    });
    await tap(page, 'ToggleSymbols');
    await page.waitForFunction(() => window.LoopBurst.storage().failed > 0, { timeout: 5000, polling: 20 });
    const newest = await dataFolderOf(page);
    assert.match(atob(newest['options.json']), /"colorSymbols":false/);

    let loaded = await reload();
    assert.equal(loaded.from, 'localStorage', 'IndexedDB was behind');
    assert.deepEqual(loaded.folder, newest);
    await caughtUp();  // and IndexedDB has caught up: without the quick copy the same folder loads
    await page.evaluate((k) => localStorage.removeItem(k), MIRROR);
    loaded = await reload();
    assert.deepEqual(loaded, { from: 'IndexedDB', folder: newest });

    // A quick copy older than IndexedDB, or one that is broken, is passed over.
    const cases = [
      ['older', older],
      ['not JSON', '{"seq":'],
      ['a path outside the folder', JSON.stringify({ seq: Date.now() * 2, files: { '/etc/x': { t: 0, mode: 33188, data: '' } } })],
      ['a file without contents', JSON.stringify({ seq: Date.now() * 2, files: { '/libsdl/tirvane/LoopBurst/savedata.json': { t: 0, mode: 33188 } } })],
    ];
    for (const [what, copy] of cases) {
      await page.evaluate((k, v) => localStorage.setItem(k, v), MIRROR, copy);
      loaded = await reload();
      assert.deepEqual(loaded, { from: 'IndexedDB', folder: newest }, what);
    }
    assert.deepEqual(page.errors, []);
  } finally {
    await page.closeAll();
  }
});

// A round in play with its sound on, sent away by `away` (for at least 1.5 s) and brought back by `back`:
// the audio clocks moved less than a second after the page went and stand still while it is away, and
// back in sight the round is paused, its clock where it was, and the sound on again. Returns the page's
// "page" trace lines.
async function awayAndBack(away, back) {
  const page = await freshPage();
  try {
    await page.goto(server.url + '?scene=Game&seed=3&trace&lang=en');
    await waitForTrace(page, (l) => l.event === 'game_state' && l.to === 'Start', 'the round to open');
    await page.touchscreen.tap(10, 10);  // sound starts with a touch (the board takes none before play)
    await waitForTrace(page, (l) => l.event === 'game_state' && l.to === 'Play', 'the round to start', 20000);
    await page.waitForFunction(() => window.LoopBurst.audio().some((a) => a.state === 'running'),
      { timeout: 10000, polling: 50 });
    await sleep(500);  // a moment of play
    const before = await page.evaluate(() => window.LoopBurst.audio());
    const wentAt = Date.now();
    await away(page);
    await page.waitForFunction(() => window.LoopBurst.audio().every((a) => a.state !== 'running'),
      { timeout: 5000, polling: 50 });
    await sleep(Math.max(0, 1500 - (Date.now() - wentAt)));
    const gone = await page.evaluate(() => window.LoopBurst.audio());
    await sleep(500);
    const still = await page.evaluate(() => window.LoopBurst.audio());
    assert.equal(gone.length, before.length);
    for (let i = 0; i < before.length; ++i) {
      const moved = gone[i].time - before[i].time;
      assert.ok(moved < 1, `audio context ${i} played ${moved.toFixed(2)} s of the ${Date.now() - wentAt} ms away`);
      assert.equal(still[i].time, gone[i].time, `audio context ${i} stands still while away`);
    }

    const framesAway = await frameOf(page);
    await back(page);
    await waitForTrace(page, (l) => l.event === 'game_state' && l.to === 'Pause', 'the round paused', 10000);
    await page.waitForFunction(() => window.LoopBurst.audio().some((a) => a.state === 'running'),
      { timeout: 10000, polling: 50 });
    const at = await frameOf(page);
    await page.waitForFunction((f) => window.LoopBurst.frame() > f + 30, { timeout: 20000 }, at);
    const lines = await traceOf(page);
    const told = lines.findIndex((l) => l.event === 'page');
    const clock = (l) => l.event === 'report' && l.name === 'OnUpdateTime';
    const lastTime = lines.slice(0, told).filter(clock).at(-1).time;
    const later = lines.slice(told).filter(clock).map((l) => l.time);
    assert.ok(later.every((t) => t === lastTime), `the round's clock stood at ${lastTime}: ${later.slice(0, 5)}`);
    const pause = lines.findIndex((l) => l.event === 'game_state' && l.to === 'Pause');
    assert.ok(pause > told && lines[pause].frame === framesAway + 1, 'paused in the first frame back');
    assert.ok(lines.slice(pause).every((l) => !(l.event === 'game_state' && l.from === 'Pause')), 'still paused');
    assert.deepEqual(page.errors, []);
    return lines.filter((l) => l.event === 'page');
  } finally {
    await page.closeAll();
  }
}

test('a hidden page has no running audio within a second, and its round is paused when it comes back', async () => {
  let other;
  const told = await awayAndBack(async (page) => {
    other = await page.browserContext().newPage();  // another tab in front
    await other.bringToFront();
  }, async (page) => {
    await page.bringToFront();
    await other.close();
  });
  assert.deepEqual(told.map((l) => [l.state, l.sound]), [['hidden', false], ['visible', true]]);
});

test('a frozen page the same: silent at once, and paused with its sound back once resumed', async () => {
  let cdp;
  const told = await awayAndBack(async (page) => {
    cdp = await page.createCDPSession();
    await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
    await sleep(1500);  // frozen: no script runs in the page until it is made active
    await cdp.send('Page.setWebLifecycleState', { state: 'active' });
  }, async (page) => {
    // Resumed, the page is still out of sight (as a phone's frozen tab is) until it is in front again.
    const other = await page.browserContext().newPage();
    await other.bringToFront();
    await page.bringToFront();
    await other.close();
  });
  assert.ok(told.some((l) => l.state === 'frozen' && l.sound === false), JSON.stringify(told));
  assert.deepEqual(told.at(-1).sound, true);
});

test('the trace keeps to its bound over a long run, says what it dropped, and keeps the newest lines whole', async () => {
  // 900 frames of a bot's round write about 100 KB: through an 8 KB bound a dozen times over.
  const frames = 900, limit = 8192;
  const args = ['--scene', 'Game', '--seed', '3', '--bot', '--frames', String(frames), '--size', '450x800'];
  const desktop = gameLines(desktopTrace(args));
  const page = await freshPage({ scale: 1 });
  try {
    await page.goto(server.url + `?scene=Game&seed=3&bot&trace&fixed&frames=${frames}&size=450x800` +
      `&trace-limit=${limit}`);
    let largest = 0, looks = 0;
    for (;;) {
      const { bytes, ended } = await page.evaluate(() => {
        const text = window.LoopBurst.trace();
        const kept = /^[^\n]*"event":"trace_dropped"/.test(text) ? text.slice(text.indexOf('\n') + 1) : text;
        return { bytes: new TextEncoder().encode(kept).length, ended: window.LoopBurst.exitCode !== null };
      });
      largest = Math.max(largest, bytes);
      ++looks;
      if (ended) break;
      await sleep(250);
    }
    assert.ok(largest <= limit, `the trace held ${largest} bytes besides its first line (bound ${limit})`);
    const lines = await traceOf(page);  // every line is whole JSON, or this throws
    const [dropped, first] = lines;
    assert.equal(dropped.event, 'trace_dropped');
    assert.equal(dropped.frame, first.frame);
    assert.ok(dropped.lines > 100 && dropped.bytes > 8 * limit, JSON.stringify(dropped));
    assert.ok(lines.slice(1).every((l, i) => i === 0 || l.frame >= lines[i].frame), 'in frame order');
    // What is kept is the end of the run exactly: the desktop's last lines.
    const kept = gameLines(lines);
    assert.ok(kept.length > 10 && kept.length < desktop.length, `${kept.length} of ${desktop.length} lines kept`);
    assert.deepEqual(kept, desktop.slice(-kept.length));
    console.log(`trace bound: ${looks} looks, at most ${largest} bytes kept of ${limit}; dropped ` +
      `${dropped.lines} lines, ${dropped.bytes} bytes`);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.closeAll();
  }
});

test('under the bot a player\'s tap still pauses the round, and the bot plays on after the resume', async () => {
  const page = await freshPage({ scale: 1 });
  try {
    await page.goto(server.url + '?scene=Game&seed=3&bot&trace&lang=en');
    await waitForTrace(page, (l) => l.event === 'game_state' && l.to === 'Play', 'the round to start', 30000);
    await tap(page, 'ButtonPause');
    await waitForTrace(page, (l) => l.event === 'game_state' && l.to === 'Pause', 'the pause', 10000);
    await tap(page, 'ButtonBack');
    const resumed = await waitForTrace(page, (l) => l.event === 'game_state' && l.from === 'Pause' && l.to === 'Play',
      'the resume', 10000);
    await waitForTrace(page, (l) => l.event === 'se' && l.id === SE_PANEL_SLIDE && l.frame > resumed.frame,
      'a slide of the bot\'s after the resume', 20000);
    assert.ok(!(await traceOf(page)).some((l) => l.event === 'focus_lost'), 'paused by the button, not by focus');
    assert.deepEqual(page.errors, []);
  } finally {
    await page.closeAll();
  }
});
