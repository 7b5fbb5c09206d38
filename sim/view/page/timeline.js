// The timeline: lanes of the run's state over a window of frames that zooms
// (wheel, keys, buttons) and pans (shift-drag, shift-wheel), a ruler of frame
// ticks, a tooltip of the values under the pointer, lanes the user adds from
// any frame-state field or native argument, marks of the filtered natives'
// calls and, with two runs, the frame ranges where they differ.
import {$, divergencePlaces, getJson, setStatus, view} from '/state.js';

const chart = {left: 96, right: 12, ruler: 18};
const fixedLanes = [
  {key: 'time_scale', label: 'time scale', height: 30, colour: '#2858c8', kind: 'line'},
  {key: 'meter', label: 'special meter', height: 30, colour: '#c4a014', kind: 'line'},
  {key: 'view_height', label: 'camera height', height: 30, colour: '#c83c3c', kind: 'line'},
  {key: 'health', label: 'health', height: 26, colour: '#b3261e', kind: 'line'},
  {key: 'armour', label: 'armour', height: 26, colour: '#5a6470', kind: 'line'},
  {key: 'overlay', label: 'overlay on', height: 8, colour: '#2858c8', kind: 'band'},
  {key: 'tint', label: 'tint', height: 8, colour: '#00af64', kind: 'band'},
  {key: 'flash', label: 'flash', height: 8, colour: '#f59614', kind: 'band'},
];
const keyColours = ['#d66028', '#3c6ec8', '#9646aa', '#28968c'];
const pickedColours = ['#7a3db8', '#1f8a70', '#b85c1f', '#3d6fb8'];
const minimumSpan = 20;

const windowed = {from: 0, to: 0};  // the frames shown, first and last
const picked = [];                  // {path, label, colour, series: [per run]}
let marks = null;                   // per run: buckets holding a call of the filtered natives
let onPick = () => {};
let fetching = 0;

export function watchTimeline(pick) {
  onPick = pick;
  windowed.from = view.first;
  windowed.to = view.last;
  const canvas = $('timeline');
  let panning = null;
  canvas.addEventListener('pointerdown', (event) => {
    canvas.setPointerCapture(event.pointerId);
    if (event.shiftKey || event.offsetY > canvas.clientHeight - chart.ruler) {
      panning = {x: event.offsetX, from: windowed.from, to: windowed.to};
    } else {
      onPick(xFrame(event.offsetX));
    }
  });
  canvas.addEventListener('pointermove', (event) => {
    if (panning && event.buttons & 1) {
      const frames = (panning.x - event.offsetX) / plotWidth() * (panning.to - panning.from);
      setWindow(panning.from + frames, panning.to + frames);
    } else if (event.buttons & 1) {
      onPick(xFrame(event.offsetX));
    }
    showTooltip(event);
  });
  canvas.addEventListener('pointerup', () => { panning = null; });
  canvas.addEventListener('pointerleave', () => { $('timeline-tip').hidden = true; });
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    if (event.shiftKey) {
      const frames = Math.sign(event.deltaY || event.deltaX) * 0.1 * (windowed.to - windowed.from);
      setWindow(windowed.from + frames, windowed.to + frames);
    } else {
      zoom(event.deltaY < 0 ? 0.8 : 1.25, xFrame(event.offsetX));
    }
  }, {passive: false});
  $('zoom-in').addEventListener('click', () => zoom(0.5, view.frame));
  $('zoom-out').addEventListener('click', () => zoom(2, view.frame));
  $('zoom-all').addEventListener('click', () => setWindow(view.first, view.last));
  $('add-lane').addEventListener('click', addLane);
  window.addEventListener('resize', () => askSeries());
  return askSeries();
}

// Zooms about a frame, which keeps its place on the screen.
export function zoom(factor, about) {
  const span = Math.max(minimumSpan, (windowed.to - windowed.from) * factor);
  const share = (about - windowed.from) / Math.max(1, windowed.to - windowed.from);
  setWindow(about - share * span, about - share * span + span);
}

export function timelineWindow() {
  return {...windowed};
}

function setWindow(from, to) {
  const span = Math.min(view.last - view.first, Math.max(minimumSpan, to - from));
  const start = Math.min(view.last - span, Math.max(view.first, Math.round(from)));
  windowed.from = start;
  windowed.to = Math.round(start + span);
  drawTimeline();
  askSeries();
}

// The frame shown must be in the window: the window follows it.
export function followFrame(frame) {
  if (frame < windowed.from || frame > windowed.to) {
    const span = windowed.to - windowed.from;
    setWindow(frame - span / 2, frame + span / 2);
  }
}

// ---- series from the server -------------------------------------------------

function query(extra = {}) {
  const buckets = String(Math.max(1, Math.round(plotWidth())));
  return new URLSearchParams({from: String(windowed.from), to: String(windowed.to), buckets, ...extra});
}

function inRun(run) {
  return windowed.to >= run.first && windowed.from <= run.last;
}

