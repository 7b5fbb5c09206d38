// What the viewer's browser tests read of runs and of the page: a run's trace
// as events, a table's rows as text, and waits for the page to show a frame.
import {execFileSync} from 'node:child_process';
import {existsSync, readFileSync, statSync} from 'node:fs';
import path from 'node:path';

export const wait = {timeout: 60000};

// A run's trace, plain or compressed (zstd from ./setup.sh decompresses), or a trace file itself.
export function traceOf(place) {
  const file = statSync(place).isFile() ? place
    : [path.join(place, 'trace.jsonl'), path.join(place, 'trace.jsonl.zst')].find((name) => existsSync(name));
  const text = file.endsWith('.zst')
    ? execFileSync('zstd', ['-dc', file], {encoding: 'utf8', maxBuffer: 1 << 30})
    : readFileSync(file, 'utf8');
  return text.trimEnd().split('\n').map((line) => JSON.parse(line));
}

export function eventsOf(trace, frame) {
  return trace.filter((event) => event.frame === frame);
}

// The frame of the first event that differs, as values, between two traces.
export function firstDifferingFrame(a, b) {
  const events = (trace) => trace.filter((event) => event.event !== 'header');
  const [left, right] = [events(a), events(b)];
  const at = left.findIndex((event, i) => JSON.stringify(event) !== JSON.stringify(right[i]));
  return left[at].frame;
}

// Each row of a run's event table as text: kind, native, slots, arguments, result or error.
export function tableRows(page, run = 0) {
  return page.$$eval(`table.events[data-run="${run}"] tbody tr`, (rows) => rows.map((row) => ({
    hidden: row.hidden,
    cells: [...row.cells].slice(1).map((td) => td.textContent),
  })));
}

// A value as the trace writes it: -0 stays -0.
function written(value) {
  return JSON.stringify(value, (key, item) => (Object.is(item, -0) ? '@minus-zero@' : item)).replaceAll('"@minus-zero@"', '-0');
}

// What the table shows of a trace event, in the page's words.
export function expectedCells(event) {
  const keyNames = {2: 'RMB', 9: 'TAB', 114: 'F3', 115: 'F4'};
  if (event.event === 'native') {
    return ['native', event.name, event.slots.join(' '), event.args.map((arg) => written(arg)).join(' '),
      'error' in event ? event.error : written(event.result)];
  }
  if (event.event === 'key') {
    return ['key', `${event.code}${keyNames[event.code] ? ` ${keyNames[event.code]}` : ''}`, '', `down ${event.down}`, ''];
  }
  if (event.event === 'wait') {
    return ['wait', '', '', `${event.ms} ms`, ''];
  }
  const fields = Object.keys(event).filter((key) => key !== 'frame' && key !== 'event');
  return ['frame', '', '', fields.map((key) => `${key} ${written(event[key])}`).join(' '), ''];
}

export async function shownFrame(page) {
  return page.$eval('#frame', (input) => Number(input.value));
}

// Waits until the page shows frame F: its number, its events and its pictures
// (drawn, or said to be none: a run without the frame or without a replay kit).
export async function settledOn(page, frame) {
  await page.waitForFunction((f) => {
    const rows = document.querySelectorAll('table.events tbody tr');
    const pictures = [...document.querySelectorAll('figure img')];
    return document.getElementById('frame').value === String(f) && rows.length > 0 &&
      document.getElementById('tables').dataset.frame === String(f) &&
      pictures.every((img) => img.closest('figure').dataset.settled === String(f) &&
        (img.dataset.frame !== String(f) || img.complete));
  }, wait, frame);
  await page.waitForFunction((f) => window.location.hash === `#frame=${f}`, wait, frame);
}

export async function pictureBytes(page, run = 0) {
  const base64 = await page.$eval(`figure img[data-run="${run}"]`, async (img) => {
    const bytes = new Uint8Array(await (await fetch(img.src)).arrayBuffer());
    let text = '';
    bytes.forEach((byte) => { text += String.fromCharCode(byte); });
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

export async function goToTyped(page, frame) {
  await page.click('#frame', {clickCount: 3});
  await page.type('#frame', String(frame));
  await page.keyboard.press('Enter');
  await settledOn(page, frame);
  // Typing the frame already shown asks for its events again: the table is
  // drawn anew once they come, after the page has looked settled.
  await page.waitForNetworkIdle({idleTime: 100, ...wait});
}

// A page that records every console error, page error, failed request and refusal.
export async function watchedPage(browser, address) {
  const page = await browser.newPage();
  const troubles = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') {
      troubles.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => troubles.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => troubles.push(`failed: ${request.url()} ${request.failure()?.errorText}`));
  page.on('response', (response) => {
    if (response.status() >= 400) {
      troubles.push(`${response.status()}: ${response.url()}`);
    }
  });
  await page.setViewport({width: 1400, height: 1000});
  await page.goto(address);
  return {page, troubles};
}

