// halvenor-sim view in a real browser (Debian's headless Chromium): the demo
// run, and the demo beside the demo with one value changed, its trace compressed.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, startViewer} from './browser.mjs';
import {
  eventsOf, expectedCells, firstDifferingFrame, goToTyped, pictureBytes, settledOn, shownFrame, tableRows, traceOf,
  wait, watchedPage,
} from './pages.mjs';

const simulator = process.env.HALVENOR_SIM;
const plugin = process.env.HALVENOR_PLUGIN;
const sourceDir = process.env.HALVENOR_SOURCE_DIR;

const work = mkdtempSync(path.join(tmpdir(), 'halvenor-viewer-test-'));
const demo = path.join(work, 'demo');
const changed = path.join(work, 'demo-health-130');

let browser;
let oneRun;
let twoRuns;

before(async () => {
  const scenario = readFileSync(path.join(sourceDir, 'scenarios', 'demo.toml'), 'utf8');
  assert.match(scenario, /^health = 140$/m, 'the demo changes the health to 140');
  writeFileSync(path.join(work, 'demo-health-130.toml'), scenario.replace(/^health = 140$/m, 'health = 130'));
  const run = (file, out, ...options) =>
    execFileSync(simulator, ['run', file, '--out', out, '--plugin', plugin, ...options], {stdio: 'ignore'});
  run(path.join(sourceDir, 'scenarios', 'demo.toml'), demo);
  run(path.join(work, 'demo-health-130.toml'), changed, '--no-pictures', '--compress');
  oneRun = startViewer(simulator, [demo]);
  twoRuns = startViewer(simulator, [demo, changed]);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  const statuses = await Promise.all([oneRun?.stop(), twoRuns?.stop()]);
  rmSync(work, {recursive: true, force: true});
  assert.deepEqual(statuses, [0, 0], 'Ctrl-C stops both viewers cleanly');
});

