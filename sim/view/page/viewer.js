// The viewer's page: a timeline of the run (or of two runs), the picture and
// the trace events of the frame chosen, served by halvenor-sim view.
'use strict';

const view = {
  runs: [],          // {name, first, last, timeline, picture: {img, wanted, loading}, events}
  natives: new Map(), // name -> {args: [kinds], result}
  divergence: null,  // {first, request}: places as halvenor-sim diff finds them
  first: 0,
  last: 0,
  frame: 0,
  selected: null,    // index of the chosen event within the frame
  filter: '',
};

const $ = (id) => document.getElementById(id);

function setStatus(text) {
  $('status').textContent = text;
}

async function getJson(url) {
  const response = await fetch(url);
  if (!response.ok) {
    throw new Error(`${url}: ${(await response.text()).trim()}`);
  }
  return response.json();
}

// ---- frames ---------------------------------------------------------------

function clampFrame(frame) {
  return Math.min(view.last, Math.max(view.first, Math.round(frame)));
}

function goTo(frame, options = {}) {
  const target = clampFrame(frame);
  const moved = target !== view.frame;
  view.frame = target;
  $('frame').value = String(target);
  history.replaceState(null, '', `#frame=${target}`);
  // A new frame drops the chosen event unless the caller chooses one.
  if (options.select !== undefined) {
    view.selected = options.select;
  } else if (moved) {
    view.selected = null;
  }
  drawTimeline();
  askPictures();
  askEvents();
}

function frameFromHash() {
  const match = /^#frame=(\d+)$/.exec(location.hash);
  return match ? Number(match[1]) : view.first;
}

// ---- pictures -------------------------------------------------------------

// One picture on its way per run: while it is drawn the cursor may move on,
// and only the frame wanted last is asked for next.
function askPictures() {
  for (const [i, run] of view.runs.entries()) {
    const picture = run.picture;
    picture.wanted = view.frame;
    if (!picture.loading) {
      loadPicture(i);
    }
  }
}

function loadPicture(i) {
  const run = view.runs[i];
  const picture = run.picture;
  const frame = picture.wanted;
  if (frame < run.first || frame > run.last) {
    picture.img.removeAttribute('src');
    picture.img.dataset.frame = '';
    picture.caption.textContent = `${run.label}: no frame ${frame} in this run`;
    return;
  }
  if (picture.img.dataset.frame === String(frame)) {
    return;
  }
  picture.loading = true;
  picture.img.classList.add('stale');
  picture.caption.textContent = `${run.label}: drawing frame ${frame}…`;
  picture.img.onload = () => {
    picture.loading = false;
    picture.img.dataset.frame = String(frame);
    picture.img.classList.remove('stale');
    picture.caption.textContent = `${run.label}: frame ${frame}`;
    if (picture.wanted !== frame) {
      loadPicture(i);
    }
  };
  picture.img.onerror = () => {
    picture.loading = false;
    picture.caption.textContent = `${run.label}: frame ${frame} could not be drawn`;
    if (picture.wanted !== frame) {
      loadPicture(i);
    }
  };
  picture.img.src = `/api/runs/${i}/frames/${frame}/picture.png`;
}

// ---- events ---------------------------------------------------------------

// The tables show the answers for the frame chosen last; answers for frames passed over are dropped.
async function askEvents() {
  const frame = view.frame;
  const answers = await Promise.all(view.runs.map(async (run, i) => {
    if (frame < run.first || frame > run.last) {
      return {frame, firstLine: 0, lines: [], events: []};
    }
    const body = await getJson(`/api/runs/${i}/frames/${frame}/events`);
    return {frame, firstLine: body.first_line, lines: body.lines, events: body.lines.map((line) => JSON.parse(line))};
  })).catch((error) => {
    setStatus(error.message);
    return null;
  });
  if (answers === null || view.frame !== frame) {
    return;
  }
  answers.forEach((answer, i) => { view.runs[i].events = answer; });
  renderTables();
}

