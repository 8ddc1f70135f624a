// The fixed parts of the report's page: its style and its script. The script
// draws the heat map from the data the page carries (ZARVO), shows a cell's
// figures on hover, and plots a lake when it is opened, loading the lake's
// points from lakes/lake-NNNN.js by a script element (a page opened from a
// file may not fetch() files beside it).
#include "coverage/report.h"

namespace zarvo::coverage {

const char* const kPageStyle = R"CSS(
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em 2em; color: #222; }
h1 { font-size: 1.5em; margin: 0 0 .6em; }
h2 { font-size: 1.15em; margin: 1.4em 0 .5em; border-bottom: 1px solid #ccc; }
dl { display: grid; grid-template-columns: max-content auto; gap: .2em 1.2em; margin: 0; }
dt { font-weight: 600; }
dd { margin: 0; }
#warnings ul { margin: 0; padding-left: 1.2em; }
#warnings li { margin: .2em 0; font-family: ui-monospace, monospace; font-size: 12.5px; }
.legend { display: flex; align-items: center; gap: .9em; flex-wrap: wrap; }
.legend .class { display: inline-flex; align-items: center; gap: .3em; }
.swatch { display: inline-block; width: 14px; height: 14px; border: 1px solid #999; }
.hint { color: #666; margin: .3em 0; }
#heatwrap { position: relative; overflow: auto; max-height: 80vh; border: 1px solid #ddd;
  display: inline-block; max-width: 100%; }
#heatmap { display: block; cursor: crosshair; }
#tip { position: fixed; pointer-events: none; background: #fffff0; border: 1px solid #888;
  padding: .3em .5em; font-size: 12.5px; white-space: pre; box-shadow: 1px 1px 3px #aaa; }
table#lakes { border-collapse: collapse; font-size: 13px; }
#lakes th, #lakes td { border-bottom: 1px solid #e4e4e4; padding: .25em .6em; text-align: right;
  vertical-align: top; }
#lakes th { background: #f3f3f3; position: sticky; top: 0; }
#lakes td.station, #lakes td.files { text-align: left; }
#lakes td.files { font-size: 12px; color: #444; }
#lakes tr.target > td { background: #fff7d6; }
.plot { text-align: left; }
.plot canvas { display: block; }
.plot p { margin: .2em 0; color: #555; }
)CSS";

const char* const kPageScript = R"JS(
(function () {
  'use strict';
  const D = ZARVO;
  const Y = D.days.length, L = D.lakes.length, F = 9;
  const SYM = 'ABDER';
  const SYM_NAME = {A: 'A partial day', B: 'B backwater or ice', D: 'D dry', E: 'E estimated',
                    R: 'R revised'};
  const SYM_COLOUR = {A: '#7b3294', B: '#2166ac', D: '#8c510a', E: '#e08214', R: '#4d4d4d'};
  const dpr = window.devicePixelRatio || 1;

  // Classes of completeness: most records are nearly complete, so the
  // classes are finer near 100%.
  const CLASSES = [[1, '#006837', '100%'], [0.99, '#31a354', '\u2265 99%'],
                   [0.95, '#a1d99b', '\u2265 95%'], [0.9, '#ffffbf', '\u2265 90%'],
                   [0.75, '#fdae61', '\u2265 75%'], [0.5, '#f46d43', '\u2265 50%'],
                   [1e-9, '#d73027', 'some'], [0, '#67001f', 'none']];
  function colour(f) {
    for (let i = 0; i < CLASSES.length; ++i) if (f >= CLASSES[i][0]) return CLASSES[i][1];
    return CLASSES[CLASSES.length - 1][1];
  }
  (function legend() {
    const box = document.getElementById('legend');
    CLASSES.forEach(function (c) {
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
  function setSize(canvas, w, h) {
    canvas.width = Math.round(w * dpr);
    canvas.height = Math.round(h * dpr);
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    const g = canvas.getContext('2d');
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    return g;
  }

  // ---- The heat map: a row per lake, a column per year.
  const heat = document.getElementById('heatmap');
  const tip = document.getElementById('tip');
  const cw = Math.max(3, Math.min(64, Math.floor(900 / Math.max(1, Y))));
  const ch = Math.max(2, Math.min(20, Math.floor(640 / Math.max(1, L))));
  const left = ch >= 10 ? 86 : 8, top = 24;
  function drawHeat() {
    const w = left + cw * Math.max(1, Y) + 8, h = top + ch * Math.max(1, L) + 8;
    const g = setSize(heat, w, h);
    g.fillStyle = '#fff';
    g.fillRect(0, 0, w, h);
    g.fillStyle = '#333';
    g.font = '11px sans-serif';
    g.textBaseline = 'alphabetic';
    const step = Math.max(1, Math.ceil(34 / cw));
    for (let y = 0; y < Y; y += step) g.fillText(String(D.first + y), left + y * cw, top - 8);
    for (let u = 0; u < L; ++u) {
      if (ch >= 10) {
        g.fillStyle = '#333';
        g.fillText(D.lakes[u].id || '(none)', 4, top + u * ch + ch - 3);
      }
      for (let y = 0; y < Y; ++y) {
        const o = (u * Y + y) * F;
        g.fillStyle = colour(D.cells[o] / D.days[y]);
        g.fillRect(left + y * cw, top + u * ch, cw - (cw > 4 ? 1 : 0), ch - (ch > 4 ? 1 : 0));
      }
    }
    if (L === 0 || Y === 0) {
      g.fillStyle = '#666';
      g.fillText(Y === 0 ? 'No year in the run.' : 'No lake in the output.', left, top + 12);
    }
  }
  function cellAt(ev) {
    const r = heat.getBoundingClientRect();
    const x = ev.clientX - r.left - left, y = ev.clientY - r.top - top;
    const c = Math.floor(x / cw), u = Math.floor(y / ch);
    if (x < 0 || y < 0 || c >= Y || u >= L) return null;
    return {u: u, y: c};
  }
  heat.addEventListener('mousemove', function (ev) {
    const at = cellAt(ev);
    if (!at) { tip.hidden = true; return; }
    const o = (at.u * Y + at.y) * F, lake = D.lakes[at.u], year = D.first + at.y;
    const days = D.days[at.y], got = D.cells[o], large = D.cells[o + 8];
    let text = 'Lake ' + lake.n + ' (' + (lake.id || 'no identifier') + '), ' + year + '\n' +
        got + ' of ' + days + ' days with a value (' + (100 * got / days).toFixed(1) + '%)\n' +
        (days - got - large) + ' missing';
    if (large > 0) text += '; ' + large + ' of 100000000 or more (************ in the file)';
    if (D.cells[o + 1] > 0)
      text += '; longest gap ' + D.cells[o + 1] + (D.cells[o + 1] === 1 ? ' day' : ' days') +
          ' from ' + dateOf(year, D.cells[o + 2]);
    const flags = [];
    for (let s = 0; s < 5; ++s)
      if (D.cells[o + 3 + s] > 0) flags.push(SYM[s] + ' ' + D.cells[o + 3 + s]);
    if (flags.length) text += '\nflagged days: ' + flags.join(', ');
    tip.textContent = text;
    tip.hidden = false;
    tip.style.left = (ev.clientX + 14) + 'px';
    tip.style.top = (ev.clientY + 14) + 'px';
  });
  heat.addEventListener('mouseleave', function () { tip.hidden = true; });
  heat.addEventListener('click', function (ev) {
    const at = cellAt(ev);
    if (at) openLake(D.lakes[at.u].n, true);
  });

  // ---- The plot of a lake, loaded when it is opened.
  const loaded = {}, waiting = {};
  window.zarvoLake = function (n, points) {
    loaded[n] = points;
    if (waiting[n]) {
      const div = waiting[n];
      delete waiting[n];
      drawPlot(div, n, points);
    }
  };
  function lakeOf(n) {
    for (let u = 0; u < L; ++u) if (D.lakes[u].n === n) return D.lakes[u];
    return null;
  }
  function openLake(n, scroll) {
    const row = document.getElementById('plot-' + n), lake = lakeOf(n);
    if (!row || !lake) return;
    row.hidden = false;
    const div = row.querySelector('.plot');
    if (scroll) {
      document.querySelectorAll('#lakes tr.target').forEach(function (r) {
        r.classList.remove('target');
      });
      document.getElementById('lake-' + n).classList.add('target');
      document.getElementById('lake-' + n).scrollIntoView({block: 'center'});
    }
    if (loaded[n]) { drawPlot(div, n, loaded[n]); return; }
    if (waiting[n]) return;
    waiting[n] = div;
    div.textContent = 'Loading ' + lake.file + ' ...';
    const s = document.createElement('script');
    s.src = lake.file;
    s.onerror = function () {
      delete waiting[n];
      div.textContent = 'The plot data ' + lake.file + ' could not be loaded: it should be ' +
          'beside this page, in its lakes folder.';
    };
    document.head.appendChild(s);
  }
  document.querySelectorAll('button.open').forEach(function (b) {
    b.addEventListener('click', function () {
      const n = Number(b.dataset.lake), row = document.getElementById('plot-' + n);
      if (row && !row.hidden) { row.hidden = true; return; }
      openLake(n, false);
    });
  });

  function niceMax(v) {
    if (!(v > 0) || !isFinite(v)) return 1;
    const p = Math.pow(10, Math.floor(Math.log10(v))), m = v / p;
    return (m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10) * p;
  }
  function drawPlot(div, n, p) {
    div.textContent = '';
    const total = D.days.reduce(function (a, b) { return a + b; }, 0);
    const bins = p.v.length, k = p.k;
    const W = 980, padL = 60, padR = 12, plotTop = 12, plotH = 170;
    const strips = ['miss'].concat(SYM.split('')), stripH = 8, stripGap = 3;
    const stripTop = plotTop + plotH + 26;
    const H = stripTop + strips.length * (stripH + stripGap) + 6;
    const canvas = document.createElement('canvas');
    div.appendChild(canvas);
    const g = setSize(canvas, W, H), pw = W - padL - padR;
    function x(i) { return padL + (i * k) / total * pw; }
    const bw = Math.max(1, k / total * pw);
    const top = p.hi || p.v;
    let max = 0;
    for (let i = 0; i < bins; ++i)
      if (top[i] !== null && isFinite(top[i]) && top[i] > max) max = top[i];
    max = niceMax(max);
    function yv(v) { return plotTop + plotH - Math.max(0, Math.min(v, max)) / max * plotH; }
    g.fillStyle = '#fff';
    g.fillRect(0, 0, W, H);
    g.font = '11px sans-serif';
    g.strokeStyle = '#ddd';
    g.fillStyle = '#555';
    g.textAlign = 'right';
    for (let t = 0; t <= 4; ++t) {
      const v = max * t / 4, yy = yv(v);
      g.beginPath(); g.moveTo(padL, yy); g.lineTo(W - padR, yy); g.stroke();
      g.fillText(String(+v.toPrecision(3)), padL - 4, yy + 4);
    }
    g.save();
    g.translate(12, plotTop + plotH / 2);
    g.rotate(-Math.PI / 2);
    g.textAlign = 'center';
    g.fillText('m\u00b3/s', 0, 0);
    g.restore();
    // Year boundaries and labels.
    g.textAlign = 'left';
    let at = 0;
    const step = Math.max(1, Math.ceil(40 / (365 / total * pw)));
    for (let y = 0; y < Y; ++y) {
      const xx = padL + at / total * pw;
      g.strokeStyle = '#eee';
      g.beginPath(); g.moveTo(xx, plotTop); g.lineTo(xx, plotTop + plotH); g.stroke();
      if (y % step === 0) {
        g.fillStyle = '#555';
        g.fillText(String(D.first + y), xx + 2, plotTop + plotH + 14);
      }
      at += D.days[y];
    }
    // Range of each point (several days), then the mean (or the day's value).
    if (p.lo) {
      g.fillStyle = 'rgba(33, 102, 172, 0.22)';
      for (let i = 0; i < bins; ++i)
        if (p.v[i] !== null)
          g.fillRect(x(i), yv(p.hi[i]), bw, Math.max(1, yv(p.lo[i]) - yv(p.hi[i])));
    }
    g.strokeStyle = '#2166ac';
    g.lineWidth = 1.2;
    g.beginPath();
    let pen = false;
    for (let i = 0; i < bins; ++i) {
      const v = p.v[i];
      if (v === null || !isFinite(v)) { pen = false; continue; }
      const xx = x(i) + bw / 2;
      if (pen) g.lineTo(xx, yv(v)); else g.moveTo(xx, yv(v));
      pen = true;
    }
    g.stroke();
    g.lineWidth = 1;
    // Strips: days without a value, then the days of each symbol.
    g.textAlign = 'right';
    strips.forEach(function (name, r) {
      const sy = stripTop + r * (stripH + stripGap);
      g.fillStyle = '#f4f4f4';
      g.fillRect(padL, sy, pw, stripH);
      g.fillStyle = '#555';
      g.fillText(name === 'miss' ? 'no value' : name, padL - 4, sy + stripH);
      const pairs = name === 'miss' ? p.miss : p.sym[name];
      const base = name === 'miss' ? '200,0,0' : hexRgb(SYM_COLOUR[name]);
      for (let j = 0; j < pairs.length; ++j) {
        const i = pairs[j][0], days = Math.min(k, total - i * k);
        g.fillStyle = 'rgba(' + base + ',' + (0.25 + 0.75 * pairs[j][1] / days).toFixed(3) + ')';
        g.fillRect(x(i), sy, bw, stripH);
      }
    });
    const note = document.createElement('p');
    let missing = 0;
    p.miss.forEach(function (q) { missing += q[1]; });
    note.textContent = (k === 1 ? 'One point per day' : 'One point per ' + k + ' days (the band: ' +
        'lowest to highest value, the line: their mean)') + '; ' + missing +
        ' days without a value (red strip); symbol strips: ' +
        SYM.split('').map(function (s) { return SYM_NAME[s]; }).join(', ') + '.';
    div.appendChild(note);
    div.dataset.drawn = '1';
  }
  function hexRgb(h) {
    return [1, 3, 5].map(function (i) { return parseInt(h.substr(i, 2), 16); }).join(',');
  }

  drawHeat();
  heat.dataset.drawn = '1';
})();
)JS";

}  // namespace zarvo::coverage
