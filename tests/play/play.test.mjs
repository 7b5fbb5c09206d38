// halvenor-sim play in a real browser (Debian's headless Chromium): keys and
// the right mouse button through the browser reach the plug-in and change the
// live picture, a second page only watches, and Stop keeps a run folder whose
// scenario plays the session again to the same trace, byte for byte.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, startServer} from '../view/browser.mjs';

const simulator = process.env.HALVENOR_SIM;
const plugin = process.env.HALVENOR_PLUGIN;

const wait = {timeout: 60000};
const work = mkdtempSync(path.join(tmpdir(), 'halvenor-play-test-'));
const kept = path.join(work, 'session');

// A world that stands still: whatever changes in the picture, the keys changed.
const stillWorld = `[run]
frames = 10
frame_ms = 33.333
seed = 7

[player]
position = [0.0, 0.0, 0.0]
health = 180
armour = 40
wanted = 2

[[character]]
position = [0.0, 12.0, 1.0]

[camera]
distance = 5.0
height = 1.0
heading = 0.0
pitch = 0.0
`;

let browser;
let play;
let player;
let watcher;

// The frame the page shows now, once its picture is drawn.
function shownFrame(page) {
  return page.$eval('#live', (img) => Number(img.dataset.frame));
}

// Waits for a picture of a frame after `frame`, at least `frames` later.
async function pictureAfter(page, frame, frames = 1) {
  await page.waitForFunction((f) => Number(document.getElementById('live').dataset.frame) >= f, wait, frame + frames);
  return shownFrame(page);
}