// The window's series of every run, its picked lanes and marks, then one drawing.
export async function askSeries() {
  const ask = ++fetching;
  const seriesOf = (run, i, path, extra = {}) => (inRun(run)
    ? getJson(`/api/runs/${i}/${path}?${query({...extra, from: String(Math.max(run.first, windowed.from)), to: String(Math.min(run.last, windowed.to))})}`)
    : Promise.resolve(null));
  try {
    const timelines = await Promise.all(view.runs.map((run, i) => seriesOf(run, i, 'timeline')));
    const lanes = await Promise.all(picked.map((lane) =>
      Promise.all(view.runs.map((run, i) => seriesOf(run, i, 'lane', {path: lane.path})))));
    const called = view.filter.length === 0 ? null
      : await Promise.all(view.runs.map((run, i) => seriesOf(run, i, 'marks', {natives: view.filter.join(',')})));
    if (ask !== fetching) {
      return;
    }
    view.runs.forEach((run, i) => { run.timeline = timelines[i]; });
    picked.forEach((lane, k) => { lane.series = lanes[k]; });
    marks = called;
  } catch (error) {
    setStatus(error.message);
  }
  drawTimeline();
}

async function addLane() {
  const path = $('lane-path').value.trim();
  if (path === '' || picked.some((lane) => lane.path === path)) {
    return;
  }
  try {
    await Promise.all(view.runs.map((run, i) => getJson(`/api/runs/${i}/lane?${query({path})}`)));
  } catch (error) {
    $('lane-message').textContent = error.message.replace(/^[^:]*: /, '');
    return;
  }
  $('lane-message').textContent = '';
  picked.push({path, label: path, colour: pickedColours[picked.length % pickedColours.length], series: []});
  $('lane-path').value = '';
  await askSeries();
}

// ---- drawing ------------------------------------------------------------------

function plotWidth() {
  return Math.max(1, $('timeline').clientWidth - chart.left - chart.right);
}

function frameX(frame) {
  const span = Math.max(1, windowed.to - windowed.from);
  return chart.left + (frame - windowed.from) / span * plotWidth();
}

function xFrame(x) {
  const span = Math.max(1, windowed.to - windowed.from);
  return windowed.from + (x - chart.left) / plotWidth() * span;
}

function bucketFrame(series, i) {
  return series.first + i * series.step;
}

function laneRange(seriesList, key) {
  let low = Infinity;
  let high = -Infinity;
  for (const series of seriesList) {
    for (const bucket of series?.[key] ?? []) {
      if (bucket) {
        low = Math.min(low, bucket[0]);
        high = Math.max(high, bucket[1]);
      }
    }
  }
  if (!(low <= high)) {
    return [0, 1];
  }
  return high - low < 1e-6 ? [low - 0.5, high + 0.5] : [low, high];
}

