// Which events of one run's frame stand for which of the other's: the longest
// common subsequence of the two event lists by kind and native, preferring
// events equal to the letter, so that one inserted or missing call pairs
// every other event with its own and marks only itself.

// Past this many cells of the table, events pair by their place in the frame.
const tableLimit = 1 << 22;

function eventKey(event) {
  if (event.event === 'native') {
    return `native ${event.name ?? event.hash}`;
  }
  return event.event === 'key' ? `key ${event.code}` : event.event;
}

// {aToB, bToA}: for each event the index of its partner in the other list, or -1.
export function alignEvents(a, b) {
  const n = a.events.length;
  const m = b.events.length;
  const aToB = new Int32Array(n).fill(-1);
  const bToA = new Int32Array(m).fill(-1);
  if ((n + 1) * (m + 1) > tableLimit) {
    for (let i = 0; i < Math.min(n, m); ++i) {
      aToB[i] = i;
      bToA[i] = i;
    }
    return {aToB, bToA};
  }
  const keysA = a.events.map(eventKey);
  const keysB = b.events.map(eventKey);
  // A pair counts 2, or 3 when the two lines are the same to the letter.
  const weight = (i, j) => (keysA[i] !== keysB[j] ? 0 : a.lines[i] === b.lines[j] ? 3 : 2);
  const width = m + 1;
  const best = new Int32Array((n + 1) * width);
  for (let i = n - 1; i >= 0; --i) {
    for (let j = m - 1; j >= 0; --j) {
      const skip = Math.max(best[(i + 1) * width + j], best[i * width + j + 1]);
      const w = weight(i, j);
      best[i * width + j] = w > 0 ? Math.max(skip, w + best[(i + 1) * width + j + 1]) : skip;
    }
  }
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    const w = weight(i, j);
    if (w > 0 && best[i * width + j] === w + best[(i + 1) * width + j + 1]) {
      aToB[i] = j;
      bToA[j] = i;
      ++i;
      ++j;
    } else if (best[(i + 1) * width + j] >= best[i * width + j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  return {aToB, bToA};
}