// The shown picture's pixels, read once it is wholly loaded (a newer one may be on its way).
async function shownPixels(img) {
  while (!img.complete || img.naturalWidth === 0) {
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
  const canvas = new OffscreenCanvas(img.naturalWidth, img.naturalHeight);
  const context = canvas.getContext('2d');
  context.drawImage(img, 0, 0);
  return context.getImageData(0, 0, canvas.width, canvas.height).data;
}

// Keeps the shown picture's pixels in the page, to compare a later one with.
async function keepPicture(page) {
  await page.$eval('#live', async (img, read) => {
    window.keptPixels = await eval(`(${read})`)(img);
  }, shownPixels.toString());
}

// How many pixels of the shown picture differ from the kept one.
function pixelsChanged(page) {
  return page.$eval('#live', async (img, read) => {
    const now = await eval(`(${read})`)(img);
    let changed = 0;
    for (let i = 0; i < now.length; i += 4) {
      if (now[i] !== window.keptPixels[i] || now[i + 1] !== window.keptPixels[i + 1] || now[i + 2] !== window.keptPixels[i + 2]) {
        ++changed;
      }
    }
    return changed;
  }, shownPixels.toString());
}

// The frame the session played last: a later picture shows what it took in since.
function playedFrame(page) {
  return page.evaluate(async () => (await (await fetch('/api/play/state')).json()).frame);
}

// Presses, or holds and lets go of, a key once the server has it, and waits for its effect in the picture.
async function pressed(page, press, release) {
  await keepPicture(page);
  const sent = page.waitForResponse((response) => response.url().includes('/api/play/key'));
  await press();
  assert.equal((await sent).status(), 200);
  await pictureAfter(page, await playedFrame(page), 8);
  const changed = await pixelsChanged(page);
  if (release) {
    const released = page.waitForResponse((response) => response.url().includes('/api/play/key'));
    await release();
    assert.equal((await released).status(), 200);
    await pictureAfter(page, await playedFrame(page), 4);
  }
  return changed;
}

function traceLines(folder) {
  return readFileSync(path.join(folder, 'trace.jsonl'), 'utf8').trimEnd().split('\n').map((line) => JSON.parse(line));
}

before(async () => {
  writeFileSync(path.join(work, 'still.toml'), stillWorld);
  play = startServer(simulator, ['play', path.join(work, 'still.toml'), '--out', kept, '--plugin', plugin]);
  browser = await launchBrowser();
  player = await browser.newPage();
  await player.setViewport({width: 1600, height: 900});
  await player.goto(await play.address);
  await player.waitForFunction(() => document.body.dataset.role === 'player', wait);
  await pictureAfter(player, 0, 5);
  await player.click('#live');
});

after(async () => {
  await browser?.close();
  if (play && !existsSync(path.join(kept, 'scenario.toml'))) {
    await play.stop();
  }
  rmSync(work, {recursive: true, force: true});
});

describe('a live session', () => {
  test('a still world gives the same picture frame after frame', async () => {
    await keepPicture(player);
    await pictureAfter(player, await shownFrame(player), 5);
    assert.equal(await pixelsChanged(player), 0);
  });

  test('F4 brings the overlay into the live picture', async () => {
    const changed = await pressed(player, () => player.keyboard.down('F4'), () => player.keyboard.up('F4'));
    assert.ok(changed > 1000, `the overlay changed ${changed} pixels`);
  });

  test('the right mouse button held on the picture draws the reticle', async () => {
    const box = await (await player.$('#live')).boundingBox();
    await player.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    const changed = await pressed(player, () => player.mouse.down({button: 'right'}), () => player.mouse.up({button: 'right'}));
    assert.ok(changed > 0, 'the reticle is drawn');
  });

  test('TAB slows time, and the page says so', async () => {
    const changed = await pressed(player, () => player.keyboard.down('Tab'), () => player.keyboard.up('Tab'));
    assert.ok(changed > 0, 'the special bar drains');
    await player.waitForFunction(() => Number(document.getElementById('time-scale').textContent) < 1, wait);
  });

  test('F3 starts the switch camera', async () => {
    const changed = await pressed(player, () => player.keyboard.down('F3'), () => player.keyboard.up('F3'));
    assert.ok(changed > 10000, `the switch camera changed ${changed} pixels`);
  });

  test('the page counts its pictures a second and lists the latest calls', async () => {
    await player.waitForFunction(() => Number(document.body.dataset.rate) > 0, wait);
    const calls = await player.$$eval('#calls li', (items) => items.map((item) => ({frame: item.dataset.frame, text: item.textContent})));
    assert.ok(calls.length > 0);
    assert.ok(calls.every((call) => call.frame === calls[0].frame), 'all of one frame');
    assert.ok(calls.every((call) => /^([A-Z_0-9]+\(.*\) → .+|key \d+ (down|up)|wait \d+ ms)$/.test(call.text)), calls.map((call) => call.text).join('\n'));
  });

  test('a second page watches: its keys are refused, and closing it leaves the session playing', async () => {
    const second = await browser.newPage();
    await second.goto(await play.address);
    await second.waitForFunction(() => document.body.dataset.role === 'watcher', wait);
    assert.match(await second.$eval('#role', (role) => role.textContent), /watches/);
    await pictureAfter(second, await playedFrame(player), 2);
    await second.click('#live');
    const refused = second.waitForResponse((response) => response.url().includes('/api/play/key'));
    await second.keyboard.press('F4');
    assert.equal((await refused).status(), 403);
    assert.ok(await second.$eval('#stop', (stop) => stop.disabled));
    await second.close();
    await pictureAfter(player, await playedFrame(player), 5);
  });

  test('Stop keeps the session, and its scenario plays it again to the same trace', async () => {
    await player.click('#stop');
    await player.waitForFunction(() => document.body.dataset.stopped === 'true', wait);
    assert.equal(await play.exited, 0, play.errors());
    assert.match(play.output(), /kept \d+ frames/);
    const scenario = readFileSync(path.join(kept, 'scenario.toml'), 'utf8');
    assert.match(scenario, /live: F4 held in the browser/);

    const trace = traceLines(kept);
    const pressedKeys = trace.filter((event) => event.event === 'key' && event.down).map((event) => event.code);
    assert.deepEqual([...new Set(pressedKeys)].sort((a, b) => a - b), [2, 9, 114, 115], 'RMB, TAB, F3, F4 from the player only');
    const natives = new Set(trace.filter((event) => event.event === 'native').map((event) => event.name));
    for (const name of ['DRAW_RECT', 'SET_TIME_SCALE', 'CREATE_CAM']) {
      assert.ok(natives.has(name), `${name} was called`);
    }
    const reticle = trace.filter((event) => event.name === 'DRAW_SPRITE' && event.slots[0] === '0x00004000');
    assert.ok(reticle.length > 0, 'the reticle was drawn');

    const again = path.join(work, 'again');
    execFileSync(simulator, ['run', path.join(kept, 'scenario.toml'), '--out', again, '--plugin', plugin, '--no-pictures'], {stdio: 'ignore'});
    assert.ok(readFileSync(path.join(again, 'trace.jsonl')).equals(readFileSync(path.join(kept, 'trace.jsonl'))),
      'the same trace, byte for byte');
  });
});
