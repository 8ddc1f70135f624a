// The script of the coverage report's page (index.html), embedded into the
// page when zarvo is built. It draws the heat map and the share of complete
// lakes per year from the data the page carries (ZARVO), finds the longest
// period in which every lake is complete at the share of days the reader
// sets, and plots a lake with dygraphs when it is opened, loading its data
// from lakes/part-NNN.js by a script element (a page opened from a file may
// not fetch() files beside it).
/* global ZARVO, Dygraph */
(function() {
'use strict';
function bytesOf(base64) {
  const text = atob(base64 || '');
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}
const D = ZARVO;
// The figures of the lakes' years, nine 16-bit numbers each (little-endian).
const CELLS = bytesOf(D.cells);
D.cells = new Uint16Array(CELLS.buffer, 0, CELLS.length >> 1);
const Y = D.days.length, L = D.lakes.length, F = 9;
// The survey's symbols, then P: a day the supplementary file filled
// (provisional data).
const SYM = 'ABDERP';
const SYM_NAME = {
  A: 'A partial day',
  B: 'B backwater or ice',
  D: 'D dry',
  E: 'E estimated',
  R: 'R revised',
  P: 'P provisional, from the supplementary file',
};
const SYM_COLOUR = {
  A: '#7b3294',
  B: '#2166ac',
  D: '#8c510a',
  E: '#e08214',
  R: '#4d4d4d',
  P: '#1b7837'
};
const MISSING_COLOUR = '#d73027';
const dpr = window.devicePixelRatio || 1;

// Classes of completeness: most records are nearly complete, so the classes
// are finer near 100%.
const CLASSES = [
  [1, '#006837', '100%'],
  [0.99, '#31a354', '\u2265 99%'],
  [0.95, '#a1d99b', '\u2265 95%'],
  [0.9, '#ffffbf', '\u2265 90%'],
  [0.75, '#fdae61', '\u2265 75%'],
  [0.5, '#f46d43', '\u2265 50%'],
  [1e-9, '#d73027', 'some'],
  [0, '#67001f', 'none'],
];
(function legend() {
  const box = document.getElementById('legend');
  CLASSES.forEach(function(c) {
    const item = document.createElement('span');
    item.className = 'class';
    const sw = document.createElement('span');
    sw.className = 'swatch';
    sw.style.background = c[1];
    item.appendChild(sw);
    item.appendChild(document.createTextNode(c[2]));
    box.appendChild(item);
  });
})();

// The run's calendar: every fourth year has 366 days.
const S_DAY = [1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335];
function dateOf(year, d) {
  const extra = year % 4 === 0 ? 1 : 0;
  let m = 12;
  while (m > 1 && d < S_DAY[m - 1] + (m >= 3 ? extra : 0)) --m;
  const day = d - S_DAY[m - 1] - (m >= 3 ? extra : 0) + 1;
  return String(year).padStart(4, '0') + '-' + String(m).padStart(2, '0') + '-' +
      String(day).padStart(2, '0');
}
// The time of day d of a year on the plots' axis. A year of 366 days that
// the Gregorian calendar gives 365 (1900, 2100) has its day 60, 29
// February, at noon of the 28th.
const DAY_MS = 86400000;
function timeOf(year, d) {
  const start = Date.UTC(year, 0, 1);
  const gregorianLeap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  if (year % 4 !== 0 || gregorianLeap || d < 60) return start + (d - 1) * DAY_MS;
  if (d === 60) return start + 58 * DAY_MS + DAY_MS / 2;
  return start + (d - 2) * DAY_MS;
}
function setSize(canvas, w, h) {
  canvas.width = Math.round(w * dpr);
  canvas.height = Math.round(h * dpr);
  canvas.style.width = w + 'px';
  canvas.style.height = h + 'px';
  const g = canvas.getContext('2d');
  g.setTransform(dpr, 0, 0, dpr, 0, 0);
  return g;
}
function lakeLabel(lake) {
  return 'Lake ' + lake.n + ' (' + (lake.id || 'no identifier') +
      (lake.name ? ', ' + lake.name : '') + ')';
}

// ---- The years to pick: per year, the lakes counted with at least
// `percent` % of their days with a value; the longest run of years with all
// of them. A lake is counted when its box in the table of the lakes is
// ticked: at first every lake with a flow on some day of the run.
// A run of no year has no day to have a flow on.
const noFlow = new Array(L).fill(Y > 0);
for (let u = 0; u < L; ++u) {
  for (let y = 0; y < Y && noFlow[u]; ++y) {
    const o = (u * Y + y) * F;
    if (D.cells[o] > 0 || D.cells[o + 8] > 0) noFlow[u] = false;
  }
}
const counted = noFlow.map(function(none) {
  return !none;
});
let countedLakes = counted.filter(Boolean).length;
function completeCounts(percent) {
  const counts = new Array(Y).fill(0);
  for (let u = 0; u < L; ++u) {
    if (!counted[u]) continue;
    for (let y = 0; y < Y; ++y) {
      if (D.cells[(u * Y + y) * F] * 100 >= percent * D.days[y]) ++counts[y];
    }
  }
  return counts;
}
function longestPeriod(counts) {
  let best = null, start = -1;
  for (let y = 0; y < Y; ++y) {
    if (countedLakes > 0 && counts[y] === countedLakes) {
      if (start < 0) start = y;
      if (!best || y - start > best[1] - best[0]) best = [start, y];
    } else {
      start = -1;
    }
  }
  return best;
}
function span(first, last) {
  return first === last ? String(first) : first + '-' + last;
}
// "lake 4", "lakes 4 and 9", "lakes 1, 2, ..., 8 and 3 more".
function lakeNumbers(numbers) {
  const named = numbers.slice(0, 8);
  let text = (numbers.length === 1 ? 'lake ' : 'lakes ');
  named.forEach(function(n, i) {
    if (i > 0) text += i + 1 === named.length && named.length === numbers.length ? ' and ' : ', ';
    text += n;
  });
  if (named.length < numbers.length) text += ' and ' + (numbers.length - named.length) + ' more';
  return text;
}
// The sentence the run prints last, while the lakes without any flow are
// the ones left out; else of the lakes ticked.
function periodSentence(percent, best) {
  const share = 'at least ' + percent + '% of its days with a value';
  if (L === 0) return 'No lake is in the report.';
  const left = [];
  let asRun = true;
  for (let u = 0; u < L; ++u) {
    if (!counted[u]) left.push(D.lakes[u].n);
    if (counted[u] === noFlow[u]) asRun = false;
  }
  if (countedLakes === 0) {
    return asRun ? 'No lake has a flow on any day of the run.' :
                   'No lake is counted: tick lakes in the table of the lakes.';
  }
  const every =
      left.length === 0 ? 'every lake' : (asRun ? 'every lake with flows' : 'every lake counted');
  const leftText = left.length === 0 ?
      '' :
      '; left out: ' + left.length + (left.length === 1 ? ' lake ' : ' lakes ') +
          (asRun ? 'without any flow' : 'not ticked') + ' (' + lakeNumbers(left) + ')';
  if (!best) return 'No year in which ' + every + ' has ' + share + leftText + '.';
  const years = best[1] - best[0] + 1;
  return 'E' + every.slice(1) + ' has ' + share + ' in ' +
      span(D.first + best[0], D.first + best[1]) + ' (' + years +
      (years === 1 ? ' year' : ' years') + '), the longest such period' + leftText + '.';
}
const picking = {
  percent: D.percent,
  counts: [],
  best: null
};
function pickYears(percent) {
  picking.percent = percent;
  picking.counts = completeCounts(percent);
  picking.best = longestPeriod(picking.counts);
  const text = document.getElementById('period');
  text.textContent = periodSentence(percent, picking.best);
  text.dataset.first = picking.best ? D.first + picking.best[0] : '';
  text.dataset.last = picking.best ? D.first + picking.best[1] : '';
}
const threshold = document.getElementById('threshold');
threshold.addEventListener('input', function() {
  const p = Number(threshold.value);
  if (threshold.value === '' || !(p >= 0 && p <= 100)) return;
  pickYears(p);
  drawHeat();
});
// The tick-boxes of the table of the lakes (one listener for all of them),
// and the buttons that tick every lake or those with flows.
const boxes = new Array(L);
document.querySelectorAll('#lakes input.count').forEach(function(box) {
  boxes[Number(box.dataset.u)] = box;
});
function recount() {
  countedLakes = counted.filter(Boolean).length;
  pickYears(picking.percent);
  drawHeat();
}
document.getElementById('lakes').addEventListener('change', function(ev) {
  const box = ev.target;
  if (!box.classList || !box.classList.contains('count')) return;
  counted[Number(box.dataset.u)] = box.checked;
  recount();
});
function countLakes(which) {
  for (let u = 0; u < L; ++u) {
    counted[u] = which(u);
    if (boxes[u]) boxes[u].checked = counted[u];
  }
  recount();
}
document.getElementById('count-all').addEventListener('click', function() {
  countLakes(function() {
    return true;
  });
});
document.getElementById('count-flows').addEventListener('click', function() {
  countLakes(function(u) {
    return !noFlow[u];
  });
});

// ---- The heat map: a row per lake, a column per year, and above them the
// share of the lakes complete each year.
const heat = document.getElementById('heatmap');
const tip = document.getElementById('tip');
const cw = Math.max(3, Math.min(64, Math.floor(900 / Math.max(1, Y))));
const ch = Math.max(2, Math.min(20, Math.floor(640 / Math.max(1, L))));
const left = ch >= 10 ? 86 : 8, shareTop = 22, shareH = 30, top = 62;
function drawHeat() {
  const g0 = heat.getContext('2d');
  g0.font = '11px sans-serif';
  const lastLabel = g0.measureText(String(D.first + Math.max(0, Y - 1))).width;
  const step = Math.max(1, Math.ceil(34 / cw));
  const lastShown = Math.floor(Math.max(0, Y - 1) / step) * step;
  const w = Math.max(left + cw * Math.max(1, Y), left + lastShown * cw + lastLabel) + 8;
  const h = top + ch * Math.max(1, L) + 8;
  const g = setSize(heat, w, h);
  g.fillStyle = '#fff';
  g.fillRect(0, 0, w, h);
  g.font = '11px sans-serif';
  g.textBaseline = 'alphabetic';
  g.fillStyle = '#333';
  for (let y = 0; y < Y; y += step) {
    g.fillText(String(D.first + y), left + y * cw, shareTop - 8);
  }
  if (ch >= 10) g.fillText('complete', 4, shareTop + shareH - 4);
  for (let y = 0; y < Y; ++y) {
    const share = countedLakes > 0 ? picking.counts[y] / countedLakes : 0;
    g.fillStyle = '#eee';
    g.fillRect(left + y * cw, shareTop, cw - (cw > 4 ? 1 : 0), shareH);
    g.fillStyle = share === 1 ? '#006837' : '#74a9cf';
    const bar = Math.round(share * shareH);
    g.fillRect(left + y * cw, shareTop + shareH - bar, cw - (cw > 4 ? 1 : 0), bar);
  }
  if (ch >= 10) {
    g.fillStyle = '#333';
    for (let u = 0; u < L; ++u) {
      // The lakes not counted have their label in grey.
      g.fillStyle = counted[u] ? '#333' : '#aaa';
      g.fillText(D.lakes[u].id || '(none)', 4, top + u * ch + ch - 3);
    }
  }
  drawCells(g);
  if (picking.best) {
    g.strokeStyle = '#000';
    g.lineWidth = 2;
    const x0 = left + picking.best[0] * cw - 1;
    const x1 = left + (picking.best[1] + 1) * cw;
    g.strokeRect(x0, shareTop - 2, x1 - x0, top + ch * L - shareTop + 3);
    g.lineWidth = 1;
  }
  if (L === 0 || Y === 0) {
    g.fillStyle = '#666';
    g.fillText(Y === 0 ? 'No year in the run.' : 'No lake in the output.', left, top + 12);
  }
  heat.dataset.drawn = '1';
}
// The cells, written as pixels: a century of a thousand lakes is a hundred
// thousand rectangles, which a canvas draws far slower.
function drawCells(g) {
  const W = Math.round(cw * Y * dpr), H = Math.round(ch * L * dpr);
  if (W === 0 || H === 0) return;
  const img = g.createImageData(W, H), px = new Uint32Array(img.data.buffer);
  const packed = CLASSES.map(function(c) {
    const v = parseInt(c[1].slice(1), 16);  // little-endian RGBA
    return (0xff000000 | (v & 0xff) << 16 | (v & 0xff00) | (v >> 16)) >>> 0;
  });
  const gapX = cw > 4 ? 1 : 0, gapY = ch > 4 ? 1 : 0;
  for (let u = 0; u < L; ++u) {
    const y0 = Math.round(u * ch * dpr), y1 = Math.round(((u + 1) * ch - gapY) * dpr);
    for (let y = 0; y < Y; ++y) {
      const x0 = Math.round(y * cw * dpr), x1 = Math.round(((y + 1) * cw - gapX) * dpr);
      const f = D.cells[(u * Y + y) * F] / D.days[y];
      let k = 0;
      while (k < CLASSES.length - 1 && !(f >= CLASSES[k][0])) ++k;
      const c = packed[k];
      for (let r = y0; r < y1; ++r) px.fill(c, r * W + x0, r * W + x1);
    }
  }
  g.putImageData(img, Math.round(left * dpr), Math.round(top * dpr));
}
function cellAt(ev) {
  const r = heat.getBoundingClientRect();
  const x = ev.clientX - r.left - left, y = ev.clientY - r.top;
  const c = Math.floor(x / cw);
  if (x < 0 || c >= Y) return null;
  if (y >= shareTop && y < shareTop + shareH) return {share: true, y: c};
  const u = Math.floor((y - top) / ch);
  if (y < top || u >= L) return null;
  return {u: u, y: c};
}
function cellText(at) {
  const year = D.first + at.y, days = D.days[at.y];
  if (at.share) {
    const n = picking.counts[at.y];
    return year + ': ' + n + ' of the ' + countedLakes + ' lakes counted complete (at least ' +
        picking.percent + '% of their days with a value)';
  }
  const o = (at.u * Y + at.y) * F, got = D.cells[o], large = D.cells[o + 8];
  let text = lakeLabel(D.lakes[at.u]) + ', ' + year + '\n' + got + ' of ' + days +
      ' days with a value (' + (100 * got / days).toFixed(1) + '%)\n' + (days - got - large) +
      ' missing';
  if (large > 0) {
    text += '; ' + large + ' of 100000000 or more (************ in the file)';
  }
  if (D.cells[o + 1] > 0) {
    text += '; longest gap within the year ' + D.cells[o + 1] +
        (D.cells[o + 1] === 1 ? ' day' : ' days') + ' from ' + dateOf(year, D.cells[o + 2]);
  }
  const flags = [];
  for (let s = 0; s < 5; ++s) {
    if (D.cells[o + 3 + s] > 0) flags.push(SYM[s] + ' ' + D.cells[o + 3 + s]);
  }
  if (flags.length) text += '\nflagged days: ' + flags.join(', ');
  return text;
}
heat.addEventListener('mousemove', function(ev) {
  const at = cellAt(ev);
  if (!at) {
    tip.hidden = true;
    return;
  }
  tip.textContent = cellText(at);
  tip.hidden = false;
  tip.style.left = (ev.clientX + 14) + 'px';
  tip.style.top = (ev.clientY + 14) + 'px';
});
heat.addEventListener('mouseleave', function() {
  tip.hidden = true;
});
heat.addEventListener('click', function(ev) {
  const at = cellAt(ev);
  if (at && !at.share) openLake(D.lakes[at.u].n, true);
});

// ---- A lake's plot. Its data: every day place of the run (366 a year),
// the flows and levels in their compact codes in base64 (a negative flow
// or a NaN level is a day without one), the symbols half a byte a day.
const loaded = {}, waiting = {}, plots = {};
window.zarvoPlots = plots;  // the dygraphs of the lakes opened
window.zarvoPart = function(part, lakes) {
  lakes.forEach(function(p) {
    loaded[p.n] = p;
    if (waiting[p.n]) {
      const div = waiting[p.n];
      delete waiting[p.n];
      drawPlot(div, p.n, p);
    }
  });
};
function lakeOf(n) {
  for (let u = 0; u < L; ++u) {
    if (D.lakes[u].n === n) return D.lakes[u];
  }
  return null;
}
// The row under a lake's row that holds its plot, made when first opened.
function plotRow(n) {
  let row = document.getElementById('plot-' + n);
  const above = document.getElementById('lake-' + n);
  if (row || !above) return row;
  row = document.createElement('tr');
  row.className = 'plotrow';
  row.id = 'plot-' + n;
  const cell = document.createElement('td'), div = document.createElement('div');
  cell.colSpan = above.cells.length;
  div.className = 'plot';
  cell.appendChild(div);
  row.appendChild(cell);
  above.after(row);
  return row;
}
function openLake(n, scroll) {
  const row = plotRow(n), lake = lakeOf(n);
  if (!row || !lake) return;
  document.getElementById('lake-' + n).hidden = false;
  row.hidden = false;
  const div = row.querySelector('.plot');
  if (scroll) {
    document.querySelectorAll('#lakes tr.target').forEach(function(r) {
      r.classList.remove('target');
    });
    document.getElementById('lake-' + n).classList.add('target');
    document.getElementById('lake-' + n).scrollIntoView({block: 'center'});
  }
  if (loaded[n]) {
    if (!plots[n]) drawPlot(div, n, loaded[n]);
    return;
  }
  if (waiting[n]) return;
  waiting[n] = div;
  div.textContent = 'Loading ' + lake.part + ' ...';
  const s = document.createElement('script');
  s.src = lake.part;
  s.onerror = function() {
    delete waiting[n];
    div.textContent = 'The plot data ' + lake.part + ' could not be loaded: it ' +
        'should be beside this page, in its lakes folder.';
  };
  document.head.appendChild(s);
}
// The rows past the first lakes: all of them, or those a text finds.
const showAll = document.getElementById('show-all'), find = document.getElementById('find');
if (showAll) {
  showAll.addEventListener('click', function() {
    document.querySelectorAll('#lakes tr.more').forEach(function(r) {
      r.hidden = false;
    });
  });
  find.addEventListener('input', function() {
    const text = find.value.trim().toLowerCase();
    for (let u = 0; u < L; ++u) {
      const lake = D.lakes[u], row = document.getElementById('lake-' + lake.n);
      const found = String(lake.n) === text || lake.id.toLowerCase().includes(text) ||
          lake.name.toLowerCase().includes(text);
      row.hidden = text === '' ? row.classList.contains('more') : !found;
      const plot = document.getElementById('plot-' + lake.n);
      if (plot && row.hidden) plot.hidden = true;
    }
  });
}
// A link to a lake's row (the summary's lakes without any value) shows it.
function showLinked() {
  const m = /^#lake-(\d+)$/.exec(location.hash);
  const row = m && document.getElementById('lake-' + m[1]);
  if (row && row.hidden) {
    row.hidden = false;
    row.scrollIntoView();
  }
}
window.addEventListener('hashchange', showLinked);
showLinked();
document.querySelectorAll('button.open').forEach(function(b) {
  b.addEventListener('click', function() {
    const n = Number(b.dataset.lake), row = document.getElementById('plot-' + n);
    if (row && !row.hidden) {
      row.hidden = true;
      return;
    }
    openLake(n, false);
  });
});


// The day values of a part file (flows, levels) from their codes: count
// float32 numbers (doc/formats.md, "Day values"). Whole numbers are read
// by arithmetic, not by bit operations, which would cut them to 32 bits.
const TENTHS = [1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7];
function valuesOf(base64, count) {
  const b = bytesOf(base64), out = new Float32Array(count);
  const raw = new DataView(b.buffer);
  let at = 0, i = 0, scale = 0, m = 0;
  function number() {
    let v = 0, unit = 1, x;
    do {
      x = b[at++];
      v += (x & 127) * unit;
      unit *= 128;
    } while (x & 128);
    return v;
  }
  function signed(z) {
    return z % 2 === 0 ? z / 2 : -(z + 1) / 2;
  }
  while (i < count && at < b.length) {
    const c = number();
    if (c % 2 === 0) {
      m += signed(c / 2);
      out[i++] = m * TENTHS[scale];
    } else if (c <= 15) {
      scale = (c - 1) / 2;
      m = signed(number());
      out[i++] = m * TENTHS[scale];
    } else if (c === 17) {
      out[i++] = raw.getFloat32(at, true);
      at += 4;
    } else {
      for (let n = number(); n > 0 && i < count; --n) out[i++] = NaN;
    }
  }
  return out;
}
// The shortest text that gives back the same single-precision number.
function f32text(v) {
  for (let p = 1; p <= 9; ++p) {
    const t = Number(v.toPrecision(p));
    if (Math.fround(t) === v) return String(t);
  }
  return String(v);
}
// The rows of the plot: one per day of the run, with the day's place.
function rowsOf(p) {
  const flows = valuesOf(p.v, Y * 366), levels = p.l ? valuesOf(p.l, Y * 366) : null;
  const symbols = p.s ? bytesOf(p.s) : null;
  // A lake without a flow on any day has no flow series (nor its axis).
  let withFlow = false;
  for (let iy = 0; iy < Y && !withFlow; ++iy) {
    for (let d = 1; d <= D.days[iy] && !withFlow; ++d) withFlow = flows[iy * 366 + d - 1] >= 0;
  }
  const rows = [], where = [];
  for (let iy = 0; iy < Y; ++iy) {
    for (let d = 1; d <= D.days[iy]; ++d) {
      const at = iy * 366 + d - 1, v = flows[at];
      const row = [new Date(timeOf(D.first + iy, d))];
      if (withFlow) row.push(v >= 0 ? v : null);
      if (levels) row.push(isNaN(levels[at]) ? null : levels[at]);
      rows.push(row);
      let sym = '';
      if (symbols) {
        const b = symbols[iy * 183 + ((d - 1) >> 1)];
        sym = SYM.charAt(((d & 1) === 0 ? b >> 4 : b & 15) - 1);
      }
      where.push({year: D.first + iy, d: d, v: v, sym: sym});
    }
  }
  return {rows: rows, where: where, flows: withFlow, levels: !!levels};
}
function escapeHtml(text) {
  const div = document.createElement('div');
  div.textContent = text;
  return div.innerHTML;
}
function dayText(w, level) {
  let text = dateOf(w.year, w.d) + ': ';
  if (w.v >= 1e8) {
    text += f32text(w.v) + ' m\u00b3/s (written as ************ in the release file)';
  } else {
    text += w.v >= 0 ? f32text(w.v) + ' m\u00b3/s' : 'no value';
  }
  text += w.sym ? ', ' + SYM_NAME[w.sym] : ', no symbol';
  if (level !== undefined) {
    text += '; level ' + (level === null ? 'none' : f32text(level) + ' m');
  }
  return text;
}
// Marks below the plot, on the same time axis: the days without a value
// and those of each symbol, each on a strip of its own, runs of days drawn
// as one.
const MARKS = [['no value', MISSING_COLOUR]].concat(SYM.split('').map(function(s) {
  return [s, SYM_COLOUR[s]];
}));
const STRIP = 5;
function markOf(w, k) {
  return k === 0 ? w.v < 0 : w.v >= 0 && w.sym === MARKS[k][0];
}
function drawMarks(canvas, data, g) {
  const area = g.getArea(), range = g.xAxisRange();
  const w = area.x + area.w + 2, h = MARKS.length * (STRIP + 2);
  const c = setSize(canvas, w, h);
  c.clearRect(0, 0, w, h);
  let runs = 0;
  for (let k = 0; k < MARKS.length; ++k) {
    const y = k * (STRIP + 2);
    c.fillStyle = '#f4f4f4';
    c.fillRect(area.x, y, area.w, STRIP);
    c.fillStyle = MARKS[k][1];
    let from = -1;
    for (let i = 0; i <= data.rows.length; ++i) {
      const on = i < data.rows.length && markOf(data.where[i], k);
      if (on && from < 0) from = i;
      if (on || from < 0) continue;
      const t0 = data.rows[from][0].getTime();
      const t1 = data.rows[i - 1][0].getTime() + DAY_MS;
      from = -1;
      if (t1 < range[0] || t0 > range[1]) continue;
      const x0 = Math.max(area.x, g.toDomXCoord(t0));
      const x1 = Math.min(area.x + area.w, g.toDomXCoord(t1));
      c.fillRect(x0, y, Math.max(1, x1 - x0), STRIP);
      ++runs;
    }
  }
  canvas.dataset.runs = String(runs);
}
// What each year's level file took as the lake's initial level: the level
// recorded on a day near 1 January, or coefficient 6 of the rules table;
// the datum of the recorded levels when the station file names it.
function initialLevels(taken, datum, coeff6, lake) {
  const box = document.createElement('details'), head = document.createElement('summary');
  box.className = 'initial';
  const recorded = taken
                       .filter(function(t) {
                         return t !== 0;
                       })
                       .length;
  head.textContent = 'Initial level in the level files: recorded in ' + recorded + ' of ' +
      taken.length + (taken.length === 1 ? ' year' : ' years') +
      (recorded < taken.length ? ', coefficient 6 of the rules table in the others' : '') +
      (datum ? '; recorded levels in ' + datum : '');
  box.appendChild(head);
  const list = document.createElement('ul');
  for (let iy = 0; iy < taken.length;) {
    let end = iy + 1;
    if (taken[iy] === 0) {
      while (end < taken.length && taken[end] === 0) ++end;
    }
    const item = document.createElement('li');
    const years = end - iy > 1 ? span(D.first + iy, D.first + end - 1) : String(D.first + iy);
    item.textContent = years + ': ' +
        (taken[iy] === 0 ?
             'coefficient 6, ' + coeff6 + ' m (no level recorded within 15 days of 1 January)' :
             taken[iy][1] + ' m, recorded on ' + taken[iy][0] +
                 (taken[iy][2] ? ' (from Level_' + lake.id + '.csv)' : ''));
    list.appendChild(item);
    iy = end;
  }
  box.appendChild(list);
  return box;
}
function drawPlot(div, n, p) {
  div.textContent = '';
  const lake = lakeOf(n), data = rowsOf(p);
  const title = document.createElement('p');
  title.textContent = lakeLabel(lake);
  const graph = document.createElement('div');
  graph.className = 'graph';
  const readout = document.createElement('div');
  readout.className = 'readout';
  const hint = 'Point at the plot for a day\'s value and symbol; drag to zoom, ' +
      'shift-drag (or the strip below) to pan, double-click for the whole run.';
  const strips = document.createElement('canvas');
  strips.className = 'strips';
  const marks = document.createElement('div');
  marks.className = 'marks';
  MARKS.forEach(function(m) {
    const item = document.createElement('span'), sw = document.createElement('i');
    sw.style.background = m[1];
    item.appendChild(sw);
    item.appendChild(document.createTextNode(m[0] === 'no value' ? 'no value' : SYM_NAME[m[0]]));
    marks.appendChild(item);
  });
  [title, graph, strips, marks, readout].forEach(function(e) {
    div.appendChild(e);
  });
  if (p.i) div.appendChild(initialLevels(p.i, lake.datum, p.c, lake));
  if (!data.flows && !data.levels) {
    graph.className = 'nothing';
    graph.textContent = 'No flow on any day of the run, and no water level: nothing to plot.';
    strips.remove();
    marks.remove();
    readout.remove();
    div.dataset.drawn = '1';
    return;
  }
  // The lines and their units: flows on the left axis, levels on the right
  // one (on the left when the lake has no flow), the datum where the
  // station file names it.
  // The axis has room for one line: the datum's name without HYDAT's code
  // of it, which the legend gives.
  const axisDatum = (lake.datum || '').replace(/ \(datum [^()]*\)$/, '');
  const levelLabel = 'Level (m' + (axisDatum ? ', ' + axisDatum : '') + ')';
  const lines = [];
  if (data.flows) lines.push(['Flow', 'Flow (m\u00b3/s)', '#2166ac', 'left axis']);
  if (data.levels) {
    lines.push([
      'Level', 'Water level (m' + (lake.datum ? ' above ' + lake.datum : '') + ')', '#1b7837',
      data.flows ? 'right axis' : 'left axis'
    ]);
  }
  const key = document.createElement('div');
  key.className = 'lines';
  lines.forEach(function(l) {
    const item = document.createElement('span'), sw = document.createElement('i');
    sw.style.background = l[2];
    item.appendChild(sw);
    item.appendChild(document.createTextNode(l[1] + ', ' + l[3]));
    key.appendChild(item);
  });
  div.insertBefore(key, graph);
  const both = data.flows && data.levels;
  const g = new Dygraph(graph, data.rows, {
    labels: ['Date'].concat(lines.map(function(l) {
      return l[0];
    })),
    labelsUTC: true,
    ylabel: data.flows ? 'Flow (m\u00b3/s)' : levelLabel,
    y2label: both ? levelLabel : undefined,
    colors: lines.map(function(l) {
      return l[2];
    }),
    series: both ? {Level: {axis: 'y2'}} : {},
    connectSeparatedPoints: false,
    showRangeSelector: true,
    // Drag to zoom, shift-drag to pan (with the range selector shown,
    // dygraphs would pan on a plain drag).
    interactionModel: Dygraph.defaultInteractionModel,
    rangeSelectorHeight: 36,
    // The read-out of the day under the cursor (or selected) is dygraphs'
    // legend, in a place of its own below the plot.
    legend: 'always',
    labelsDiv: readout,
    legendFormatter: function(legend) {
      const row = this.getSelection();
      if (legend.x === undefined || row < 0) return hint;
      return escapeHtml(
          dayText(data.where[row], data.levels ? data.rows[row][data.flows ? 2 : 1] : undefined));
    },
    highlightCircleSize: 3,
    axes: {
      x: {pixelsPerLabel: 80, axisLabelWidth: 72},
      // Room for the ticks of a level (1234.5) beside the axis's label.
      y: {axisLabelWidth: 60},
      y2: {independentTicks: true, drawGrid: false, axisLabelWidth: 60},
    },
    drawCallback: function(drawn) {
      drawMarks(strips, data, drawn);
    },
  });
  plots[n] = g;
  div.dataset.drawn = '1';
}

pickYears(D.percent);
drawHeat();
})();
