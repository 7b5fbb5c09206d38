// The viewer as a comparison tool, in a real browser (Debian's headless
// Chromium): two runs alike on both sides, events paired so that an inserted
// call marks only itself, every divergent range, runs matched by frame number,
// the pictures' difference, the timeline's zoom and picked lanes, and a trace
// opened without its run folder.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, startViewer} from './browser.mjs';
import {eventsOf, goToTyped, settledOn, shownFrame, tableRows, traceOf, wait, watchedPage} from './pages.mjs';

const simulator = process.env.HALVENOR_SIM;
const plugin = process.env.HALVENOR_PLUGIN;
const sourceDir = process.env.HALVENOR_SOURCE_DIR;

const work = mkdtempSync(path.join(tmpdir(), 'halvenor-comparison-test-'));

// A short run: the overlay on at frame 10 (unless `overlay` is false), stars for the wanted level.
function scenario(name, {wanted = 3, overlay = true, health = 200} = {}) {
  const file = path.join(work, `${name}.toml`);
  writeFileSync(file, `[run]\nframes = 90\n\n[player]\nwanted = ${wanted}\nhealth = ${health}\n\n` +
    '[[character]]\nposition = [0.0, 12.0, 1.0]\n' +
    (overlay ? '\n[[input]]\nkey = "F4"\nframe = 10\n' : '') +
    '\n[[change]]\nframe = 60\nhealth = 150\n');
  return file;
}

function run(file, out, ...options) {
  execFileSync(simulator, ['run', file, '--out', out, '--plugin', plugin, '--no-pictures', ...options], {stdio: 'ignore'});
  return out;
}

const runs = {};
const viewers = [];
let browser;

function viewerOf(...places) {
  const viewer = startViewer(simulator, places);
  viewers.push(viewer);
  return viewer;
}

before(async () => {
  runs.three = run(scenario('three'), path.join(work, 'three'));
  runs.four = run(scenario('four', {wanted: 4}), path.join(work, 'four'), '--compress');
  runs.plain = run(scenario('plain', {overlay: false}), path.join(work, 'plain'));
  runs.hurt = run(scenario('hurt', {health: 180}), path.join(work, 'hurt'));
  runs.window = run(scenario('window'), path.join(work, 'window'), '--from', '40', '--to', '50');
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  const statuses = await Promise.all(viewers.map((viewer) => viewer.stop()));
  rmSync(work, {recursive: true, force: true});
  assert.ok(statuses.every((status) => status === 0), `every viewer stops cleanly: ${statuses}`);
});

// The rows of a run's table that carry a class.
function rowsWith(page, run, className) {
  return page.$$eval(`table.events[data-run="${run}"] tbody tr.${className}`, (rows) => rows.map((row) => Number(row.dataset.index)));
}

