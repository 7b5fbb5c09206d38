// The frame's events: a table per run, drawn in one batch of DOM work, the
// two runs' events paired by alignment with their differing fields marked,
// the filter by native, and the chosen event's record word by word.
import {alignEvents} from '/align.js';
import {$, divergencePlaces, getJson, runHolds, setStatus, valueText, view} from '/state.js';

const keyNames = {2: 'RMB', 9: 'TAB', 114: 'F3', 115: 'F4'};
const frameFields = ['time_scale', 'filter', 'scripted_cams', 'view', 'player', 'hud_hidden', 'draws', 'timer_a', 'timer_b'];
const noEvents = {frame: null, firstLine: 0, lines: [], events: []};

let asked = 0;          // the latest request for events; earlier answers are dropped
let pairs = null;       // {aToB, bToA} for two runs
let told = {chosen: () => {}, filtered: () => {}};

// `chosen` is told of every new choice of an event, `filtered` of every new filter.
export function watchEvents(listeners) {
  told = listeners;
  $('tables').addEventListener('click', (event) => {
    const row = event.target.closest('tr[data-index]');
    if (row) {
      selectEvent({run: Number(row.closest('table').dataset.run), index: Number(row.dataset.index)});
    }
  });
  $('filter').addEventListener('input', () => {
    applyFilter();
    told.filtered();
  });
}

// Asks for the frame's events of every run and draws them once all have come,
// unless another frame was asked for meanwhile.
export async function askEvents(frame) {
  const ask = ++asked;
  $('tables').dataset.frame = '';
  let answers;
  try {
    answers = await Promise.all(view.runs.map(async (run, i) => {
      if (!runHolds(run, frame)) {
        return {...noEvents, frame};
      }
      const body = await getJson(`/api/runs/${i}/frames/${frame}/events`);
      return {frame, firstLine: body.first_line, lines: body.lines, events: body.lines.map((line) => JSON.parse(line))};
    }));
  } catch (error) {
    if (ask === asked) {
      setStatus(error.message);
    }
    return;
  }
  if (ask !== asked) {
    return;
  }
  answers.forEach((answer, i) => { view.runs[i].events = answer; });
  pairs = view.runs.length === 2 ? alignEvents(view.runs[0].events, view.runs[1].events) : null;
  renderTables();
  $('tables').dataset.frame = String(frame);
}

// The partner of an event in the other run's table, or -1; null with one run.
export function partnerOf(run, index) {
  if (!pairs) {
    return null;
  }
  return (run === 0 ? pairs.aToB : pairs.bToA)[index] ?? -1;
}

export function selectedEvent() {
  const selected = view.selected;
  return selected === null ? undefined : view.runs[selected.run]?.events.events[selected.index];
}

// ---- the tables -------------------------------------------------------------

function sameValue(a, b) {
  if (Array.isArray(a) && Array.isArray(b)) {
    return a.length === b.length && a.every((value, i) => sameValue(value, b[i]));
  }
  if (a && b && typeof a === 'object' && typeof b === 'object') {
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    return [...keys].every((key) => sameValue(a[key], b[key]));
  }
  return Object.is(a, b);
}

// The cells of an event that differ from its partner in the other run: every
// top-level field, arrays item by item; '*' for an event with no partner.
function differingFields(event, other) {
  const fields = new Set();
  if (!other || event.event !== other.event) {
    fields.add('*');
    return fields;
  }
  const keys = new Set([...Object.keys(event), ...Object.keys(other)]);
  for (const key of keys) {
    const a = event[key];
    const b = other[key];
    if (Array.isArray(a) && Array.isArray(b)) {
      for (let i = 0; i < Math.max(a.length, b.length); ++i) {
        if (!sameValue(a[i], b[i])) {
          fields.add(`${key}[${i}]`);
        }
      }
    } else if (!sameValue(a, b)) {
      fields.add(key);
    }
  }
  return fields;
}