function sameValue(a, b) {
  if (Array.isArray(a) && Array.isArray(b)) {
    return a.length === b.length && a.every((value, i) => sameValue(value, b[i]));
  }
  if (a && b && typeof a === 'object' && typeof b === 'object') {
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    return [...keys].every((key) => sameValue(a[key], b[key]));
  }
  return a === b;
}

// The cells of an event that differ from the other run's event at the same place:
// every top-level field, arrays item by item.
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

function word(text, field, differs) {
  const span = document.createElement('span');
  span.className = 'word';
  span.textContent = text;
  span.dataset.field = field;
  if (differs.has('*') || differs.has(field)) {
    span.classList.add('differs');
  }
  return span;
}

// Words apart by a space, where a long list may wrap.
function cell(row, ...words) {
  const td = document.createElement('td');
  words.forEach((item, i) => td.append(...(i > 0 ? [' ', item] : [item])));
  row.append(td);
  return td;
}

const keyNames = {2: 'RMB', 9: 'TAB', 114: 'F3', 115: 'F4'};
const frameFields = ['time_scale', 'filter', 'scripted_cams', 'view', 'player', 'hud_hidden', 'draws', 'timer_a', 'timer_b'];

function eventRow(event, index, firstLine, differs) {
  const row = document.createElement('tr');
  row.dataset.index = String(index);
  row.dataset.event = event.event;
  row.dataset.native = event.event === 'native' ? (event.name ?? '') : '';
  cell(row, String(index)).title = `trace line ${firstLine + index}`;
  cell(row, word(event.event, 'event', differs));
  if (event.event === 'native') {
    cell(row, word(event.name ?? event.hash, event.name === null ? 'hash' : 'name', differs));
    cell(row, ...event.slots.map((slot, i) => word(slot, `slots[${i}]`, differs))).className = 'words slots';
    cell(row, ...(event.args ?? []).map((arg, i) => word(JSON.stringify(arg), `args[${i}]`, differs))).className = 'words';
    if ('error' in event) {
      cell(row, word(event.error, 'error', differs)).classList.add('error');
    } else {
      cell(row, word(JSON.stringify(event.result), 'result', differs));
    }
  } else if (event.event === 'key') {
    cell(row, word(`${event.code}${keyNames[event.code] ? ` ${keyNames[event.code]}` : ''}`, 'code', differs));
    cell(row);
    cell(row, word(`down ${event.down}`, 'down', differs));
    cell(row);
  } else if (event.event === 'wait') {
    cell(row);
    cell(row);
    cell(row, word(`${event.ms} ms`, 'ms', differs));
    cell(row);
  } else {
    cell(row);
    cell(row);
    const fields = frameFields.filter((name) => name in event);
    cell(row, ...fields.map((name) => word(`${name} ${JSON.stringify(event[name])}`, name, differs))).className = 'words state';
    cell(row);
  }
  return row;
}

function renderTables() {
  const tables = $('tables');
  tables.replaceChildren();
  const places = divergencePlaces().filter((place) => place.frame === view.frame);
  view.runs.forEach((run, i) => {
    const other = view.runs.length === 2 ? view.runs[1 - i].events : null;
    const box = document.createElement('div');
    box.className = 'events-box';
    const table = document.createElement('table');
    table.className = 'events';
    table.dataset.run = String(i);
    table.innerHTML = '<thead><tr><th>#</th><th>kind</th><th>native</th><th>slots</th><th>arguments</th><th>result or error</th></tr></thead>';
    const body = document.createElement('tbody');
    run.events.events.forEach((event, index) => {
      const differs = other ? differingFields(event, other.events[index]) : new Set();
      const row = eventRow(event, index, run.events.firstLine, differs);
      if (places.some((place) => place.event === index)) {
        row.classList.add('diverges');
      }
      row.addEventListener('click', () => selectEvent(index));
      body.append(row);
    });
    table.append(body);
    box.append(table);
    tables.append(box);
  });
  applyFilter();
  showSelection();
}

// ---- filter, search and the chosen record --------------------------------

function filterName() {
  return $('filter').value.trim().toUpperCase();
}