describe('one run', () => {
  let page;
  let troubles;
  let trace;

  before(async () => {
    trace = traceOf(demo);
    ({page, troubles} = await watchedPage(browser, await oneRun.address));
    await settledOn(page, 0);
  });

  after(() => page.close());

  test('the page loads with no console error and no failed request', async () => {
    await goToTyped(page, 30);
    assert.deepEqual(troubles, []);
  });

  test("frame 420 shows the run's own picture of 420 and exactly the trace's events of 420", async () => {
    await goToTyped(page, 420);
    assert.ok((await pictureBytes(page)).equals(readFileSync(path.join(demo, 'frames', '00420.png'))),
      'the picture is byte for byte frames/00420.png');
    const rows = await tableRows(page);
    assert.deepEqual(rows.map((row) => row.cells), eventsOf(trace, 420).map(expectedCells));
  });

  test("a call's record shows each slot's word as the trace has it, with its name, kind and argument", async () => {
    await goToTyped(page, 420);
    const events = eventsOf(trace, 420);
    const index = events.findIndex((event) => event.name === 'DRAW_RECT');
    await page.click(`table.events tr[data-index="${index}"]`);
    const words = await page.$$eval('#record-words tbody tr', (rows) => rows.map((row) => [...row.cells].map((td) => td.textContent)));
    const kinds = ['float', 'float', 'float', 'float', 'int', 'int', 'int', 'int'];
    const names = ['centre x', 'centre y', 'width', 'height', 'red', 'green', 'blue', 'alpha'];
    assert.deepEqual(words, events[index].slots.map((slot, i) => [String(i), names[i], slot, kinds[i], JSON.stringify(events[index].args[i]), '']));
    assert.equal(await page.$eval('#record-line', (line) => line.textContent), JSON.stringify(events[index]));
    // The record sits above the tables, where the click was, not below the fold.
    assert.ok(await page.$eval('#record', (record) => record.getBoundingClientRect().top < document.getElementById('tables').getBoundingClientRect().top));
  });

  test('a handle argument says what the run knows of it', async () => {
    await goToTyped(page, 420);
    const events = eventsOf(trace, 420);
    const index = events.findIndex((event) => event.name === 'DRAW_SPRITE');
    await page.click(`table.events tr[data-index="${index}"]`);
    const texture = await page.$eval('#record-words tbody tr', (row) => row.cells[5].textContent);
    const made = trace.find((event) => event.name === 'GET_TEXTURE' && event.result === events[index].args[0]);
    assert.equal(texture, `texture ${made.args[1]}: GET_TEXTURE, frame ${made.frame}`);
  });

  test('the filter shows the natives whose name holds its text, in any case, and says when none does', async () => {
    await goToTyped(page, 420);
    await page.type('#filter', 'draw_');
    const shown = (await tableRows(page)).filter((row) => !row.hidden);
    const expected = eventsOf(trace, 420).filter((event) => event.name?.includes('DRAW_'));
    assert.ok(expected.some((event) => event.name === 'DRAW_RECT') && expected.some((event) => event.name === 'DRAW_SPRITE'));
    assert.deepEqual(shown.map((row) => row.cells), expected.map(expectedCells));
    await page.type('#filter', 'rectx');
    assert.equal(await page.$eval('#filter-message', (message) => message.textContent), "no native's name holds DRAW_RECTX");
    assert.equal((await tableRows(page)).filter((row) => row.hidden).length, 0, 'an unknown name hides nothing');
    await page.$eval('#filter', (input) => { input.value = ''; input.dispatchEvent(new Event('input')); });
  });

  test("the filter's underscores show in its box", async () => {
    await page.$eval('#filter', (input) => { input.value = '___'; });
    const box = await (await page.$('#filter')).boundingBox();
    const shot = await page.screenshot({clip: {x: box.x, y: box.y, width: box.width, height: box.height}, encoding: 'binary'});
    await page.$eval('#filter', (input) => { input.value = ''; input.dispatchEvent(new Event('input')); });
    const empty = await page.screenshot({clip: {x: box.x, y: box.y, width: box.width, height: box.height}, encoding: 'binary'});
    assert.ok(!Buffer.from(shot).equals(Buffer.from(empty)), 'three underscores draw something in the box');
  });

  test('the arrow keys step a frame at a time', async () => {
    await goToTyped(page, 420);
    await page.click('figure img');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await settledOn(page, 422);
    assert.deepEqual((await tableRows(page)).map((row) => row.cells), eventsOf(trace, 422).map(expectedCells));
    await page.keyboard.press('ArrowLeft');
    await settledOn(page, 421);
    assert.ok((await pictureBytes(page)).length > 0);
  });

  test('the ◀ and ▶ buttons step a frame back and forward, and stop at the ends of the run', async () => {
    const frames = trace.filter((event) => event.event !== 'header').map((event) => event.frame);
    const [first, last] = [Math.min(...frames), Math.max(...frames)];
    await goToTyped(page, 420);
    await page.click('#next-frame');
    await page.click('#next-frame');
    await settledOn(page, 422);
    assert.deepEqual((await tableRows(page)).map((row) => row.cells), eventsOf(trace, 422).map(expectedCells));
    await page.click('#previous-frame');
    await settledOn(page, 421);
    // One step past an end and one back is one frame inside the run.
    await goToTyped(page, first);
    await page.click('#previous-frame');
    await page.click('#next-frame');
    await settledOn(page, first + 1);
    await goToTyped(page, last);
    await page.click('#next-frame');
    await page.click('#previous-frame');
    await settledOn(page, last - 1);
    assert.deepEqual(troubles, []);
  });

  test('Shift with an arrow steps ten frames, Page Up and Down thirty, Home and End go to the ends', async () => {
    const frames = trace.filter((event) => event.event !== 'header').map((event) => event.frame);
    const [first, last] = [Math.min(...frames), Math.max(...frames)];
    await goToTyped(page, 420);
    await page.click('figure img');
    const moves = [
      [['PageDown'], 450], [['PageUp'], 420], [['Shift', 'ArrowRight'], 430], [['Shift', 'ArrowLeft'], 420],
      [['End'], last], [['PageDown'], last], [['Home'], first], [['PageUp'], first],
    ];
    for (const [keys, frame] of moves) {
      for (const key of keys) {
        await page.keyboard.down(key);
      }
      for (const key of [...keys].reverse()) {
        await page.keyboard.up(key);
      }
      await settledOn(page, frame);
    }
  });

  test('next and previous call go to the nearest frames that call the native', async () => {
    await goToTyped(page, 420);
    await page.type('#filter', 'CREATE_CAM');
    const calls = [...new Set(trace.filter((event) => event.name === 'CREATE_CAM').map((event) => event.frame))];
    assert.ok(calls.length > 0 && calls[0] > 420);
    await page.click('#next-call');
    await settledOn(page, calls[0]);
    await page.click('#previous-call');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'no earlier call of CREATE_CAM', wait);
    assert.equal(await shownFrame(page), calls[0]);
    await page.$eval('#filter', (input) => { input.value = ''; input.dispatchEvent(new Event('input')); });
  });

  test('clicking and dragging on the timeline chooses the frame under the pointer', async () => {
    const box = await (await page.$('#timeline')).boundingBox();
    // The plot runs from 96 px after the left edge to 12 px before the right one.
    const xOf = (frame) => box.x + 96 + frame / 2399 * (box.width - 108);
    await page.mouse.click(xOf(1200), box.y + box.height / 2);
    const clicked = await shownFrame(page);
    assert.ok(Math.abs(clicked - 1200) <= 2, `clicked near 1200, got ${clicked}`);
    await page.mouse.move(xOf(600), box.y + 20);
    await page.mouse.down();
    await page.mouse.move(xOf(900), box.y + 20, {steps: 5});
    await page.mouse.up();
    const dragged = await shownFrame(page);
    assert.ok(Math.abs(dragged - 900) <= 2, `dragged to near 900, got ${dragged}`);
    await settledOn(page, dragged);
    assert.deepEqual(troubles, []);
  });
});

