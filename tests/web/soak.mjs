// The page's soak, run by hand (not part of scripts/test-web): the bot plays round after round in headless
// Chromium at a phone's size, and once a minute this prints the JavaScript heap after a forced collection,
// the WebAssembly memory, the frame times of that minute (median, 95th percentile, longest), the data
// commits and the trace's size; at the end the heap's slope (least squares, KB a minute) and whether any
// error came. Every `awayEvery` minutes the page is hidden for a few seconds and brought back, as a
// phone's player switching apps would, and the round it paused is resumed from the pause view.
//   node tests/web/soak.mjs [minutes=20] [query=?bot&lang=en] [awayEvery=0]
import { serve, launch, phonePage } from './harness.mjs';

const minutes = Number(process.argv[2] || 20);
const query = process.argv[3] || '?bot&lang=en';
const awayEvery = Number(process.argv[4] || 0);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const server = await serve();
const browser = await launch();
try {
  const page = await phonePage(browser);
  page.on('error', (e) => console.log('the page crashed:', e));
  page.on('close', () => console.log('the page closed'));
  const cdp = await page.createCDPSession();
  await page.goto(server.url + query);
  await page.waitForFunction(() => window.LoopBurst.frame() > 0, { timeout: 60000 });
  // Frame times as the browser paces them: the gaps between animation frames.
  await page.evaluate(() => {
    window.soakGaps = [];
    let last = 0;
    const tick = (t) => {
      if (last) window.soakGaps.push(t - last);
      last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    document.addEventListener('visibilitychange', () => { last = 0; });  // time away is no frame
  });
  const rows = [];
  const started = Date.now();
  for (let minute = 1; minute <= minutes; ++minute) {
    await sleep(started + minute * 60000 - Date.now());
    if (awayEvery > 0 && minute % awayEvery === 0) {
      const other = await browser.newPage();
      await other.bringToFront();
      await sleep(5000);
      await page.bringToFront();
      await other.close();
      // A round in play came back paused: resumed from the pause view as a player would.
      await sleep(1500);
      const resume = await page.evaluate(() => window.LoopBurst.rect('ButtonBack'));
      if (resume && resume.width > 0) await page.touchscreen.tap(resume.x + resume.width / 2, resume.y + resume.height / 2);
    }
    await cdp.send('HeapProfiler.collectGarbage');
    const heap = (await cdp.send('Runtime.getHeapUsage')).usedSize;
    const m = await page.evaluate(() => {
      const gaps = window.soakGaps.sort((a, b) => a - b);
      window.soakGaps = [];
      const at = (q) => gaps.length ? gaps[Math.min(gaps.length - 1, Math.floor(q * gaps.length))] : 0;
      return {
        frame: window.LoopBurst.frame(), wasm: Module.HEAP8.buffer.byteLength, frames: gaps.length,
        median: at(0.5), p95: at(0.95), longest: gaps.length ? gaps[gaps.length - 1] : 0,
        storage: window.LoopBurst.storage(), trace: window.LoopBurst.trace().length,
      };
    });
    rows.push({ minute, heap, ...m });
    console.log(`${minute} min: frame ${m.frame}, JS heap ${(heap / 1024).toFixed(1)} KB, wasm ` +
      `${m.wasm / 1048576} MiB, frames ${m.frames} (median ${m.median.toFixed(1)} ms, p95 ${m.p95.toFixed(1)}, ` +
      `longest ${m.longest.toFixed(1)}), commits ${m.storage.commits} (stored ${m.storage.stored === m.storage.seq ? 'all' : 'behind'}, ` +
      `failed ${m.storage.failed}), trace ${m.trace} chars`);
  }
  // The heap's slope over the run, the first minute (start-up) left out.
  const pts = rows.slice(1);
  const n = pts.length, mx = pts.reduce((a, r) => a + r.minute, 0) / n, my = pts.reduce((a, r) => a + r.heap, 0) / n;
  const slope = pts.reduce((a, r) => a + (r.minute - mx) * (r.heap - my), 0) /
    pts.reduce((a, r) => a + (r.minute - mx) ** 2, 0);
  const medians = rows.map((r) => r.median);
  console.log(`soak: ${minutes} min, ${query}; JS heap slope ${(slope / 1024).toFixed(2)} KB/min; wasm ` +
    `${rows.at(-1).wasm / 1048576} MiB; median frame first ${medians[0].toFixed(1)} ms, last ` +
    `${medians.at(-1).toFixed(1)} ms; errors: ${page.errors.length ? page.errors.join(' | ') : 'none'}`);
} finally {
  await browser.close();
  server.close();
}
