// node tests/view/screenshot.mjs SIMULATOR OUT.png RUN [RUN_B]: a picture of
// the viewer for the docs, at frame 420 of one run, or at the first divergence
// of two.
import {launchBrowser, startViewer} from './browser.mjs';

const [simulator, out, ...runs] = process.argv.slice(2);
if (!out || runs.length < 1 || runs.length > 2) {
  console.error('usage: node tests/view/screenshot.mjs SIMULATOR OUT.png RUN [RUN_B]');
  process.exit(2);
}
const viewer = startViewer(simulator, runs);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewport({width: 1500, height: 1180});
  await page.goto(`${await viewer.address}#frame=420`);
  const settled = (frame) => page.waitForFunction((f) =>
    [...document.querySelectorAll('figure img')].every((img) => img.dataset.frame === String(f) && img.complete) &&
    document.querySelectorAll('table.events tbody tr').length > 0, {timeout: 60000}, frame);
  await settled(420);
  if (runs.length === 2) {
    await page.click('#go-divergence');
    const frame = await page.evaluate(() => fetch('/api/runs').then((r) => r.json()).then((about) => about.divergence.first.frame));
    await settled(frame);
    await page.click('table.events[data-run="0"] tr.diverges');
  }
  await page.screenshot({path: out});
} finally {
  await browser.close();
  await viewer.stop();
}