const escapes = {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'};
const escape = (text) => String(text).replace(/[&<>"']/g, (c) => escapes[c]);

// A word of a cell: plain text, or marked where it differs from the other run's.
// Only marked words are elements, so that a heavy frame's table stays light.
function word(text, field, differs) {
  if (!differs.has('*') && !differs.has(field)) {
    return escape(text);
  }
  return `<span class="differs" data-field="${escape(field)}">${escape(text)}</span>`;
}

function cell(words = [], className = '') {
  return `<td${className ? ` class="${className}"` : ''}>${words.join(' ')}</td>`;
}

function eventCells(event, differs) {
  if (event.event === 'native') {
    const outcome = 'error' in event ? cell([word(event.error, 'error', differs)], 'error')
      : cell([word(valueText(event.result), 'result', differs)]);
    return cell([word(event.name ?? event.hash, event.name === null ? 'hash' : 'name', differs)]) +
      cell(event.slots.map((slot, i) => word(slot, `slots[${i}]`, differs)), 'words slots') +
      cell((event.args ?? []).map((arg, i) => word(valueText(arg), `args[${i}]`, differs)), 'words') + outcome;
  }
  if (event.event === 'key') {
    return cell([word(`${event.code}${keyNames[event.code] ? ` ${keyNames[event.code]}` : ''}`, 'code', differs)]) +
      cell() + cell([word(`down ${event.down}`, 'down', differs)]) + cell();
  }
  if (event.event === 'wait') {
    return cell() + cell() + cell([word(`${event.ms} ms`, 'ms', differs)]) + cell();
  }
  const fields = frameFields.filter((name) => name in event);
  return cell() + cell() + cell(fields.map((name) => word(`${name} ${valueText(event[name])}`, name, differs)), 'words state') + cell();
}

function rowHtml(run, event, index, marks) {
  const partner = partnerOf(run, index);
  const other = partner === null ? null : view.runs[1 - run].events.events[partner];
  const differs = partner === null ? new Set() : differingFields(event, other);
  const classes = [marks.has(index) ? 'diverges' : '', partner === -1 ? 'unmatched' : ''].filter(Boolean).join(' ');
  const native = event.event === 'native' ? (event.name ?? '') : '';
  return `<tr data-index="${index}" data-event="${escape(event.event)}" data-native="${escape(native)}"` +
    `${classes ? ` class="${classes}"` : ''}><td title="trace line ${view.runs[run].events.firstLine + index}">${index}</td>` +
    `${cell([word(event.event, 'event', differs)])}${eventCells(event, differs)}</tr>`;
}

const tableHead = '<colgroup><col class="index"><col class="kind"><col class="native"><col class="slots"><col class="arguments"><col class="result"></colgroup>' +
  '<thead><tr><th>#</th><th>kind</th><th>native</th><th>slots</th><th>arguments</th><th>result or error</th></tr></thead>';

// Measured as "event tables" in the page's performance timeline (make bench-viewer reads it).
function renderTables() {
  performance.mark('event tables');
  const places = divergencePlaces().filter((place) => place.frame === view.frame);
  const html = view.runs.map((run, r) => {
    const marks = new Set(places.map((place) => (r === 0 ? place.event : place.event_b)));
    const rows = run.events.events.map((event, index) => rowHtml(r, event, index, marks)).join('');
    return `<div class="events-box"><table class="events" data-run="${r}">${tableHead}<tbody>${rows}</tbody></table></div>`;
  }).join('');
  $('tables').innerHTML = html;
  for (const box of $('tables').querySelectorAll('.events-box')) {
    box.addEventListener('scroll', keepInStep);
  }
  applyFilter();
  showSelection();
  performance.measure('event tables', 'event tables');
}

// ---- two tables in step -------------------------------------------------------

let stepping = false;

// Scrolling one table brings the other's partner of its top row to the same height.
function keepInStep(event) {
  if (stepping || !pairs) {
    return;
  }
  const box = event.currentTarget;
  const run = Number(box.querySelector('table').dataset.run);
  const rows = [...box.querySelectorAll('tbody tr:not([hidden])')];
  const top = rows.find((row) => row.offsetTop + row.offsetHeight > box.scrollTop + headHeight(box));
  if (!top) {
    return;
  }
  const partner = nearestPartner(run, Number(top.dataset.index));
  const otherBox = $('tables').querySelectorAll('.events-box')[1 - run];
  const otherRow = otherBox.querySelector(`tr[data-index="${partner}"]`);
  if (otherRow) {
    stepping = true;
    otherBox.scrollTop = otherRow.offsetTop - (top.offsetTop - box.scrollTop);
    requestAnimationFrame(() => { stepping = false; });
  }
}

function headHeight(box) {
  return box.querySelector('thead').offsetHeight;
}

// The partner of the event, or of the nearest event before it that has one.
function nearestPartner(run, index) {
  for (let i = index; i >= 0; --i) {
    const partner = partnerOf(run, i);
    if (partner >= 0) {
      return partner;
    }
  }
  return 0;
}

// ---- filter, selection and the chosen record -------------------------------

// Natives whose name holds the filter's text, in any case.
function matchingNatives(text) {
  const wanted = text.trim().toUpperCase();
  return wanted === '' ? [] : [...view.natives.keys()].filter((name) => name.includes(wanted));
}

export function applyFilter() {
  const text = $('filter').value.trim();
  const matched = matchingNatives(text);
  const known = text === '' || matched.length > 0;
  $('filter').classList.toggle('invalid', !known);
  $('filter-message').textContent = known ? '' : `no native's name holds ${text.toUpperCase()}`;
  view.filter = matched;
  const shown = new Set(matched);
  for (const row of $('tables').querySelectorAll('tbody tr')) {
    row.hidden = shown.size > 0 && !shown.has(row.dataset.native);
  }
}

export function selectEvent(selected) {
  view.selected = selected;
  showSelection();
  told.chosen();
}

// The chosen row in its table and its partner in the other, both scrolled to.
export function showSelection() {
  const selected = view.selected;
  const partner = selected === null ? null : partnerOf(selected.run, selected.index);
  view.runs.forEach((run, r) => {
    const index = selected === null ? -1 : r === selected.run ? selected.index : partner ?? -1;
    const table = $('tables').querySelector(`.events[data-run="${r}"]`);
    for (const row of table?.querySelectorAll('tbody tr.selected, tbody tr.partner') ?? []) {
      row.classList.remove('selected', 'partner');
    }
    const row = table?.querySelector(`tr[data-index="${index}"]`);
    if (row) {
      row.classList.add(r === selected.run ? 'selected' : 'partner');
      stepping = true;
      row.scrollIntoView({block: 'nearest'});
      requestAnimationFrame(() => { stepping = false; });
    }
  });
  showRecord();
}

function showRecord() {
  const event = selectedEvent();
  $('record').hidden = event === undefined;
  if (event === undefined) {
    return;
  }
  const {run, index} = view.selected;
  const events = view.runs[run].events;
  const line = events.firstLine + index;
  const side = view.runs.length === 2 ? `${'AB'[run]}: ` : '';
  $('record-title').textContent = event.event === 'native'
    ? `${side}${event.name ?? event.hash} (${event.hash}), frame ${event.frame}, trace line ${line}`
    : `${side}${event.event}, frame ${event.frame}, trace line ${line}`;
  const native = event.event === 'native' ? view.natives.get(event.name) : undefined;
  const rows = (event.slots ?? []).map((slot, i) => {
    const argument = event.args ? valueText(event.args[i]) : '';
    const known = view.runs[run].handles?.[handleOf(event.args?.[i], native?.args[i])];
    return `<tr><td>${i}</td><td>${escape(native?.names[i] ?? '')}</td><td>${escape(slot)}</td>` +
      `<td>${escape(native?.args[i] ?? '')}</td><td>${escape(argument)}</td><td>${escape(known ?? '')}</td></tr>`;
  });
  $('record-words').querySelector('tbody').innerHTML = rows.join('');
  $('record-words').hidden = rows.length === 0;
  $('record-line').textContent = events.lines[index];
}

// The handle an argument holds, for the handle kinds; undefined for the rest.
function handleOf(argument, kind) {
  if (kind === 'handle') {
    return argument;
  }
  return kind === 'out handle' && argument && typeof argument === 'object' ? argument.out : undefined;
}
