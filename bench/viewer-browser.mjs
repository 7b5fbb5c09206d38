// node bench/viewer-browser.mjs SIMULATOR RUN OUT.json: the viewer's page in
// Debian's headless Chromium on a run's heaviest frames: how long a frame
// switch takes from the key press to its tables drawn (the events asked for,
// paired and drawn), and how long drawing the tables alone takes, each as the
// median and 90th percentile of many switches. Figures, not a test.
import {writeFileSync} from 'node:fs';

import {launchBrowser, startViewer} from '../tests/view/browser.mjs';

const [simulator, run, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node bench/viewer-browser.mjs SIMULATOR RUN OUT.json');
  process.exit(2);
}

const switches = 60;
const viewer = startViewer(simulator, [run]);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewport({width: 1500, height: 1000});
  const heavy = 97;
  await page.goto(`${await viewer.address}#frame=${heavy}`);
  await page.waitForFunction((f) => document.getElementById('tables').dataset.frame === String(f), {timeout: 60000}, heavy);
  const figures = await page.evaluate(async (count, from) => {
    const tables = document.getElementById('tables');
    const rows = tables.querySelectorAll('tbody tr').length;
    const switchMs = [];
    const drawMs = [];
    for (let i = 0; i < count; ++i) {
      const target = from + (i % 2 === 0 ? 1 : 0);
      const drawn = new Promise((resolve) => {
        const watch = new MutationObserver(() => {
          if (tables.dataset.frame === String(target)) {
            watch.disconnect();
            resolve();
          }
        });
        watch.observe(tables, {attributes: true});
      });
      performance.clearMeasures('event tables');
      const start = performance.now();
      document.dispatchEvent(new KeyboardEvent('keydown', {key: i % 2 === 0 ? 'ArrowRight' : 'ArrowLeft', bubbles: true}));
      await drawn;
      switchMs.push(performance.now() - start);
      drawMs.push(performance.getEntriesByName('event tables').at(-1).duration);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))];
    return {
      rows,
      switch_ms: {median: quantile(switchMs, 0.5), p90: quantile(switchMs, 0.9)},
      tables_ms: {median: quantile(drawMs, 0.5), p90: quantile(drawMs, 0.9)},
    };
  }, switches, heavy);
  const report = {run, frame: heavy, switches, ...figures};
  writeFileSync(out, `${JSON.stringify(report, null, 2)}\n`);
  console.log(`frame ${heavy}, ${figures.rows} events: switch ${figures.switch_ms.median.toFixed(1)} ms median, ` +
    `${figures.switch_ms.p90.toFixed(1)} ms p90; tables drawn in ${figures.tables_ms.median.toFixed(1)} ms median, ` +
    `${figures.tables_ms.p90.toFixed(1)} ms p90`);
} finally {
  await browser.close();
  await viewer.stop();
}
