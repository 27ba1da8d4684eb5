// The page online, at a phone's size with touch, against the project's own score server behind the
// page's own address (scripts/serve-web --api, as ./play --web serves them): the question and a name
// typed into the page's field, a ranked round played offline and sent once the network is back, its rank
// on the result screen, the ranking's tabs and a round opened from ?replay=. Skipped, loudly, without
// loopburst-server.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  ROOT, SITE, launch, phonePage, traceOf, waitForTrace, centreOf, gameLines,
} from './harness.mjs';

const SERVER = process.env.LB_SERVER_PROGRAM || path.join(ROOT, 'build', 'loopburst-server');
const SHOTS = path.resolve(process.env.LB_WEB_SHOTS || path.join(ROOT, 'build-web', 'screenshots'));
const haveServer = existsSync(SERVER);
if (!haveServer) console.error(`\n  *** no ${SERVER}: the online page tests are SKIPPED ***\n`);

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

let api, site, apiDir, apiPort;

// The page and, under /v1/, the score server on one origin, as ./play --web serves them.
function serveTogether(apiPortNumber) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(ROOT, 'scripts', 'serve-web'), SITE, '--port', '0', '--api',
      `http://127.0.0.1:${apiPortNumber}`], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) resolve({ port: Number(m[1]), close: () => child.kill() });
    });
    child.on('exit', (code) => reject(new Error(`serve-web ended (${code}): ${out}`)));
  });
}