describe('two runs', () => {
  test('the button goes to the first divergence and the differing field is highlighted', async () => {
    const {page, troubles} = await watchedPage(browser, await twoRuns.address);
    await settledOn(page, 0);
    const a = traceOf(demo);
    const b = traceOf(changed);
    const frame = firstDifferingFrame(a, b);
    assert.equal(frame, 450, 'the health changes at frame 450');
    await page.click('#go-divergence');
    await settledOn(page, frame);
    const index = eventsOf(a, frame).findIndex((event, i) => JSON.stringify(event) !== JSON.stringify(eventsOf(b, frame)[i]));
    assert.equal(eventsOf(a, frame)[index].name, 'GET_CHAR_HEALTH');
    for (const run of [0, 1]) {
      const row = `table.events[data-run="${run}"] tr[data-index="${index}"]`;
      assert.ok(await page.$eval(row, (tr) => tr.classList.contains('diverges')), `run ${run}: the row is marked`);
      const differing = await page.$$eval(`${row} .differs`, (spans) => spans.map((span) => span.dataset.field));
      assert.deepEqual(differing, ['args[1]'], `run ${run}: only the health written back differs`);
    }
    assert.equal(await page.$eval('table.events[data-run="1"] tr .differs', (span) => span.textContent), '{"out":130}');
    assert.match(await page.$eval('#divergence', (text) => text.textContent),
      /^A and B part at frame 450, event \d+: answer GET_CHAR_HEALTH args\[1\]\.out: 140 in A .*; then frame 450, event \d+: request DRAW_RECT /);
    // What the plug-in did about it: the health bar drawn narrower, about its new centre.
    await page.click('#go-request');
    await page.waitForFunction(() => document.querySelector('table.events[data-run="0"] tr.selected')?.dataset.native === 'DRAW_RECT', wait);
    const drawn = await page.$$eval('table.events[data-run="0"] tr.selected .differs', (spans) => spans.map((span) => span.dataset.field));
    assert.ok(['args[0]', 'args[2]', 'slots[0]', 'slots[2]'].every((field) => drawn.includes(field)),
      `the bar's centre and width differ: ${drawn}`);
    assert.deepEqual(troubles, []);
    await page.close();
  });
});
