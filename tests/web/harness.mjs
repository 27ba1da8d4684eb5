// What the browser tests share: the built page served on 127.0.0.1, Debian's Chromium headless at a
// phone's size, and the trace read back from the page.
//   LB_WEB_SITE   the built page (default: build-web/site)
//   LB_CHROMIUM   the browser (default: chromium on PATH)
//   LB_PROGRAM    the desktop program, for the trace comparison (default: build/loopburst)
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(here, '..', '..');
export const SITE = path.resolve(process.env.LB_WEB_SITE || path.join(ROOT, 'build-web', 'site'));
export const PROGRAM = path.resolve(process.env.LB_PROGRAM || path.join(ROOT, 'build', 'loopburst'));

// A phone: 390 x 844 CSS pixels at three device pixels each, touch only.
export const PHONE = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/120.0 Mobile Safari/537.36',
};

export function chromiumPath() {
  if (process.env.LB_CHROMIUM) return process.env.LB_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH: install it (scripts/deps-web) or set LB_CHROMIUM');
}

// Starts scripts/serve-web on a free port; resolves to { url, close }.
export function serve(site = SITE) {
  if (!existsSync(path.join(site, 'index.html'))) throw new Error(`no page in ${site}: run scripts/build-web`);
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(ROOT, 'scripts', 'serve-web'), site, '--port', '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
      if (m) resolve({ url: m[0], close: () => child.kill() });
    });
    child.on('exit', (code) => reject(new Error(`serve-web ended (${code}): ${out}`)));
  });
}

// A fresh browser with a profile of its own (no cache, no stored data); close() removes the profile.
export async function launch() {
  const profile = mkdtempSync(path.join(tmpdir(), 'lb-chromium-'));
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--autoplay-policy=user-gesture-required'];
  // Chromium's sandbox cannot start as root (CI runs as root); an ordinary user keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, userDataDir: profile, args,
    defaultViewport: null, protocolTimeout: 240000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

// Keeps every console error and uncaught exception of `page` in `page.errors`. The page asks its own
// origin whether a score server answers there (/v1/health); a static server's 404 is the expected no, not
// a fault of the page.
export function keepErrors(page) {
  page.errors = [];
  page.on('console', (m) => {
    if (m.type() !== 'error') return;
    if (/Failed to load resource/.test(m.text()) && /\/v1\//.test((m.location() || {}).url || '')) return;
    page.errors.push(m.text());
  });
  page.on('pageerror', (e) => page.errors.push(String(e)));
}

// A page at the phone's size that keeps every console error and uncaught exception in `errors`.
export async function phonePage(browser) {
  const page = await browser.newPage();
  await page.bringToFront();  // a tab in the background gets no animation frames
  await page.emulate(PHONE);
  // Every pixel drawn, however slowly this machine draws them: the pictures and timings compare.
  await page.evaluateOnNewDocument(() => { window.LoopBurstFullResolution = true; });
  keepErrors(page);
  return page;
}

// The trace written so far, as parsed lines.
export async function traceOf(page) {
  const text = await page.evaluate(() => window.LoopBurst.trace());
  return text.split('\n').filter((l) => l).map((l) => JSON.parse(l));
}

// Waits until the trace has a line for which `pred` holds; returns that line.
export async function waitForTrace(page, pred, what, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const hit = (await traceOf(page)).find(pred);
    if (hit) return hit;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (frame ${await frameOf(page)})`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

export function frameOf(page) { return page.evaluate(() => window.LoopBurst.frame()); }

// The centre of a control on the page, in CSS pixels, once it is there.
export async function centreOf(page, name, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const r = await page.evaluate((n) => window.LoopBurst.rect(n), name);
    if (r && r.width > 0) return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    if (Date.now() > end) throw new Error(`no control ${name} on the page`);
    await new Promise((res) => setTimeout(res, 200));
  }
}

// Lines that must match between the desktop and the page: board snapshots and the board's reports
// (score, combo, clock).
export function gameLines(lines) {
  return lines.filter((l) => l.event === 'board' || l.event === 'report').map((l) => JSON.stringify(l));
}

export function desktopTrace(args) {
  const dir = mkdtempSync(path.join(tmpdir(), 'lb-desktop-'));
  const file = path.join(dir, 'trace.jsonl');
  try {
    execFileSync(PROGRAM, ['--headless', '--data-dir', path.join(dir, 'data'), '--trace', file, ...args], { stdio: 'inherit' });
    const text = execFileSync('cat', [file], { encoding: 'utf8', maxBuffer: 1 << 28 });
    return text.split('\n').filter((l) => l).map((l) => JSON.parse(l));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The game's data folder in the page.
export const DATA_DIR = '/libsdl/tirvane/LoopBurst';

// Every file of the folder `dir` as Base64, by path under it. Runs in the page (pass its source to
// page.evaluate to use it there).
export function folderInPage(dir) {
  const out = {};
  const walk = (d) => {
    for (const name of Module.FS.readdir(d)) {
      if (name === '.' || name === '..') continue;
      const p = d + '/' + name;
      if (Module.FS.isDir(Module.FS.stat(p).mode)) walk(p);
      else out[p.slice(dir.length + 1)] = btoa(String.fromCharCode(...Module.FS.readFile(p)));
    }
  };
  try { walk(dir); } catch (e) { /* no folder yet */ }
  return out;
}

// The data folder's files now, as folderInPage gives them.
export function dataFolderOf(page) {
  return page.evaluate((dir, source) => (new Function('dir', `return (${source})(dir);`))(dir), DATA_DIR,
    folderInPage.toString());
}