before(async () => {
  if (!haveServer) return;
  apiDir = mkdtempSync(path.join(tmpdir(), 'lb-web-server-'));
  apiPort = await freePort();
  api = spawn(SERVER, ['--listen', `127.0.0.1:${apiPort}`, '--data', apiDir, '--rate-address', 'off',
    '--rate-token', 'off'], { stdio: ['ignore', 'ignore', 'inherit'] });
  for (let i = 0; i < 100; ++i) {
    const up = await new Promise((r) => http.get(`http://127.0.0.1:${apiPort}/v1/health`, (res) => {
      res.resume();
      r(res.statusCode === 200);
    }).on('error', () => r(false)));
    if (up) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  site = await serveTogether(apiPort);
});
after(() => {
  if (site) site.close();
  if (api) api.kill('SIGTERM');
  if (apiDir) rmSync(apiDir, { recursive: true, force: true });
});

const base = () => `http://127.0.0.1:${site.port}/`;
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
async function tap(page, name) {
  const at = await centreOf(page, name);
  await page.touchscreen.tap(at.x, at.y);
}
async function shot(page, name) {
  mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: path.join(SHOTS, name), clip: { x: 0, y: 0, width: 390, height: 844, scale: 1 / 3 } });
}
// A finger pressed at `from`, drawn to `to` over a few frames, and lifted.
async function drag(page, from, to) {
  const t = page.touchscreen;
  await t.touchStart(from.x, from.y);
  for (let i = 1; i <= 8; ++i) {
    await pause(30);
    await t.touchMove(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
  }
  await pause(60);
  await t.touchEnd();
  await pause(150);
}
const online = (what) => (l) => l.event === 'online' && l.what === what;
// The round's own lines, board snapshots and reports, without the frame they fell in (a round opened from a
// link starts later in its page than the one that was played).
const roundLines = (lines) => gameLines(lines).map((t) => {
  const l = JSON.parse(t);
  delete l.frame;
  return JSON.stringify(l);
});

test('online on a phone: the question, a typed name, a ranked round played offline and sent when back, its rank, the ranking, ?replay=', { skip: !haveServer }, async () => {
  const browser = await launch();
  try {
    // The question comes once the page's own address answers as a score server.
    const page = await phonePage(browser);
    await page.goto(base() + '?trace&lang=en');
    await waitForTrace(page, (l) => l.event === 'view' && l.name === 'ConsentView' && l.shown, 'the question', 30000);
    await pause(800);
    await shot(page, 'web-online-consent.png');
    await tap(page, 'ButtonYes');
    await waitForTrace(page, (l) => l.event === 'view' && l.name === 'NameEntryView' && l.shown, 'the name');
    // A real input element over the canvas takes the typing, as a phone's keyboard would give it.
    await page.waitForSelector('#lb-text', { visible: true });
    await page.tap('#lb-text');
    await page.keyboard.type('Kumi');
    await shot(page, 'web-online-name.png');
    await page.keyboard.press('Enter');
    await waitForTrace(page, online('name'), 'the name sent', 20000);
    await waitForTrace(page, (l) => l.event === 'view' && l.name === 'TitleView' && l.shown && l.frame > 0,
      'the title again');
    assert.equal(await page.$eval('#lb-text', (e) => getComputedStyle(e).display), 'none', 'the field is gone');

    // A ranked round played by touch on a ticket fetched ahead, the network gone halfway: at its end it
    // is queued and said to be sent later; once the network is back it goes, and the result screen shows
    // its rank.
    await page.goto(base() + '?trace&lang=en');
    await waitForTrace(page, (l) => l.event === 'view' && l.name === 'TitleView' && l.shown, 'the title');
    await pause(1200);
    await tap(page, 'ButtonStart');
    await waitForTrace(page, (l) => l.event === 'view' && l.name === 'HowToPlayView' && l.shown, 'how to play');
    await pause(1000);
    await tap(page, 'ButtonHowToClose');
    const ticket = await waitForTrace(page, online('ticket'), 'a ranked round', 30000);
    await waitForTrace(page, (l) => l.event === 'game_state' && l.to === 'Play', 'the round', 30000);
    for (const fy of [0.42, 0.5, 0.58, 0.66]) {
      await drag(page, { x: 120, y: 844 * fy }, { x: 270, y: 844 * fy });
      await drag(page, { x: 195, y: 844 * fy - 60 }, { x: 195, y: 844 * fy + 60 });
    }
    await page.setOfflineMode(true);
    const queued = await waitForTrace(page, online('queued'), 'the round queued', 120000);
    const later = await waitForTrace(page, (l) => l.event === 'result_online', 'the result\'s online line');
    assert.equal(later.text, 'Will be sent when online');
    await pause(1500);
    assert.equal((await traceOf(page)).filter(online('sent')).length, 0, 'nothing is sent offline');
    await shot(page, 'web-online-offline-result.png');
    await page.setOfflineMode(false);
    const sent = await waitForTrace(page, (l) => online('sent')(l) && l.local === queued.local,
      'the queued round sent', 90000);
    assert.equal(sent.status, 'accepted');
    assert.ok(sent.rank >= 1);
    const result = (await traceOf(page)).find((l) => l.event === 'result');
    assert.equal(sent.score, result.score, 'ranked with the score of its result line');
    await waitForTrace(page, (l) => l.event === 'result_online' && l.text === `Rank ${sent.rank}`, 'the rank shown');
    await pause(600);
    await shot(page, 'web-online-result.png');
    const played = roundLines(await traceOf(page));
    assert.ok(ticket.seed >= 0 && played.length > 10);

    // The ranking: every tab reads its board.
    await page.goto(base() + '?trace&lang=en');
    await waitForTrace(page, (l) => l.event === 'view' && l.name === 'TitleView' && l.shown, 'the title');
    await pause(1200);
    await tap(page, 'ButtonRanking');
    await waitForTrace(page, (l) => l.event === 'ranking' && l.board === 0 && l.state !== 'loading', 'today');
    for (const [tab, board] of [['TabWeek', 1], ['TabAll', 2], ['TabMine', 3]]) {
      await tap(page, tab);
      const got = await waitForTrace(page, (l) => l.event === 'ranking' && l.board === board && l.state !== 'loading',
        tab);
      // Mine is the local records, which keep only rounds that scored.
      const want = board === 3 && result.score === 0 ? 'empty' : 'shown';
      assert.equal(got.state, want, `${tab} shows rows`);
    }
    await tap(page, 'TabAll');
    await pause(800);
    await shot(page, 'web-online-ranking.png');

    // A shared link opens the round: the same boards and reports as when it was played.
    await page.goto(base() + `?trace&lang=en&replay=${sent.round}`);
    await waitForTrace(page, (l) => l.event === 'view' && l.name === 'ReplayView' && l.shown, 'the replay', 30000);
    const upTo = Math.min(played.length, 400);
    for (let i = 0; i < 80 && roundLines(await traceOf(page)).length < upTo; ++i) await pause(500);
    assert.deepEqual(roundLines(await traceOf(page)).slice(0, upTo), played.slice(0, upTo));
    await shot(page, 'web-online-replay.png');

    assert.deepEqual(page.errors.filter((e) => !/net::ERR_INTERNET_DISCONNECTED|Failed to load/.test(e)), []);
  } finally {
    await browser.close();
  }
});