function applyFilter() {
  const name = filterName();
  const known = name === '' || view.natives.has(name);
  $('filter').classList.toggle('invalid', !known);
  $('filter-message').textContent = known ? '' : `no native is named ${name}`;
  view.filter = known ? name : '';
  for (const row of document.querySelectorAll('.events tbody tr')) {
    row.hidden = view.filter !== '' && row.dataset.native !== view.filter;
  }
}

function selectEvent(index) {
  view.selected = index;
  showSelection();
}

function showSelection() {
  for (const row of document.querySelectorAll('.events tbody tr')) {
    row.classList.toggle('selected', Number(row.dataset.index) === view.selected);
  }
  const run = view.runs[0];
  const event = view.selected === null ? undefined : run.events.events[view.selected];
  $('record').hidden = event === undefined;
  if (event === undefined) {
    return;
  }
  const row = document.querySelector(`.events[data-run="0"] tr[data-index="${view.selected}"]`);
  row?.scrollIntoView({block: 'nearest'});
  const line = run.events.firstLine + view.selected;
  $('record-title').textContent = event.event === 'native'
    ? `${event.name ?? event.hash} (${event.hash}), frame ${event.frame}, trace line ${line}`
    : `${event.event}, frame ${event.frame}, trace line ${line}`;
  const words = $('record-words').querySelector('tbody');
  words.replaceChildren();
  const kinds = event.event === 'native' ? view.natives.get(event.name)?.args ?? [] : [];
  (event.slots ?? []).forEach((slot, i) => {
    const row = document.createElement('tr');
    cell(row, String(i));
    cell(row, slot);
    cell(row, kinds[i] ?? '');
    cell(row, event.args ? JSON.stringify(event.args[i]) : '');
    words.append(row);
  });
  $('record-words').hidden = !event.slots || event.slots.length === 0;
  $('record-line').textContent = run.events.lines[view.selected];
}

// The native to search for: the filter's, or that of the chosen call.
function searchedNative() {
  if (view.filter !== '') {
    return view.filter;
  }
  const event = view.selected === null ? null : view.runs[0].events.events[view.selected];
  return event && event.event === 'native' ? event.name : null;
}

async function findCall(direction) {
  const native = searchedNative();
  if (!native) {
    setStatus('name a native in the filter, or choose a call, to search for');
    return;
  }
  try {
    const params = new URLSearchParams({native, from: String(view.frame), direction});
    const found = await getJson(`/api/runs/0/calls?${params}`);
    if (found.frame === null) {
      setStatus(`no ${direction === 'next' ? 'later' : 'earlier'} call of ${native}`);
      return;
    }
    setStatus('');
    goTo(found.frame);
  } catch (error) {
    setStatus(error.message);
  }
}

// ---- timeline -------------------------------------------------------------

const chart = {left: 96, right: 12, lanes: []};
const laneLayout = [
  {key: 'time_scale', label: 'time scale', height: 34, colour: '#2858c8', kind: 'line'},
  {key: 'meter', label: 'special meter', height: 34, colour: '#c4a014', kind: 'line'},
  {key: 'view_height', label: 'camera height', height: 34, colour: '#c83c3c', kind: 'line'},
  {key: 'tint', label: 'tint', height: 10, colour: '#00af64', kind: 'band'},
  {key: 'flash', label: 'flash', height: 10, colour: '#f59614', kind: 'band'},
];
const keyColours = ['#d66028', '#3c6ec8', '#9646aa', '#28968c'];

function frameX(frame, width) {
  const span = Math.max(1, view.last - view.first);
  return chart.left + (frame - view.first) / span * (width - chart.left - chart.right);
}

function xFrame(x, width) {
  const span = Math.max(1, view.last - view.first);
  return view.first + (x - chart.left) / (width - chart.left - chart.right) * span;
}

function laneRange(key) {
  let low = Infinity;
  let high = -Infinity;
  for (const run of view.runs) {
    for (const bucket of run.timeline[key]) {
      if (bucket) {
        low = Math.min(low, bucket[0]);
        high = Math.max(high, bucket[1]);
      }
    }
  }
  if (key !== 'view_height') {
    low = Math.min(low, 0);
  }
  if (!(low <= high)) {
    return [0, 1];
  }
  return high - low < 1e-6 ? [low - 0.5, high + 0.5] : [low, high];
}

