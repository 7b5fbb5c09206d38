// The viewer's page: a timeline of the run (or of two runs), the pictures and
// the trace events of the frame chosen, served by halvenor-sim view.
import {askPictures, buildPictures, drawOutlines} from '/pictures.js';
import {askEvents, selectedEvent, showSelection, watchEvents} from '/events.js';
import {askSeries, drawTimeline, followFrame, watchTimeline, zoom} from '/timeline.js';
import {$, getJson, setStatus, view} from '/state.js';

// ---- frames ---------------------------------------------------------------

function clampFrame(frame) {
  return Math.min(view.last, Math.max(view.first, Math.round(frame)));
}

// Shows a frame; asking again for the frame shown, with no event to choose,
// changes nothing, so that its table is drawn once for one navigation.
function goTo(frame, options = {}) {
  const target = clampFrame(frame);
  const moved = target !== view.frame;
  if (!moved && options.select === undefined) {
    return;
  }
  view.frame = target;
  $('frame').value = String(target);
  history.replaceState(null, '', `#frame=${target}`);
  // A new frame drops the chosen event unless the caller chooses one.
  if (options.select !== undefined) {
    view.selected = options.select;
  } else if (moved) {
    view.selected = null;
  }
  followFrame(target);
  drawTimeline();
  askPictures();
  if (moved) {
    askEvents(target).then(drawOutlines);
  } else {
    showSelection();
    drawOutlines();
  }
}

function frameFromHash() {
  const match = /^#frame=(\d+)$/.exec(location.hash);
  return match ? Number(match[1]) : view.first;
}

// ---- searching the runs ---------------------------------------------------

// The native to search for: the filter's, or that of the chosen call.
function searchedNatives() {
  if (view.filter.length > 0) {
    return view.filter;
  }
  const event = selectedEvent();
  return event && event.event === 'native' && event.name ? [event.name] : [];
}

// The nearest frame in either run that calls one of the natives.
async function findCall(direction) {
  const natives = searchedNatives();
  if (natives.length === 0) {
    setStatus('name a native in the filter, or choose a call, to search for');
    return;
  }
  try {
    const asks = view.runs.flatMap((run, i) => natives.map((native) => {
      const params = new URLSearchParams({native, from: String(view.frame), direction});
      return getJson(`/api/runs/${i}/calls?${params}`);
    }));
    const frames = (await Promise.all(asks)).map((found) => found.frame).filter((frame) => frame !== null);
    const named = natives.length === 1 ? natives[0] : `the ${natives.length} natives the filter names`;
    if (frames.length === 0) {
      setStatus(`no ${direction === 'next' ? 'later' : 'earlier'} call of ${named}`);
      return;
    }
    setStatus('');
    goTo(direction === 'next' ? Math.min(...frames) : Math.max(...frames));
  } catch (error) {
    setStatus(error.message);
  }
}

// ---- two runs ---------------------------------------------------------------

function placeSelection(place) {
  return {run: 0, index: place.event};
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
  const ranges = view.divergences?.ranges ?? [];
  $('divergence-list').hidden = ranges.length === 0;
  $('divergence-count').textContent = ranges.length === 0 ? ''
    : `${ranges.length}${view.divergences.more ? '+' : ''} frame ${ranges.length === 1 ? 'range differs' : 'ranges differ'}`;
}

// The divergent range before or after the frame shown.
function stepDivergence(direction) {
  const ranges = view.divergences?.ranges ?? [];
  const range = direction > 0 ? ranges.find((r) => r.from > view.frame)
    : [...ranges].reverse().find((r) => r.to < view.frame || (r.from < view.frame && r.to >= view.frame));
  if (!range) {
    setStatus(`no ${direction > 0 ? 'later' : 'earlier'} frame where A and B differ`);
    return;
  }
  setStatus(`A and B differ in frames ${range.from} to ${range.to}`);
  goTo(range.from);
}

// ---- set-up ---------------------------------------------------------------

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
  $('previous-call').addEventListener('click', () => findCall('previous'));
  $('next-call').addEventListener('click', () => findCall('next'));
  $('go-divergence').addEventListener('click', () =>
    goTo(view.divergence.first.frame, {select: placeSelection(view.divergence.first)}));
  $('go-request').addEventListener('click', () =>
    goTo(view.divergence.request.frame, {select: placeSelection(view.divergence.request)}));
  $('previous-divergence').addEventListener('click', () => stepDivergence(-1));
  $('next-divergence').addEventListener('click', () => stepDivergence(1));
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
    } else if (event.key === '+' || event.key === '=') {
      zoom(0.5, view.frame);
    } else if (event.key === '-') {
      zoom(2, view.frame);
    }
  });
}

async function start() {
  try {
    const about = await getJson('/api/runs');
    view.natives = new Map(about.natives.map((native) => [native.name, native]));
    view.divergence = about.divergence;
    view.divergences = about.divergences;
    view.runs = await Promise.all(about.runs.map(async (run, i) => ({
      ...run,
      handles: await getJson(`/api/runs/${i}/handles`),
      timeline: null,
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
  watchEvents({chosen: drawOutlines, filtered: askSeries});
  watchTimeline(goTo);
  view.frame = -1;
  goTo(frameFromHash());
}

start();