describe('two runs', () => {
  test('inserted calls mark only themselves, and the calls around them pair with their own', async () => {
    const {page, troubles} = await watchedPage(browser, await viewerOf(runs.three, runs.four).address);
    await settledOn(page, 0);
    await goToTyped(page, 30);
    const a = eventsOf(traceOf(runs.three), 30);
    const b = eventsOf(traceOf(runs.four), 30);
    assert.equal(b.length, a.length + 2, 'the fourth star: one more DRAW_SPRITE, one more wanted level asked');
    assert.deepEqual(await rowsWith(page, 0, 'unmatched'), []);
    const inserted = await rowsWith(page, 1, 'unmatched');
    assert.deepEqual(inserted.map((i) => b[i].name).sort(), ['DRAW_SPRITE', 'IS_WANTED_LEVEL_GREATER']);
    // Only the inserted calls, the wanted-level questions answered otherwise and
    // the frame's count of draws differ: every call after them is A's own, two rows up.
    const differing = await page.$$eval('table.events[data-run="1"] tbody tr', (rows) =>
      rows.filter((row) => row.querySelector('.differs')).map((row) => Number(row.dataset.index)));
    const state = b.length - 1;
    assert.equal(b[state].event, 'frame');
    assert.ok(differing.every((i) => inserted.includes(i) || b[i].name === 'IS_WANTED_LEVEL_GREATER' || i === state),
      `differing rows: ${differing}`);
    const after = Math.max(...inserted) + 1;
    assert.ok(after < state);
    assert.ok(differing.every((i) => i < after || i === state), 'no call after the inserted ones is marked');
    assert.deepEqual(b.slice(after, state), a.slice(after - 2, state - 2));
    assert.deepEqual(troubles, []);
    await page.close();
  });

  test("a row of either run shows that run's record, and its partner is marked in the other", async () => {
    const {page} = await watchedPage(browser, await viewerOf(runs.three, runs.four).address);
    await settledOn(page, 0);
    await goToTyped(page, 30);
    const b = eventsOf(traceOf(runs.four), 30);
    const index = b.findIndex((event) => event.name === 'GET_CHAR_ARMOUR');
    await page.click(`table.events[data-run="1"] tr[data-index="${index}"]`);
    assert.match(await page.$eval('#record-title', (title) => title.textContent), /^B: GET_CHAR_ARMOUR /);
    assert.equal(await page.$eval('#record-line', (line) => line.textContent), JSON.stringify(b[index]));
    const partner = await rowsWith(page, 0, 'partner');
    assert.equal(partner.length, 1);
    assert.equal(eventsOf(traceOf(runs.three), 30)[partner[0]].name, 'GET_CHAR_ARMOUR');
    await page.close();
  });

  test('next and previous call search both runs', async () => {
    const {page} = await watchedPage(browser, await viewerOf(runs.plain, runs.three).address);
    await settledOn(page, 0);
    await page.type('#filter', 'DRAW_RECT');
    await page.click('#next-call');
    await settledOn(page, 10);
    assert.equal(await shownFrame(page), 10, "B draws from frame 10, though A never does");
    await page.click('#previous-call');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'no earlier call of DRAW_RECT', wait);
    await page.close();
  });

  test('the first divergence scrolls both tables to their rows, and every divergent range is listed', async () => {
    const {page, troubles} = await watchedPage(browser, await viewerOf(runs.three, runs.hurt).address);
    await settledOn(page, 0);
    await page.click('#go-divergence');
    await settledOn(page, 0);
    assert.match(await page.$eval('#divergence-count', (count) => count.textContent), /^1 frame range differs$/);
    for (const run of [0, 1]) {
      const [row] = await rowsWith(page, run, 'diverges');
      assert.ok(row !== undefined, `run ${run}: the row is marked`);
      const visible = await page.$eval(`table.events[data-run="${run}"] tr[data-index="${row}"]`, (tr) => {
        const box = tr.closest('.events-box').getBoundingClientRect();
        const at = tr.getBoundingClientRect();
        return at.top >= box.top && at.bottom <= box.bottom;
      });
      assert.ok(visible, `run ${run}: the row is scrolled into view`);
    }
    // The health differs from frame 0 until the change at frame 60 sets both to 150.
    await goToTyped(page, 70);
    await page.click('#previous-divergence');
    await settledOn(page, 0);
    assert.equal(await page.$eval('#status', (status) => status.textContent), 'A and B differ in frames 0 to 59');
    await page.click('#next-divergence');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'no later frame where A and B differ', wait);
    assert.deepEqual(troubles, []);
    await page.close();
  });

  test('a windowed run meets the whole run at the same frame numbers', async () => {
    const {page, troubles} = await watchedPage(browser, await viewerOf(runs.three, runs.window).address);
    await settledOn(page, 0);
    assert.equal(await page.$eval('#divergence', (text) => text.textContent), 'A and B agree');
    await goToTyped(page, 45);
    const [a, b] = [await tableRows(page, 0), await tableRows(page, 1)];
    assert.ok(a.length > 0);
    assert.deepEqual(b, a);
    for (const className of ['unmatched', 'diverges']) {
      assert.deepEqual([...await rowsWith(page, 0, className), ...await rowsWith(page, 1, className)], []);
    }
    assert.equal(await page.$$eval('table.events .differs', (spans) => spans.length), 0);
    assert.deepEqual(troubles, []);
    await page.close();
  });

  test('the difference picture shows where the pictures differ, and the chosen draw call is outlined', async () => {
    const {page, troubles} = await watchedPage(browser, await viewerOf(runs.three, runs.four).address);
    await settledOn(page, 0);
    await goToTyped(page, 5);
    await page.waitForFunction(() => document.getElementById('difference').dataset.frame === '5', wait);
    assert.equal(await page.$eval('#difference', (canvas) => canvas.dataset.differing), '0', 'no overlay yet: the same picture');
    await goToTyped(page, 30);
    await page.waitForFunction(() => document.getElementById('difference').dataset.frame === '30', wait);
    const differing = Number(await page.$eval('#difference', (canvas) => canvas.dataset.differing));
    assert.ok(differing > 0, 'the fourth star');
    assert.match(await page.$eval('#difference-caption', (caption) => caption.textContent), new RegExp(`${differing} pixels differ`));
    const b = eventsOf(traceOf(runs.four), 30);
    const star = b.findLastIndex((event) => event.name === 'DRAW_SPRITE');
    await page.click(`table.events[data-run="1"] tr[data-index="${star}"]`);
    const own = await page.$$eval('figure canvas.outline', (canvases) => canvases.map((canvas) => canvas.dataset.outlined));
    assert.deepEqual(own, ['', 'DRAW_SPRITE'], 'A has no partner of the inserted star to outline');
    // The outline's left edge runs down the star's left side on B's picture.
    const edge = await page.$$eval('figure canvas.outline', (canvases, args) => {
      const canvas = canvases[1];
      const x = Math.round((args[1] - args[3] / 2) * canvas.width);
      const top = Math.round((args[2] - args[4] / 2) * canvas.height);
      const column = canvas.getContext('2d').getImageData(x - 1, top, 3, Math.max(1, Math.round(args[4] * canvas.height))).data;
      let drawn = 0;
      for (let p = 3; p < column.length; p += 4) {
        drawn += column[p] > 0 ? 1 : 0;
      }
      return drawn;
    }, b[star].args);
    assert.ok(edge > 0, 'the outline is drawn where the star is');
    assert.deepEqual(troubles, []);
    await page.close();
  });
});