function drawLine(context, run, lane, top, width, dashed) {
  const [low, high] = laneRange(lane.key);
  const y = (value) => top + lane.height - 2 - (value - low) / (high - low) * (lane.height - 4);
  context.strokeStyle = lane.colour;
  context.globalAlpha = dashed ? 0.55 : 1;
  context.setLineDash(dashed ? [4, 3] : []);
  context.lineWidth = 1.4;
  context.beginPath();
  let drawing = false;
  run.timeline[lane.key].forEach((bucket, i) => {
    if (!bucket) {
      drawing = false;
      return;
    }
    const frame = run.timeline.first + i * run.timeline.step;
    const x = frameX(frame, width);
    if (!drawing) {
      context.moveTo(x, y(bucket[0]));
      drawing = true;
    }
    context.lineTo(x, y(bucket[0]));
    if (bucket[1] !== bucket[0]) {
      context.lineTo(x, y(bucket[1]));
    }
  });
  context.stroke();
  context.setLineDash([]);
  context.globalAlpha = 1;
}

function drawBands(context, run, values, top, height, colour, width, bit) {
  context.fillStyle = colour;
  const step = run.timeline.step;
  values.forEach((value, i) => {
    const on = bit === undefined ? value !== null && value !== 0 : (value & bit) !== 0;
    if (on) {
      const frame = run.timeline.first + i * step;
      const x = frameX(frame, width);
      context.fillRect(x, top, Math.max(1, frameX(frame + step, width) - x), height);
    }
  });
}

function drawTimeline() {
  const canvas = $('timeline');
  const scale = window.devicePixelRatio || 1;
  const width = canvas.clientWidth;
  const height = canvas.clientHeight;
  if (canvas.width !== Math.round(width * scale) || canvas.height !== Math.round(height * scale)) {
    canvas.width = Math.round(width * scale);
    canvas.height = Math.round(height * scale);
  }
  const context = canvas.getContext('2d');
  context.setTransform(scale, 0, 0, scale, 0, 0);
  context.clearRect(0, 0, width, height);
  context.font = '11px system-ui, sans-serif';
  context.textBaseline = 'middle';
  const keys = view.runs[0].timeline.keys;
  const rows = view.runs.length;
  let top = 6;
  for (const lane of laneLayout) {
    context.fillStyle = '#f5f6f9';
    context.fillRect(chart.left, top, width - chart.left - chart.right, lane.height);
    context.fillStyle = '#686c74';
    context.fillText(lane.label, 6, top + lane.height / 2);
    view.runs.forEach((run, r) => {
      if (lane.kind === 'line') {
        drawLine(context, run, lane, top, width, r === 1);
      } else {
        const share = lane.height / rows;
        drawBands(context, run, run.timeline[lane.key], top + r * share, share, lane.colour, width);
      }
    });
    top += lane.height + 4;
  }
  keys.forEach((name, k) => {
    context.fillStyle = '#686c74';
    context.fillText(`${name} read down`, 6, top + 4);
    view.runs.forEach((run, r) => {
      const share = 8 / rows;
      drawBands(context, run, run.timeline.keys_down, top + r * share, share, keyColours[k], width, 1 << k);
    });
    top += 11;
  });
  divergencePlaces().forEach((place, i) => {
    const x = frameX(place.frame, width);
    context.fillStyle = i === 0 ? '#b3261e' : '#e08a84';
    context.fillRect(x - 1, 0, 2, height);
    context.beginPath();
    context.moveTo(x - 6, 0);
    context.lineTo(x + 6, 0);
    context.lineTo(x, 8);
    context.fill();
  });
  const x = frameX(view.frame, width);
  context.fillStyle = '#282a30';
  context.fillRect(x - 0.75, 0, 1.5, height);
  context.fillText(String(view.frame), Math.min(x + 4, width - 40), height - 7);
}

function watchTimeline() {
  const canvas = $('timeline');
  const pick = (event) => goTo(xFrame(event.offsetX, canvas.clientWidth));
  canvas.addEventListener('pointerdown', (event) => {
    canvas.setPointerCapture(event.pointerId);
    pick(event);
  });
  canvas.addEventListener('pointermove', (event) => {
    if (event.buttons & 1) {
      pick(event);
    }
  });
  window.addEventListener('resize', drawTimeline);
}

