// The live session's page: the newest picture as fast as it comes, the keys
// and the right mouse button sent to the plug-in as they change, the
// session's controls and world changes, and its latest calls.
'use strict';

const $ = (id) => document.getElementById(id);
const session = {token: null, frame: null, pictures: [], stopped: false, joined: 0};

// The browser's own names of the keys the plug-in listens to, as a scenario names them.
const keys = {F3: 'F3', F4: 'F4', Tab: 'TAB'};

async function post(path, params = {}) {
  const response = await fetch(`${path}?${new URLSearchParams(params)}`, {
    method: 'POST', headers: {'X-Player': session.token ?? ''},
  });
  if (!response.ok) {
    throw new Error((await response.text()).trim());
  }
  return response.json();
}

function heldKey(key, down) {
  post('/api/play/key', {key, down: down ? '1' : '0'}).catch((error) => { $('role').textContent = error.message; });
}

// ---- the picture --------------------------------------------------------------

// The picture of a frame after `frame` (any for null), or null when there is none yet.
async function fetchPicture(frame) {
  try {
    const after = frame === null ? {} : {after: String(frame)};
    const response = await fetch(`/api/play/picture.png?${new URLSearchParams(after)}`);
    if (!response.ok) {
      return null;
    }
    return {frame: Number(response.headers.get('X-Frame')), blob: await response.blob()};
  } catch (error) {
    return null;
  }
}

async function show(picture) {
  const live = $('live');
  const url = URL.createObjectURL(picture.blob);
  const shown = new Promise((resolve) => { live.onload = resolve; live.onerror = resolve; });
  const old = live.src;
  live.src = url;
  await shown;
  if (old.startsWith('blob:')) {
    URL.revokeObjectURL(old);
  }
  live.dataset.frame = String(picture.frame);
  session.frame = picture.frame;
  countPicture();
}

// Shows each picture as it comes, the next one asked for while this one is decoded.
async function pictures() {
  let next = fetchPicture(null);
  while (!session.stopped) {
    const picture = await next;
    if (!picture) {
      await new Promise((resolve) => setTimeout(resolve, 200));
      next = fetchPicture(session.frame);
      continue;
    }
    next = fetchPicture(picture.frame);
    await show(picture);
  }
}

function countPicture() {
  const now = performance.now();
  session.pictures.push(now);
  while (session.pictures[0] < now - 2000) {
    session.pictures.shift();
  }
  const rate = session.pictures.length > 1
    ? (session.pictures.length - 1) / ((now - session.pictures[0]) / 1000) : 0;
  $('rate').textContent = rate.toFixed(1);
  document.body.dataset.rate = rate.toFixed(1);
}

// ---- the state ----------------------------------------------------------------

async function watchState() {
  while (!session.stopped) {
    try {
      const response = await fetch('/api/play/state', {headers: {'X-Player': session.token ?? ''}});
      const state = await response.json();
      $('frame').textContent = state.frame ?? '–';
      $('time-scale').textContent = String(state.time_scale);
      $('pause').textContent = state.paused ? 'resume' : 'pause';
      $('step').disabled = !state.paused || !state.player;
      $('calls').replaceChildren(...state.calls.map((line) => {
        const call = JSON.parse(line);
        const item = document.createElement('li');
        item.textContent = callText(call);
        item.dataset.frame = String(call.frame);
        return item;
      }));
      showRole(state.player);
      if (!state.player && performance.now() - session.joined > 5000) {
        await join();
      }
      if (state.stopped) {
        session.stopped = true;
        $('role').textContent = 'the session has stopped: its run folder is being written';
        document.body.dataset.stopped = 'true';
      }
    } catch (error) {
      $('role').textContent = 'the session has ended';
      session.stopped = true;
      document.body.dataset.stopped = 'true';
    }
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

// A trace event in a line: a native's name, arguments and result; a key's code and state.
function callText(call) {
  if (call.event === 'native') {
    const result = 'error' in call ? `error ${call.error}` : JSON.stringify(call.result);
    return `${call.name}(${call.args.map((arg) => JSON.stringify(arg)).join(', ')}) → ${result}`;
  }
  if (call.event === 'key') {
    return `key ${call.code} ${call.down ? 'down' : 'up'}`;
  }
  if (call.event === 'wait') {
    return `wait ${call.ms} ms`;
  }
  return call.event;
}

function showRole(player) {
  $('role').textContent = player ? 'you play: click the picture, then F3, F4, TAB; hold the right mouse button on it to aim'
    : 'another page is the player: this one watches';
  $('role').classList.toggle('watching', !player);
  document.body.dataset.role = player ? 'player' : 'watcher';
  for (const control of document.querySelectorAll('#controls button, #controls select, #change button')) {
    if (control.id !== 'step') {
      control.disabled = !player;
    }
  }
}

// ---- the player's input ---------------------------------------------------------

function watchInput() {
  const down = new Set();
  const change = (event, isDown) => {
    const key = keys[event.key];
    if (!key) {
      return;
    }
    // The browser's own F3 (find), F4 and TAB (focus) would take the key from the plug-in.
    event.preventDefault();
    if (isDown !== down.has(key)) {
      isDown ? down.add(key) : down.delete(key);
      heldKey(key, isDown);
    }
  };
  document.addEventListener('keydown', (event) => {
    if (!(event.target instanceof HTMLInputElement)) {
      change(event, true);
    }
  });
  document.addEventListener('keyup', (event) => change(event, false));
  const live = $('live');
  let aiming = false;
  const aim = (isDown) => {
    if (aiming !== isDown) {
      aiming = isDown;
      heldKey('RIGHT_MOUSE', isDown);
    }
  };
  live.addEventListener('contextmenu', (event) => event.preventDefault());
  live.addEventListener('pointerdown', (event) => {
    live.focus();
    if (event.button === 2) {
      live.setPointerCapture(event.pointerId);
      aim(true);
    }
  });
  live.addEventListener('pointerup', (event) => {
    if (event.button === 2) {
      aim(false);
    }
  });
  window.addEventListener('blur', () => {
    for (const key of down) {
      heldKey(key, false);
    }
    down.clear();
    aim(false);
  });
}

function watchControls() {
  const act = (params) => post('/api/play/control', params).catch((error) => { $('role').textContent = error.message; });
  $('pause').addEventListener('click', () => act({action: $('pause').textContent === 'pause' ? 'pause' : 'resume'}));
  $('step').addEventListener('click', () => act({action: 'step'}));
  $('clock').addEventListener('change', () => act({action: 'clock', clock: $('clock').value}));
  $('stop').addEventListener('click', () => act({action: 'stop'}));
  $('change').addEventListener('submit', async (event) => {
    event.preventDefault();
    const values = Object.fromEntries([...new FormData($('change'))].filter(([, value]) => value !== ''));
    try {
      await post('/api/play/change', values);
      $('change-message').textContent = '';
      $('change').reset();
    } catch (error) {
      $('change-message').textContent = error.message;
    }
  });
}

// The first page to join plays; another plays once the player has been gone a while.
async function join() {
  const joined = await post('/api/play/join');
  session.token = joined.token ?? null;
  session.joined = performance.now();
  showRole(joined.player);
}

async function start() {
  await join();
  watchInput();
  watchControls();
  pictures();
  watchState();
}

start();
