// What the page knows, shared by its parts: the runs, the frame chosen, the
// event chosen and the filter; and the page's few ways to ask the server.

export const view = {
  runs: [],           // {name, first, last, pictures, timeline, picture, events, label}
  natives: new Map(), // name -> {args: [kinds], names: [argument names]}
  divergence: null,   // {first, request}: places as halvenor-sim diff finds them
  divergences: null,  // {ranges: [{from, to}], more}: every frame range where the runs differ
  first: 0,
  last: 0,
  frame: 0,
  selected: null,     // {run, index}: the chosen event of a run's table
  filter: [],         // the names of the natives the filter matches; empty shows all
};

export const $ = (id) => document.getElementById(id);

export function setStatus(text) {
  $('status').textContent = text;
}

export async function getJson(url, options = {}) {
  const response = await fetch(url, options);
  if (!response.ok) {
    throw new Error(`${url}: ${(await response.text()).trim()}`);
  }
  return response.json();
}

// A run's frames are numbered as the trace numbers them, so two runs (a
// windowed one among them) meet at the same frame number.
export function runHolds(run, frame) {
  return frame >= run.first && frame <= run.last;
}

// A value as the trace writes it: JSON, but with -0 kept apart from 0.
export function valueText(value) {
  if (Object.is(value, -0)) {
    return '-0';
  }
  if (Array.isArray(value)) {
    return `[${value.map(valueText).join(',')}]`;
  }
  if (value && typeof value === 'object') {
    return `{${Object.entries(value).map(([key, item]) => `${JSON.stringify(key)}:${valueText(item)}`).join(',')}}`;
  }
  return JSON.stringify(value);
}

// The places of the first divergence that are in a frame: the first, then the request it caused.
export function divergencePlaces() {
  if (!view.divergence) {
    return [];
  }
  return [view.divergence.first, view.divergence.request].filter((place) => place && place.frame !== null);
}