// ---- two runs ---------------------------------------------------------------

// The places of the divergence that are in a frame: the first, then the request it caused.
function divergencePlaces() {
  if (!view.divergence) {
    return [];
  }
  return [view.divergence.first, view.divergence.request].filter((place) => place && place.frame !== null);
}

function showDivergence() {
  document.body.classList.add('two-runs');
  const {first, request} = view.divergence ?? {};
  $('go-divergence').hidden = false;
  $('go-divergence').disabled = !first || first.frame === null;
  $('go-request').hidden = !request || request.frame === null;
  $('divergence').textContent = first
    ? `A and B part at ${first.words}${request ? `; ${request.words}` : ''}`
    : 'A and B agree';
}

// ---- set-up ---------------------------------------------------------------

function buildPictures() {
  const pictures = $('pictures');
  view.runs.forEach((run, i) => {
    const figure = document.createElement('figure');
    const img = document.createElement('img');
    img.alt = `picture of the chosen frame of ${run.name}`;
    img.dataset.run = String(i);
    const caption = document.createElement('figcaption');
    figure.append(img, caption);
    pictures.append(figure);
    run.picture = {img, caption, wanted: null, loading: false};
  });
}

function watchControls() {
  const typedFrame = () => {
    const frame = Number($('frame').value);
    if ($('frame').value.trim() !== '' && Number.isFinite(frame)) {
      goTo(frame);
    }
  };
  $('frame').addEventListener('change', typedFrame);
  $('frame').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      typedFrame();
    }
  });
  $('previous-frame').addEventListener('click', () => goTo(view.frame - 1));
  $('next-frame').addEventListener('click', () => goTo(view.frame + 1));
  $('filter').addEventListener('input', applyFilter);
  $('previous-call').addEventListener('click', () => findCall('previous'));
  $('next-call').addEventListener('click', () => findCall('next'));
  $('go-divergence').addEventListener('click', () =>
    goTo(view.divergence.first.frame, {select: view.divergence.first.event}));
  $('go-request').addEventListener('click', () =>
    goTo(view.divergence.request.frame, {select: view.divergence.request.event}));
  document.addEventListener('keydown', (event) => {
    if (event.target instanceof HTMLInputElement || event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    const steps = {ArrowLeft: -1, ArrowRight: 1, PageUp: -30, PageDown: 30};
    if (event.key in steps) {
      event.preventDefault();
      goTo(view.frame + steps[event.key] * (event.shiftKey ? 10 : 1));
    } else if (event.key === 'Home') {
      goTo(view.first);
    } else if (event.key === 'End') {
      goTo(view.last);
    }
  });
}

async function start() {
  try {
    const about = await getJson('/api/runs');
    view.natives = new Map(about.natives.map((native) => [native.name, native]));
    view.divergence = about.divergence;
    view.runs = await Promise.all(about.runs.map(async (run, i) => ({
      ...run,
      timeline: await getJson(`/api/runs/${i}/timeline`),
      events: {frame: null, firstLine: 0, lines: [], events: []},
    })));
  } catch (error) {
    setStatus(error.message);
    return;
  }
  view.first = Math.min(...view.runs.map((run) => run.first));
  view.last = Math.max(...view.runs.map((run) => run.last));
  // Two runs are A and B, as the divergence's words call them.
  view.runs.forEach((run, i) => { run.label = view.runs.length === 2 ? `${'AB'[i]}: ${run.name}` : run.name; });
  $('runs').textContent = view.runs.map((run) => run.label).join(', ');
  $('frame').min = String(view.first);
  $('frame').max = String(view.last);
  $('frame-range').textContent = `of ${view.first} to ${view.last}`;
  $('native-names').append(...[...view.natives.keys()].map((name) => new Option(name)));
  if (view.runs.length === 2) {
    showDivergence();
  }
  buildPictures();
  watchControls();
  watchTimeline();
  view.frame = -1;
  goTo(frameFromHash());
}

start();
