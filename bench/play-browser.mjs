// node bench/play-browser.mjs SIMULATOR OUT.json: halvenor-sim play's page in
// Debian's headless Chromium at 1280x720, the overlay on: the pictures the
// page shows a second, with the clock at 1x (30 frames a second: the floor
// is the frame rate, since the page never shows a frame twice) and at 4x (120
// frames a second, more than any picture path keeps up with: the page's own
// ceiling), beside the frames played in the same seconds. Figures, not a test.
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';

import {launchBrowser, startServer} from '../tests/view/browser.mjs';

const [simulator, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node bench/play-browser.mjs SIMULATOR OUT.json');
  process.exit(2);
}

const seconds = 10;
const work = mkdtempSync(path.join(tmpdir(), 'halvenor-play-bench-'));
const play = startServer(simulator, ['play', '--out', path.join(work, 'session')]);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewport({width: 1700, height: 1000});
  await page.goto(await play.address);
  await page.waitForFunction(() => document.body.dataset.role === 'player' && document.getElementById('live').dataset.frame, {timeout: 60000});
  await page.click('#live');
  await page.keyboard.press('F4');
  const measure = async (clock) => {
    await page.select('#clock', clock);
    await new Promise((resolve) => setTimeout(resolve, 2000));
    return page.evaluate(async (span) => {
      const live = document.getElementById('live');
      const frameNow = async () => (await (await fetch('/api/play/state')).json()).frame;
      let pictures = 0;
      let size = {width: 0, height: 0};
      // data-frame is set once a picture has loaded: its size is the picture's.
      const count = new MutationObserver(() => {
        ++pictures;
        size = {width: live.naturalWidth, height: live.naturalHeight};
      });
      count.observe(live, {attributes: true, attributeFilter: ['data-frame']});
      const firstFrame = await frameNow();
      const start = performance.now();
      await new Promise((resolve) => setTimeout(resolve, span * 1000));
      const elapsed = (performance.now() - start) / 1000;
      count.disconnect();
      const frames = (await frameNow()) - firstFrame;
      return {
        pictures_per_second: pictures / elapsed,
        frames_per_second: frames / elapsed,
        ...size,
      };
    }, seconds);
  };
  const figures = {real_time: await measure('1'), four_times: await measure('4')};
  writeFileSync(out, `${JSON.stringify(figures, null, 2)}\n`);
  console.log(JSON.stringify(figures));
} finally {
  await browser.close();
  await play.stop();
  rmSync(work, {recursive: true, force: true});
}
