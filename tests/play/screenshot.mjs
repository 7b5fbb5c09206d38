// node tests/play/screenshot.mjs SIMULATOR OUT.png: a picture of the live page
// for the docs, the overlay on and the reticle out, the session then dropped.
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';

import {launchBrowser, startServer} from '../view/browser.mjs';

const [simulator, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node tests/play/screenshot.mjs SIMULATOR OUT.png');
  process.exit(2);
}
const work = mkdtempSync(path.join(tmpdir(), 'halvenor-play-screenshot-'));
const play = startServer(simulator, ['play', '--out', path.join(work, 'session')]);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewport({width: 1700, height: 860});
  await page.goto(await play.address);
  await page.waitForFunction(() => document.body.dataset.role === 'player' && document.getElementById('live').dataset.frame, {timeout: 60000});
  await page.click('#live');
  await page.keyboard.press('F4');
  const box = await (await page.$('#live')).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down({button: 'right'});
  await new Promise((resolve) => setTimeout(resolve, 2500));
  await page.screenshot({path: out});
  await page.mouse.up({button: 'right'});
} finally {
  await browser.close();
  await play.stop();
  rmSync(work, {recursive: true, force: true});
}
