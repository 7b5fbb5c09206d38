// The pictures of the chosen frame, one per run, drawn again by the server
// from each run's replay kit (or, for a replay's folder, from its trace); with two runs a third, their difference, with
// the differing pixels in red; and the chosen DRAW_RECT or DRAW_SPRITE
// outlined where it lands on the picture.
import {partnerOf, selectedEvent} from '/events.js';
import {$, runHolds, view} from '/state.js';

export function buildPictures() {
  const pictures = $('pictures');
  view.runs.forEach((run, i) => {
    const figure = document.createElement('figure');
    const frame = document.createElement('div');
    frame.className = 'picture';
    const img = document.createElement('img');
    img.alt = `picture of the chosen frame of ${run.name}`;
    img.dataset.run = String(i);
    const outline = document.createElement('canvas');
    outline.className = 'outline';
    outline.width = 1280;
    outline.height = 720;
    frame.append(img, outline);
    const caption = document.createElement('figcaption');
    figure.append(frame, caption);
    pictures.append(figure);
    run.picture = {img, outline, caption, wanted: null, loading: false};
  });
  if (view.runs.length === 2) {
    const figure = document.createElement('figure');
    figure.id = 'difference-figure';
    const canvas = document.createElement('canvas');
    canvas.id = 'difference';
    canvas.width = 1280;
    canvas.height = 720;
    const caption = document.createElement('figcaption');
    caption.id = 'difference-caption';
    figure.append(canvas, caption);
    pictures.append(figure);
  }
}

// One picture on its way per run: while it is drawn the cursor may move on,
// and only the frame wanted last is asked for next.
export function askPictures() {
  for (const [i, run] of view.runs.entries()) {
    run.picture.wanted = view.frame;
    if (!run.picture.loading) {
      loadPicture(i);
    }
  }
  drawDifference();
}

function loadPicture(i) {
  const run = view.runs[i];
  const picture = run.picture;
  const frame = picture.wanted;
  const figure = picture.img.closest('figure');
  if (!runHolds(run, frame) || !run.pictures) {
    picture.img.removeAttribute('src');
    picture.img.dataset.frame = '';
    picture.caption.textContent = run.pictures ? `${run.label}: no frame ${frame} in this run`
      : `${run.label}: frame ${frame}: no picture, the run folder keeps no replay kit`;
    figure.dataset.settled = String(frame);
    drawDifference();
    return;
  }
  if (picture.img.dataset.frame === String(frame)) {
    return;
  }
  picture.loading = true;
  figure.dataset.settled = '';
  picture.img.classList.add('stale');
  picture.caption.textContent = `${run.label}: drawing frame ${frame}…`;
  const settle = (words) => {
    picture.loading = false;
    picture.caption.textContent = words;
    figure.dataset.settled = String(frame);
    if (picture.wanted !== frame) {
      loadPicture(i);
    } else {
      drawDifference();
    }
  };
  picture.img.onload = () => {
    picture.img.dataset.frame = String(frame);
    picture.img.classList.remove('stale');
    settle(`${run.label}: frame ${frame}${sourceWords[run.picture_source] ?? ''}`);
  };
  picture.img.onerror = () => settle(`${run.label}: frame ${frame} could not be drawn`);
  picture.img.src = `/api/runs/${i}/frames/${frame}/picture.png`;
}

// What a picture drawn from a trace lacks, said beside it.
const sourceWords = {
  trace: ', drawn from the world\'s state in the trace: the other characters are not in it',
  draws: ': the overlay\'s draws on a plain backdrop, the recording holds no world state',
};

function pixelsOf(img) {
  const canvas = document.createElement('canvas');
  canvas.width = img.naturalWidth;
  canvas.height = img.naturalHeight;
  const context = canvas.getContext('2d', {willReadFrequently: true});
  context.drawImage(img, 0, 0);
  return context.getImageData(0, 0, canvas.width, canvas.height);
}

// A's picture greyed and faded, with every pixel where B's differs in red.
function drawDifference() {
  const canvas = $('difference');
  if (!canvas) {
    return;
  }
  const [a, b] = view.runs.map((run) => run.picture.img);
  const frame = String(view.frame);
  const ready = [a, b].every((img) => img.dataset.frame === frame && img.complete && img.naturalWidth > 0);
  canvas.dataset.frame = '';
  if (!ready) {
    $('difference-caption').textContent = `difference: frame ${frame} is in only one run, or not drawn yet`;
    canvas.getContext('2d').clearRect(0, 0, canvas.width, canvas.height);
    return;
  }
  const left = pixelsOf(a);
  const right = pixelsOf(b);
  const out = new ImageData(left.width, left.height);
  let differing = 0;
  for (let p = 0; p < left.data.length; p += 4) {
    const same = left.data[p] === right.data[p] && left.data[p + 1] === right.data[p + 1] &&
      left.data[p + 2] === right.data[p + 2] && left.data[p + 3] === right.data[p + 3];
    if (same) {
      const grey = 170 + (left.data[p] * 0.3 + left.data[p + 1] * 0.59 + left.data[p + 2] * 0.11) / 3;
      out.data.fill(grey, p, p + 3);
    } else {
      out.data[p] = 230;
      ++differing;
    }
    out.data[p + 3] = 255;
  }
  canvas.width = left.width;
  canvas.height = left.height;
  canvas.getContext('2d').putImageData(out, 0, 0);
  canvas.dataset.frame = frame;
  canvas.dataset.differing = String(differing);
  $('difference-caption').textContent = differing === 0 ? `difference: frame ${frame}: the pictures are the same`
    : `difference: frame ${frame}: ${differing} pixels differ (red)`;
}

// Where a draw call lands: its centre and size in fractions of the screen.
function drawnBox(event) {
  if (event?.event !== 'native' || !Array.isArray(event.args)) {
    return null;
  }
  const at = {DRAW_RECT: 0, DRAW_SPRITE: 1}[event.name];
  if (at === undefined) {
    return null;
  }
  const [x, y, width, height] = event.args.slice(at, at + 4);
  return [x, y, width, height].every(Number.isFinite) ? {x, y, width, height} : null;
}

// The chosen event, and its partner in the other run, outlined on their pictures.
export function drawOutlines() {
  const selected = view.selected;
  view.runs.forEach((run, r) => {
    const canvas = run.picture.outline;
    const context = canvas.getContext('2d');
    context.clearRect(0, 0, canvas.width, canvas.height);
    canvas.dataset.outlined = '';
    if (selected === null) {
      return;
    }
    const index = r === selected.run ? selected.index : partnerOf(selected.run, selected.index);
    const event = r === selected.run ? selectedEvent() : run.events.events[index ?? -1];
    const box = drawnBox(event);
    if (!box) {
      return;
    }
    context.strokeStyle = '#ff00c8';
    context.lineWidth = 3;
    context.setLineDash([8, 4]);
    const w = box.width * canvas.width;
    const h = box.height * canvas.height;
    context.strokeRect(box.x * canvas.width - w / 2, box.y * canvas.height - h / 2, w, h);
    canvas.dataset.outlined = event.name;
  });
}