function drawLine(context, series, values, range, lane, top, dashed) {
  const [low, high] = range;
  const y = (value) => top + lane.height - 2 - (value - low) / (high - low) * (lane.height - 4);
  context.strokeStyle = lane.colour;
  context.globalAlpha = dashed ? 0.55 : 1;
  context.setLineDash(dashed ? [4, 3] : []);
  context.lineWidth = 1.4;
  context.beginPath();
  let drawing = false;
  values.forEach((bucket, i) => {
    if (!bucket) {
      drawing = false;
      return;
    }
    const x = frameX(bucketFrame(series, i));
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

function drawBands(context, series, values, top, height, colour, bit) {
  context.fillStyle = colour;
  values.forEach((value, i) => {
    const on = bit === undefined ? value !== null && value !== 0 : (value & bit) !== 0;
    if (on) {
      const frame = bucketFrame(series, i);
      const x = frameX(frame);
      context.fillRect(x, top, Math.max(1, frameX(frame + series.step) - x), height);
    }
  });
}

function drawLanes(context, lanes, seriesOf, width, top) {
  const rows = view.runs.length;
  for (const lane of lanes) {
    context.fillStyle = '#f5f6f9';
    context.fillRect(chart.left, top, width - chart.left - chart.right, lane.height);
    context.fillStyle = '#686c74';
    context.fillText(lane.label, 6, top + lane.height / 2);
    const all = view.runs.map((run, r) => seriesOf(lane, r));
    const range = laneRange(all, lane.key ?? 'values');
    all.forEach((series, r) => {
      if (!series) {
        return;
      }
      const values = series[lane.key ?? 'values'];
      if (lane.kind === 'band') {
        const share = lane.height / rows;
        drawBands(context, series, values, top + r * share, share, lane.colour);
      } else {
        drawLine(context, series, values, range, lane, top, r === 1);
      }
    });
    lane.top = top;
    top += lane.height + 3;
  }
  return top;
}

function drawKeys(context, top) {
  const keys = view.runs.find((run) => run.timeline)?.timeline.keys ?? [];
  keys.forEach((name, k) => {
    context.fillStyle = '#686c74';
    context.fillText(`${name} read down`, 6, top + 4);
    view.runs.forEach((run, r) => {
      if (run.timeline) {
        const share = 8 / view.runs.length;
        drawBands(context, run.timeline, run.timeline.keys_down, top + r * share, share, keyColours[k], 1 << k);
      }
    });
    top += 11;
  });
  return top;
}

function drawMarks(context, top) {
  if (!marks) {
    return top;
  }
  context.fillStyle = '#686c74';
  context.fillText('filter\'s calls', 6, top + 4);
  marks.forEach((series, r) => {
    if (series) {
      const share = 8 / view.runs.length;
      drawBands(context, series, series.values, top + r * share, share, '#282a30');
    }
  });
  return top + 11;
}

function drawDivergences(context, top, width) {
  if (!view.divergences) {
    return top;
  }
  context.fillStyle = '#686c74';
  context.fillText('A and B differ', 6, top + 4);
  context.fillStyle = '#b3261e';
  for (const range of view.divergences.ranges) {
    if (range.to >= windowed.from && range.from <= windowed.to) {
      const x = frameX(range.from);
      context.fillRect(x, top, Math.max(2, Math.min(width, frameX(range.to + 1)) - x), 8);
    }
  }
  return top + 11;
}

function niceStep(span, pixels) {
  const rough = span / Math.max(1, pixels / 90);
  const power = 10 ** Math.floor(Math.log10(Math.max(1, rough)));
  return [1, 2, 5, 10].map((m) => m * power).find((step) => step >= rough) ?? power * 10;
}

function drawRuler(context, width, height) {
  const top = height - chart.ruler;
  context.fillStyle = '#eceef2';
  context.fillRect(chart.left, top, width - chart.left - chart.right, chart.ruler);
  context.fillStyle = '#686c74';
  context.fillText(`frames ${windowed.from}–${windowed.to}`, 6, top + chart.ruler / 2);
  const step = niceStep(windowed.to - windowed.from, plotWidth());
  context.strokeStyle = '#9aa0aa';
  context.beginPath();
  for (let frame = Math.ceil(windowed.from / step) * step; frame <= windowed.to; frame += step) {
    const x = Math.round(frameX(frame)) + 0.5;
    context.moveTo(x, top);
    context.lineTo(x, top + 5);
    context.fillText(String(frame), x + 2, top + 11);
  }
  context.stroke();
}

export function drawTimeline() {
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
  let top = drawLanes(context, fixedLanes, (lane, r) => view.runs[r].timeline, width, 4);
  top = drawLanes(context, picked.map((lane) => ({...lane, height: 26, kind: 'line'})),
    (lane, r) => lane.series?.[r] ?? null, width, top);
  top = drawKeys(context, top);
  top = drawMarks(context, top);
  drawDivergences(context, top, width);
  drawRuler(context, width, height);
  context.save();
  context.beginPath();
  context.rect(chart.left, 0, width - chart.left - chart.right, height);
  context.clip();
  divergencePlaces().forEach((place, i) => {
    const x = frameX(place.frame);
    context.fillStyle = i === 0 ? '#b3261e' : '#e08a84';
    context.fillRect(x - 1, 0, 2, height - chart.ruler);
  });
  const x = frameX(view.frame);
  context.fillStyle = '#282a30';
  context.fillRect(x - 0.75, 0, 1.5, height - chart.ruler);
  context.restore();
  canvas.dataset.from = String(windowed.from);
  canvas.dataset.to = String(windowed.to);
  canvas.dataset.lanes = picked.map((lane) => lane.path).join(',');
}

// ---- the tooltip ----------------------------------------------------------------

function valueAt(series, key, frame) {
  if (!series) {
    return undefined;
  }
  const bucket = series[key]?.[Math.floor((frame - series.first) / series.step)];
  if (bucket === null || bucket === undefined) {
    return undefined;
  }
  return Array.isArray(bucket) ? (bucket[0] === bucket[1] ? `${bucket[0]}` : `${bucket[0]} to ${bucket[1]}`) : `${bucket}`;
}

function showTooltip(event) {
  const tip = $('timeline-tip');
  const frame = Math.round(xFrame(event.offsetX));
  if (event.offsetX < chart.left || frame < windowed.from || frame > windowed.to) {
    tip.hidden = true;
    return;
  }
  const lines = [`frame ${frame}`];
  const side = (r) => (view.runs.length === 2 ? ` ${'AB'[r]}` : '');
  for (const lane of fixedLanes.filter((lane) => lane.kind === 'line')) {
    view.runs.forEach((run, r) => {
      const value = valueAt(run.timeline, lane.key, frame);
      if (value !== undefined) {
        lines.push(`${lane.label}${side(r)}: ${value}`);
      }
    });
  }
  for (const lane of picked) {
    lane.series.forEach((series, r) => {
      const value = valueAt(series, 'values', frame);
      if (value !== undefined) {
        lines.push(`${lane.label}${side(r)}: ${value}`);
      }
    });
  }
  tip.textContent = lines.join('\n');
  tip.hidden = false;
  tip.style.left = `${Math.min(event.offsetX + 14, $('timeline').clientWidth - 220)}px`;
  tip.style.top = `${event.offsetY + 14}px`;
}
