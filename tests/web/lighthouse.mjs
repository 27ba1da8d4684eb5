// Lighthouse on the page as a phone sees it: the mobile form factor with simulated throttling (a slow
// 4G connection and a four-times slower processor), in Debian's Chromium, run in a browser of its own.
// Resolves to { scores: {performance, accessibility, 'best-practices', seo} (0..100), tbtMs, lcpMs, ... }.
//   node tests/web/lighthouse.mjs URL   prints the figures of one run
import lighthouse from 'lighthouse';
import { launch } from './harness.mjs';

export async function audit(url) {
  const browser = await launch();
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const result = await lighthouse(url, { port, output: 'json', logLevel: 'error' }, {
      extends: 'lighthouse:default',
      settings: {
        formFactor: 'mobile',
        throttlingMethod: 'simulate',
        onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'],
      },
    });
    const lhr = result.lhr;
    const scores = {};
    for (const [id, cat] of Object.entries(lhr.categories)) scores[id] = Math.round((cat.score ?? 0) * 100);
    const ms = (id) => Math.round(lhr.audits[id]?.numericValue ?? NaN);
    const failing = [];
    for (const cat of Object.values(lhr.categories))
      for (const ref of cat.auditRefs) {
        const a = lhr.audits[ref.id];
        if (ref.weight > 0 && a && a.score !== null && a.score < 0.9) failing.push(`${cat.id}:${ref.id}`);
      }
    return {
      scores, tbtMs: ms('total-blocking-time'), fcpMs: ms('first-contentful-paint'),
      lcpMs: ms('largest-contentful-paint'), siMs: ms('speed-index'),
      cls: lhr.audits['cumulative-layout-shift']?.numericValue, failing,
    };
  } finally {
    await browser.close();
  }
}

if (process.argv[1] && import.meta.url.endsWith(process.argv[1].split('/').pop())) {
  audit(process.argv[2]).then((r) => console.log(JSON.stringify(r, null, 2)));
}