describe('the timeline', () => {
  let page;
  let troubles;

  before(async () => {
    ({page, troubles} = await watchedPage(browser, await viewerOf(runs.three).address));
    await settledOn(page, 0);
  });

  after(() => page.close());

  const shown = () => page.$eval('#timeline', (canvas) => [Number(canvas.dataset.from), Number(canvas.dataset.to)]);

  test('zooms with the buttons, the wheel and the keys, pans on its ruler, and shows the whole run again', async () => {
    assert.deepEqual(await shown(), [0, 89]);
    await goToTyped(page, 40);
    await page.click('#zoom-in');
    const [from, to] = await shown();
    assert.ok(to - from <= 45 && from <= 40 && to >= 40, `half the frames about frame 40: ${from}-${to}`);
    const box = await (await page.$('#timeline')).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + 40);
    await page.mouse.wheel({deltaY: 100});
    await page.waitForFunction(([f, t]) => {
      const canvas = document.getElementById('timeline');
      return Number(canvas.dataset.to) - Number(canvas.dataset.from) > t - f;
    }, wait, [from, to]);
    await page.click('#zoom-all');
    assert.deepEqual(await shown(), [0, 89]);
    await page.click('figure img');
    await page.keyboard.press('+');
    await page.keyboard.press('+');
    const [left, right] = await shown();
    assert.ok(right - left <= 25, `the keys zoom in: ${left}-${right}`);
    // Dragging the ruler to the right shows earlier frames.
    await page.mouse.move(box.x + box.width / 2, box.y + box.height - 6);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.9, box.y + box.height - 6, {steps: 4});
    await page.mouse.up();
    const [panned] = await shown();
    assert.ok(panned < left, `panned from ${left} to ${panned}`);
    assert.equal(await shownFrame(page), 40, 'panning chooses no frame');
    await page.click('#zoom-out');
    await page.click('#zoom-all');
    assert.deepEqual(troubles, []);
  });

  test('adds a lane of a frame field or a native argument, and the tooltip reads it', async () => {
    await page.type('#lane-path', 'player.health');
    await page.click('#add-lane');
    await page.waitForFunction(() => document.getElementById('timeline').dataset.lanes === 'player.health', wait);
    assert.deepEqual(troubles, []);
    await page.type('#lane-path', 'NOPE args[0]');
    await page.click('#add-lane');
    await page.waitForFunction(() => document.getElementById('lane-message').textContent === 'no native is named NOPE', wait);
    assert.ok(troubles.length > 0 && troubles.every((trouble) => trouble.includes('400')), 'the refusal is the only trouble');
    troubles.length = 0;
    const box = await (await page.$('#timeline')).boundingBox();
    // The plot runs from 96 px after the left edge to 12 px before the right one.
    const plot = box.width - 96 - 12;
    await page.mouse.move(box.x + 96 + plot * 70 / 89, box.y + 60);
    const tip = await page.$eval('#timeline-tip', (element) => (element.hidden ? '' : element.textContent));
    assert.match(tip, /^frame 70$/m);
    assert.match(tip, /^player\.health: 150$/m, 'the change at frame 60');
    assert.match(tip, /^health: 150$/m);
  });
});

describe('a trace alone', () => {
  test('opens with its events and timeline, and says it has no pictures', async () => {
    const golden = path.join(sourceDir, 'tests', 'golden', 'key_edges.jsonl.zst');
    const {page, troubles} = await watchedPage(browser, await viewerOf(golden).address);
    await settledOn(page, 0);
    assert.match(await page.$eval('figcaption', (caption) => caption.textContent), /no picture, the run folder keeps no replay kit$/);
    assert.deepEqual((await tableRows(page)).length, eventsOf(traceOf(golden), 0).length);
    assert.deepEqual(troubles, []);
    await page.close();
  });
});
