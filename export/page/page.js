// The page's script: draws the map, the plots and the tables from the data that trailscope-cli
// put in the page, and replays the race. Plain JavaScript and SVG, nothing fetched: the page is
// opened from disk, often with no network at all.
'use strict';
(function () {
  const data = JSON.parse(document.getElementById('page-data').textContent);
  const palette = data.palette;
  const svgNs = 'http://www.w3.org/2000/svg';
  const $ = (id) => document.getElementById(id);
  // The style's colours are the palette's, named once with the pictures'.
  for (const name of ['paper', 'ink', 'zero', 'mark', 'grid', 'band', 'frame', 'faster', 'slower'])
    document.documentElement.style.setProperty('--' + name, palette[name]);

  // ---- The data as lists of numbers ----

  // The long lists hold each value as its step from the one before, in hundredths of a unit or
  // thousandths of a second.
  function summed(steps, scale) {
    const out = new Array(steps.length);
    let value = 0;
    for (let i = 0; i < steps.length; ++i) out[i] = (value += steps[i]) / scale;
    return out;
  }

  const ghosts = data.ghosts.map((g, k) => ({
    index: k,
    name: g.name,
    colour: g.colour,
    // The race seconds at which its compared lap (or the race) begins.
    lapStart: g.lap_start,
    source: g,
    replay: { t: summed(g.replay.t, 1000), x: summed(g.replay.x, 100), y: summed(g.replay.y, 100) },
    line: {
      t: summed(g.line.t, 1000), x: summed(g.line.x, 100), y: summed(g.line.y, 100),
      lap: g.line.lap, sector: g.line.sector, speed: g.line.speed,
    },
  }));
  const others = ghosts.slice(1);
  const plot = data.plot;

  // The first index whose value is above v in a list that never goes down (its length if none).
  function above(list, v) {
    let lo = 0, hi = list.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (list[mid] <= v) lo = mid + 1; else hi = mid;
    }
    return lo;
  }

  // ys at x, straight between the two values around it, held at the ends.
  function between(xs, ys, x) {
    const n = xs.length;
    if (n === 0) return NaN;
    if (x <= xs[0]) return ys[0];
    if (x >= xs[n - 1]) return ys[n - 1];
    const i = above(xs, x);
    const x0 = xs[i - 1], x1 = xs[i];
    if (ys[i - 1] === null || ys[i] === null) return null;
    return x1 > x0 ? ys[i - 1] + (ys[i] - ys[i - 1]) * ((x - x0) / (x1 - x0)) : ys[i];
  }

  // Where a ghost's car was at a race time: straight between the records kept around it.
  function placeAt(ghost, t) {
    const r = ghost.replay;
    return { x: between(r.t, r.x, t), y: between(r.t, r.y, t) };
  }

  // The reference's distance at a race time, or null outside its compared lap or race.
  function referenceDistanceAt(t) {
    const local = t - ghosts[0].lapStart;
    if (plot.d.length === 0 || local < plot.t_ref[0] || local > plot.t_ref[plot.t_ref.length - 1]) return null;
    return between(plot.t_ref, plot.d, local);
  }
  // An other's race time when it passed the reference's distance.
  function otherTimeAt(k, distance) {
    return between(plot.d, plot.t_other[k - 1], distance) + ghosts[k].lapStart;
  }
  // An other's distance along the reference's line at a race time, or null outside the compared range.
  function otherDistanceAt(k, t) {
    const times = plot.t_other[k - 1], local = t - ghosts[k].lapStart;
    if (local < times[0] || local > times[times.length - 1]) return null;
    return between(times, plot.d, local);
  }

  // ---- Words and numbers ----

  // A race time as the game shows it: 01' 02" 35.
  function clockText(seconds) {
    const sign = seconds < 0 ? '-' : '';
    const hundredths = Math.round(Math.abs(seconds) * 100);
    const two = (n) => String(n).padStart(2, '0');
    return sign + two(Math.floor(hundredths / 6000)) + "' " + two(Math.floor(hundredths / 100) % 60) +
      '" ' + two(hundredths % 100);
  }
  function signed(value, decimals) {
    const text = value.toFixed(decimals);
    return Number(text) > 0 ? '+' + text : Number(text) === 0 ? (0).toFixed(decimals) : text;
  }

  function element(tag, attributes, text) {
    const e = tag.startsWith('svg:') ? document.createElementNS(svgNs, tag.slice(4)) : document.createElement(tag);
    for (const [key, value] of Object.entries(attributes || {})) e.setAttribute(key, value);
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function swatch(colour) {
    return element('span', { class: 'swatch', style: 'background:' + colour });
  }

  // ---- The map ----

  const map = $('map');
  const [minX, minY, maxX, maxY] = data.bounds;
  const extent = Math.max(maxX - minX, maxY - minY, 1);
  const margin = extent * 0.04;
  // y runs up in the ghost and down on the screen.
  const wholeMap = [minX - margin, -maxY - margin, maxX - minX + 2 * margin, maxY - minY + 2 * margin];
  map.setAttribute('viewBox', wholeMap.join(' '));
  const lineLayer = element('svg:g');
  const cursorLayer = element('svg:g');
  const trailLayer = element('svg:g');
  const carLayer = element('svg:g');
  map.append(lineLayer, cursorLayer, trailLayer, carLayer);

  const colourBy = $('colour-by');
  for (let k = 1; k < ghosts.length; ++k)
    colourBy.append(element('option', { value: 'delta:' + k }, 'Delta: ' + ghosts[k].name));
  colourBy.append(element('option', { value: 'sector' }, 'Sector'), element('option', { value: 'speed' }, 'Speed'));

  // The colour (and dash) of the stretch of the reference's line that ends at point i.
  function referenceStyle(mode, i) {
    const line = ghosts[0].line;
    if (mode === 'sector') return { colour: palette.sectors[line.lap[i] === 0 ? 0 : Math.min(line.sector[i], 4)] };
    if (mode === 'speed')
      return { colour: line.speed[i] < 0 ? palette.sectors[0] : palette.speed[line.speed[i]] };
    const delta = data.deltas[Number(mode.split(':')[1]) - 1];
    const step = delta.slip_steps[i];
    if (step === 127) return { colour: palette.uncertain, dash: true };
    if (step === -128) return { colour: palette.sectors[0] };
    return { colour: delta.slip_colours[step + 8] };
  }

  function polyline(xs, ys, from, to, attributes) {
    const points = [];
    for (let i = from; i <= to; ++i) points.push(xs[i].toFixed(2) + ',' + (-ys[i]).toFixed(2));
    return element('svg:polyline', Object.assign({ points: points.join(' '), fill: 'none',
      'vector-effect': 'non-scaling-stroke', 'stroke-linejoin': 'round', 'stroke-linecap': 'round' }, attributes));
  }

  function drawMap() {
    lineLayer.replaceChildren();
    const mode = colourBy.value;
    // The others first, thin and dashed in their own colours, under the reference's line.
    for (const ghost of others) {
      const l = ghost.line;
      if (l.x.length > 1)
        lineLayer.append(polyline(l.x, l.y, 0, l.x.length - 1,
          { stroke: ghost.colour, 'stroke-width': 1.5, 'stroke-dasharray': '6 4', opacity: 0.8 }));
    }
    const l = ghosts[0].line;
    // Stretches of one colour drawn as one line: far fewer elements than points.
    let from = 0, style = l.x.length > 1 ? referenceStyle(mode, 1) : null;
    for (let i = 2; i <= l.x.length; ++i) {
      const next = i < l.x.length ? referenceStyle(mode, i) : null;
      if (next && next.colour === style.colour && !!next.dash === !!style.dash) continue;
      const attributes = { stroke: style.colour, 'stroke-width': 3 };
      if (style.dash) attributes['stroke-dasharray'] = palette.uncertain_dash.replace(',', ' ');
      lineLayer.append(polyline(l.x, l.y, from, i - 1, attributes));
      from = i - 1;
      style = next;
    }
    drawLegend(mode);
  }

  function drawLegend(mode) {
    const legend = $('legend');
    legend.replaceChildren();
    if (mode === 'sector') {
      ['Grid / after', 'Sector 1', 'Sector 2', 'Sector 3', 'Sector 4'].forEach((name, i) => {
        if (i < 4 || ghosts[0].line.sector.includes(4)) legend.append(swatch(palette.sectors[i]), name + ' ');
      });
    } else if (mode === 'speed') {
      const line = ghosts[0].source.line;
      legend.append(line.speed_low + ' ', ...[0, 8, 16, 24, 32].map((i) => swatch(palette.speed[i])),
        ' ' + line.speed_high + ' units/s');
    } else {
      const delta = data.deltas[Number(mode.split(':')[1]) - 1];
      legend.append(swatch(delta.slip_colours[0]), ' ' + delta.slip_gains + ' ', swatch(delta.slip_colours[16]),
        ' ' + delta.slip_loses + ' s/100 units');
    }
  }

  // A car for each ghost: the contract's marker, moved at every step of the replay.
  const radius = extent / 110;
  const cars = ghosts.map((ghost) => {
    const car = element('svg:circle', { 'data-ghost': ghost.index, r: radius, fill: ghost.colour,
      stroke: palette.paper, 'stroke-width': radius / 3, class: 'car' });
    car.append(element('svg:title', {}, ghost.name));
    carLayer.append(car);
    return car;
  });
  // Behind each car its trail: where it was over the last moments, each piece more opaque than the
  // one before, so that it fades into the past.
  const trailSeconds = 1.5, trailPoints = 16;
  const trails = ghosts.map((ghost) => {
    const pieces = [];
    for (let i = 1; i < trailPoints; ++i) {
      const piece = element('svg:line', { stroke: ghost.colour, 'stroke-width': 4, 'stroke-linecap': 'round',
        'vector-effect': 'non-scaling-stroke', opacity: (0.7 * i / (trailPoints - 1)).toFixed(3) });
      trailLayer.append(piece);
      pieces.push(piece);
    }
    return pieces;
  });
  // The places that the plots' pointer marks: a ring a car.
  const cursorMarks = ghosts.map((ghost) => {
    const ring = element('svg:circle', { r: radius * 1.6, fill: 'none', stroke: ghost.colour,
      'stroke-width': radius / 2, visibility: 'hidden' });
    cursorLayer.append(ring);
    return ring;
  });

  // Each corner's number beside its apex, set off the line outside the bend, at a size that
  // stays the same on the screen whatever the map's zoom.
  const cornerLayer = element('svg:g');
  map.insertBefore(cornerLayer, cursorLayer);
  const cornerNumbers = data.corner_marks.map((mark) => {
    const text = element('svg:text', { 'data-corner': mark.number, 'text-anchor': 'middle',
      'dominant-baseline': 'central', fill: palette.corner, class: 'corner-number' }, 'T' + mark.number);
    cornerLayer.append(text);
    return { mark, text };
  });
  function placeCornerNumbers(zoom) {
    const size = extent / 30 / zoom, off = size * 1.1;
    for (const { mark, text } of cornerNumbers) {
      text.setAttribute('x', mark.x + mark.out[0] * off);
      text.setAttribute('y', -(mark.y + mark.out[1] * off));
      text.setAttribute('font-size', size);
      text.setAttribute('stroke-width', size / 4);
    }
  }

  // ---- The plots ----

  // The stretch of the reference's distance that every plot shows, zoomed and panned together.
  const length = data.length || 1;
  const shortestView = Math.min(length, 20);
  const view = { from: 0, to: length };
  const plots = [];
  function makePlot(svg, series, title, zeroLine) {
    const p = { svg, series, title, zeroLine, cursor: null, hover: null, toX: null, fromX: null };
    plots.push(p);
    return p;
  }

  function niceStep(span, count) {
    const raw = span / count, power = Math.pow(10, Math.floor(Math.log10(raw)));
    for (const m of [1, 2, 5, 10]) if (m * power >= raw) return m * power;
    return 10 * power;
  }
  function tickText(v) {
    return Number(v.toFixed(6)).toString();
  }

  function drawPlot(p) {
    const svg = p.svg;
    svg.replaceChildren();
    const width = Math.max(svg.getBoundingClientRect().width, 280), height = 210;
    const left = 46, right = 10, top = 20, bottom = 38;
    const plotWidth = width - left - right;
    svg.setAttribute('viewBox', '0 0 ' + width + ' ' + height);
    svg.setAttribute('height', height);
    svg.dataset.from = view.from.toFixed(2);
    svg.dataset.to = view.to.toFixed(2);
    const span = view.to - view.from;
    // The values' range is that of the stretch shown, one place beyond each end included, so that
    // a corner zoomed onto fills the plot.
    const first = Math.max(above(plot.d, view.from) - 1, 0);
    const last = Math.min(above(plot.d, view.to), plot.d.length - 1);
    let low = Infinity, high = -Infinity;
    for (const s of p.series)
      for (let i = first; i <= last; ++i) {
        const v = s.values[i];
        if (v !== null) { low = Math.min(low, v); high = Math.max(high, v); }
      }
    if (p.zeroLine) { low = Math.min(low, 0); high = Math.max(high, 0); }
    if (!(high > low)) { low = (isFinite(low) ? low : 0) - 1; high = low + 2; }
    const pad = (high - low) * 0.06;
    low -= pad; high += pad;
    const toX = (d) => left + (d - view.from) / span * plotWidth;
    const toY = (v) => top + (high - v) / (high - low) * (height - top - bottom);
    p.toX = toX;
    p.fromX = (x) => view.from + Math.min(Math.max((x - left) / plotWidth, 0), 1) * span;
    p.pixelsPerUnit = plotWidth / span;
    const clipId = svg.id + '-clip';
    const clip = element('svg:clipPath', { id: clipId });
    clip.append(element('svg:rect', { x: left, y: top, width: plotWidth, height: height - top - bottom }));
    const inside = element('svg:g', { 'clip-path': 'url(#' + clipId + ')' });
    svg.append(clip, inside);
    // Each corner a band across the plot, its number at the top where there is room for it.
    let lastLabel = -Infinity;
    for (const corner of data.corners) {
      if (corner.to < view.from || corner.from > view.to) continue;
      const x0 = toX(corner.from), x1 = toX(corner.to);
      inside.append(element('svg:rect', { x: x0, y: top, width: Math.max(x1 - x0, 1), height: height - top - bottom,
        fill: palette.corner_band, class: 'corner-band', 'data-corner': corner.number, 'data-lap': corner.lap }));
      const middle = (Math.max(x0, left) + Math.min(x1, width - right)) / 2;
      if (middle - lastLabel < 26) continue;
      inside.append(element('svg:text', { x: middle, y: top + 11, 'text-anchor': 'middle', class: 'corner-label',
        fill: palette.corner }, 'T' + corner.number));
      lastLabel = middle;
    }
    const step = niceStep(high - low, 4);
    for (let v = Math.ceil(low / step) * step; v <= high; v += step) {
      svg.append(element('svg:line', { x1: left, x2: width - right, y1: toY(v), y2: toY(v), stroke: palette.grid }));
      svg.append(element('svg:text', { x: left - 4, y: toY(v) + 4, 'text-anchor': 'end', class: 'tick' }, tickText(v)));
    }
    // The distance's figures under the plot, about one every 75 pixels.
    const xStep = niceStep(span, Math.max(2, Math.floor(plotWidth / 75)));
    for (let d = Math.ceil(view.from / xStep) * xStep; d <= view.to + xStep * 1e-9; d += xStep) {
      const x = toX(d);
      svg.append(element('svg:line', { x1: x, x2: x, y1: height - bottom, y2: height - bottom + 4, stroke: palette.frame }));
      svg.append(element('svg:text', { x, y: height - bottom + 15, 'text-anchor': 'middle', class: 'tick x-tick' },
        tickText(d)));
    }
    for (const line of data.lines) {
      inside.append(element('svg:line', { x1: toX(line.distance), x2: toX(line.distance), y1: top, y2: height - bottom,
        stroke: palette.mark, 'stroke-dasharray': palette.timing_dash.replace(',', ' ') }));
    }
    if (p.zeroLine)
      inside.append(element('svg:line', { x1: left, x2: width - right, y1: toY(0), y2: toY(0), stroke: palette.zero }));
    for (const s of p.series) {
      let path = '', pen = false;
      for (let i = first; i <= last; ++i) {
        const v = s.values[i];
        if (v === null) { pen = false; continue; }
        path += (pen ? 'L' : 'M') + toX(plot.d[i]).toFixed(1) + ' ' + toY(v).toFixed(1);
        pen = true;
      }
      inside.append(element('svg:path', { d: path, fill: 'none', stroke: s.colour, 'stroke-width': 1.5 }));
    }
    // On the speeds, where each ghost lifted (a ring) and began to brake (a triangle pointing down)
    // into each corner: the corner table's points on the curves they are read from.
    if (p.marks)
      for (const corner of data.corners)
        corner.ghosts.forEach((run, g) => {
          for (const [at, kind] of [[run.lift_at, 'lift-mark'], [run.braking_at, 'braking-mark']]) {
            if (at === null || at < view.from || at > view.to) continue;
            const v = between(plot.d, plot.speed[ghosts[g].index], at);
            if (v === null || !isFinite(v)) continue;
            const x = toX(at), y = toY(v);
            inside.append(kind === 'lift-mark'
              ? element('svg:circle', { cx: x, cy: y - 6, r: 3.5, fill: 'none', stroke: ghosts[g].colour,
                'stroke-width': 1.5, class: kind, 'data-of': g })
              : element('svg:path', { d: 'M' + (x - 4.5) + ' ' + (y - 9) + 'h9L' + x + ' ' + y + 'z',
                fill: ghosts[g].colour, class: kind, 'data-of': g }));
          }
        });
    svg.append(element('svg:rect', { x: left, y: top, width: plotWidth, height: height - top - bottom,
      fill: 'none', stroke: palette.frame }));
    svg.append(element('svg:text', { x: left, y: top - 6, class: 'plot-title' }, p.title));
    svg.append(element('svg:text', { x: width - right, y: height - 4, 'text-anchor': 'end', class: 'tick' },
      'distance along the reference, units'));
    p.cursor = element('svg:line', { y1: top, y2: height - bottom, stroke: palette.cursor, 'stroke-width': 1.5 });
    p.hover = element('svg:line', { y1: top, y2: height - bottom, stroke: palette.quiet, visibility: 'hidden' });
    inside.append(p.cursor, p.hover);
  }

  const deltaPlot = makePlot($('delta-plot'),
    others.map((g) => ({ colour: g.colour, values: plot.delta[g.index - 1] })),
    'delta, s (above 0: behind the reference)', true);
  const speedPlot = makePlot($('speed-plot'),
    ghosts.map((g) => ({ colour: g.colour, values: plot.speed[g.index] })), 'speed, units/s', false);
  speedPlot.marks = true;
  if (others.length === 0) $('delta-plot').style.display = 'none';

  // The stretch shown: at least shortestView long, within the reference's distance.
  function setView(from, to) {
    let span = Math.min(Math.max(to - from, shortestView), length);
    from = Math.min(Math.max((from + to) / 2 - span / 2, 0), length - span);
    view.from = from;
    view.to = from + span;
    $('plot-reset').disabled = view.from <= 0 && view.to >= length;
    for (const p of plots) drawPlot(p);
    moveCursors(referenceDistanceAt(Number(slider.value)));
  }
  function showAll() { setView(0, length); }
  // A piece of the line and a little around it, as a corner's row or a loss asks.
  function zoomOnto(from, to) {
    const margin = Math.max((to - from) * 0.3, 50);
    setView(from - margin, to + margin);
  }

  function moveCursors(distance) {
    for (const p of plots) {
      if (!p.cursor) continue;
      const x = distance === null ? -100 : p.toX(distance);
      p.cursor.setAttribute('x1', x);
      p.cursor.setAttribute('x2', x);
    }
  }

  // The pointer over a plot: every car where it was at that place of the reference's line.
  function hoverAt(distance) {
    const tRef = between(plot.d, plot.t_ref, distance) + ghosts[0].lapStart;
    const places = [placeAt(ghosts[0], tRef)];
    for (let k = 1; k < ghosts.length; ++k) places.push(placeAt(ghosts[k], otherTimeAt(k, distance)));
    places.forEach((place, k) => {
      cursorMarks[k].setAttribute('cx', place.x);
      cursorMarks[k].setAttribute('cy', -place.y);
      cursorMarks[k].setAttribute('visibility', 'visible');
    });
    for (const p of plots) {
      if (!p.hover) continue;
      p.hover.setAttribute('x1', p.toX(distance));
      p.hover.setAttribute('x2', p.toX(distance));
      p.hover.setAttribute('visibility', 'visible');
    }
    let text = distance.toFixed(0) + ' units · ' + ghosts[0].name + ' ' + clockText(tRef - ghosts[0].lapStart);
    for (let k = 1; k < ghosts.length; ++k) {
      const delta = between(plot.d, plot.delta[k - 1], distance);
      text += ' · ' + ghosts[k].name + ' ' + signed(delta, 2) + ' s';
    }
    $('readout').textContent = text;
  }
  function hoverEnd() {
    for (const ring of cursorMarks) ring.setAttribute('visibility', 'hidden');
    for (const p of plots) if (p.hover) p.hover.setAttribute('visibility', 'hidden');
  }
  // The wheel zooms around the place under the pointer; a drag pans; a click without a drag moves
  // the replay there.
  for (const p of plots) {
    const svgX = (event) => {
      const box = p.svg.getBoundingClientRect();
      const width = Number(p.svg.getAttribute('viewBox').split(' ')[2]);
      return (event.clientX - box.left) * width / box.width;
    };
    const distanceOf = (event) => p.fromX(svgX(event));
    let drag = null, dragged = false;
    p.svg.addEventListener('wheel', (event) => {
      event.preventDefault();
      const at = distanceOf(event);
      const lines = event.deltaMode === 1 ? 33 : event.deltaMode === 2 ? 400 : 1;
      const factor = Math.exp(Math.max(Math.min(event.deltaY * lines, 300), -300) * 0.002);
      setView(at - (at - view.from) * factor, at + (view.to - at) * factor);
      hoverAt(distanceOf(event));
    }, { passive: false });
    p.svg.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      drag = { x: svgX(event), from: view.from, to: view.to, pixelsPerUnit: p.pixelsPerUnit };
      dragged = false;
      p.svg.setPointerCapture(event.pointerId);
    });
    p.svg.addEventListener('pointermove', (event) => {
      if (drag) {
        const moved = svgX(event) - drag.x;
        if (Math.abs(moved) > 3) dragged = true;
        if (dragged) {
          const shift = moved / drag.pixelsPerUnit;
          setView(drag.from - shift, drag.to - shift);
        }
      }
      hoverAt(distanceOf(event));
    });
    const dragEnd = () => { drag = null; };
    p.svg.addEventListener('pointerup', dragEnd);
    p.svg.addEventListener('pointercancel', dragEnd);
    p.svg.addEventListener('pointerleave', hoverEnd);
    p.svg.addEventListener('click', (event) => {
      if (dragged) { dragged = false; return; }
      jumpToDistance(distanceOf(event));
    });
  }
  $('plot-reset').addEventListener('click', showAll);

  // ---- The replay ----

  const slider = $('replay-time');
  const raceStart = Math.min(0, ...ghosts.map((g) => g.replay.t[0]));
  const raceEnd = Math.max(...ghosts.map((g) => g.replay.t[g.replay.t.length - 1]));
  slider.min = raceStart.toFixed(3);
  slider.max = raceEnd.toFixed(3);
  slider.step = 'any';
  slider.value = '0';
  let playing = false, lastFrame = null;

  function byPlace() { return $('replay-mode').value === 'place'; }

  // Where ghost k is shown at race time t: by place an other is where it passed the reference's
  // place at t, while the reference is in the compared lap or race.
  function shownPlace(k, t) {
    const distance = k > 0 && byPlace() ? referenceDistanceAt(t) : null;
    return placeAt(ghosts[k], distance === null ? t : otherTimeAt(k, distance));
  }

  // Follow: a quarter of the map around the reference's car, the marks kept at their size.
  const followZoom = 4;
  function placeView(reference) {
    const zoom = $('replay-follow').checked ? followZoom : 1;
    if (zoom === 1) {
      map.setAttribute('viewBox', wholeMap.join(' '));
    } else {
      const w = wholeMap[2] / zoom, h = wholeMap[3] / zoom;
      map.setAttribute('viewBox', [reference.x - w / 2, -reference.y - h / 2, w, h].join(' '));
    }
    for (const car of cars) {
      car.setAttribute('r', radius / zoom);
      car.setAttribute('stroke-width', radius / 3 / zoom);
    }
    for (const ring of cursorMarks) {
      ring.setAttribute('r', radius * 1.6 / zoom);
      ring.setAttribute('stroke-width', radius / 2 / zoom);
    }
    placeCornerNumbers(zoom);
  }

  // Every car at the slider's race time, and what each other's gap to the reference is.
  function showReplay() {
    const t = Number(slider.value);
    const referenceDistance = referenceDistanceAt(t);
    const gaps = $('gaps');
    gaps.replaceChildren();
    ghosts.forEach((ghost, k) => {
      const place = shownPlace(k, t);
      // Piece i runs from the place trailSeconds * (trailPoints - 1 - i) / (trailPoints - 1) ago to the next.
      let end = shownPlace(k, Math.max(raceStart, t - trailSeconds));
      trails[k].forEach((piece, i) => {
        const start = end;
        end = shownPlace(k, Math.max(raceStart, t - trailSeconds * (trailPoints - 2 - i) / (trailPoints - 1)));
        piece.setAttribute('x1', start.x);
        piece.setAttribute('y1', -start.y);
        piece.setAttribute('x2', end.x);
        piece.setAttribute('y2', -end.y);
      });
      const car = cars[k];
      car.setAttribute('cx', place.x);
      car.setAttribute('cy', -place.y);
      car.setAttribute('data-x', String(Math.round(place.x * 1000) / 1000));
      car.setAttribute('data-y', String(Math.round(place.y * 1000) / 1000));
      if (k === 0) return;
      const item = element('li');
      item.append(swatch(ghost.colour), ghost.name + ': ');
      if (referenceDistance === null) {
        item.append('outside the compared ' + (data.lap ? 'lap' : 'race'));
      } else if (byPlace()) {
        item.append(signed(between(plot.d, plot.delta[k - 1], referenceDistance), 2) + ' s');
      } else {
        const own = otherDistanceAt(k, t);
        if (own === null) item.append('outside the compared ' + (data.lap ? 'lap' : 'race'));
        else item.append(signed(referenceDistance - own, 0) + ' units, ' +
          signed(between(plot.d, plot.delta[k - 1], own), 2) + ' s');
      }
      gaps.append(item);
    });
    $('race-clock').textContent = clockText(t);
    moveCursors(referenceDistance);
    placeView(shownPlace(0, t));
  }

  function setTime(t) {
    slider.value = String(Math.min(Math.max(t, raceStart), raceEnd));
    showReplay();
  }
  function jumpToDistance(distance) {
    setTime(between(plot.d, plot.t_ref, distance) + ghosts[0].lapStart);
  }

  function frame(now) {
    if (!playing) return;
    // The clock is the real time elapsed, whatever the frame rate.
    if (lastFrame !== null) {
      const t = Number(slider.value) + (now - lastFrame) / 1000 * Number($('replay-speed').value);
      setTime(t);
      if (t >= raceEnd) setPlaying(false);
    }
    lastFrame = now;
    if (playing) requestAnimationFrame(frame);
  }
  function setPlaying(on) {
    playing = on;
    lastFrame = null;
    $('play').textContent = on ? 'Pause' : 'Play';
    if (on) {
      if (Number(slider.value) >= raceEnd) setTime(raceStart);
      requestAnimationFrame(frame);
    }
  }
  // A record of the reference's replay back or on.
  function stepRecord(direction) {
    const times = ghosts[0].replay.t, t = Number(slider.value);
    const i = direction > 0 ? above(times, t) : above(times, t - 1e-9) - 2;
    setTime(times[Math.min(Math.max(i, 0), times.length - 1)]);
  }

  slider.addEventListener('input', showReplay);
  $('replay-mode').addEventListener('change', showReplay);
  $('replay-follow').addEventListener('change', showReplay);
  $('play').addEventListener('click', () => setPlaying(!playing));
  $('step-back').addEventListener('click', () => stepRecord(-1));
  $('step-on').addEventListener('click', () => stepRecord(1));
  document.addEventListener('keydown', (event) => {
    if (event.target.tagName === 'SELECT' || event.target.tagName === 'INPUT' && event.target !== slider) return;
    if (event.key === ' ') { event.preventDefault(); setPlaying(!playing); }
    else if (event.key === 'Escape') showAll();
    else if (!playing && event.key === 'ArrowLeft') { event.preventDefault(); stepRecord(-1); }
    else if (!playing && event.key === 'ArrowRight') { event.preventDefault(); stepRecord(1); }
  });

  // ---- The tables ----

  function table(target, head, rows) {
    // A wide table scrolls on its own rather than widening the page on a phone.
    const t = target.tagName === 'TABLE' ? target
      : target.appendChild(element('div', { class: 'scroll' })).appendChild(element('table'));
    const thead = t.appendChild(element('thead'));
    for (const line of head) {
      const tr = thead.appendChild(element('tr'));
      for (const cell of line) tr.append(typeof cell === 'string' ? element('th', {}, cell) : cell);
    }
    const body = t.appendChild(element('tbody'));
    for (const row of rows) body.append(row);
    return t;
  }

  function fillGhosts() {
    const list = $('ghosts');
    for (const ghost of ghosts) {
      const g = ghost.source;
      const p = element('p');
      p.append(swatch(ghost.colour), element('strong', {}, ghost.name),
        ' — ' + g.pilot + ', ' + g.car + ' · race ' + g.total_race + ' · before the race ' + g.before_race);
      list.append(p);
    }
    for (const ghost of others) {
      const rows = ghost.source.compare.map((row) => {
        const tr = element('tr', row.sector ? { class: 'sector' } : {});
        tr.append(element('td', {}, row.label), element('td', {}, row.reference), element('td', {}, row.other));
        const delta = element('td', { class: row.faster === 'other' ? 'faster' : row.faster === 'reference' ? 'slower' : '' }, row.delta);
        tr.append(delta);
        return tr;
      });
      const heading = element('h3');
      heading.append(swatch(ghost.colour), ghost.name + ' against ' + ghosts[0].name);
      $('times').append(heading);
      const name = (g) => element('th', { class: 'name' }, g.name);
      table($('times'), [['', name(ghosts[0]), name(ghost), 'delta']], rows);
      const end = data.deltas[ghost.index - 1].end;
      $('times').append(element('p', {}, 'At the end of the ' + (data.lap ? 'lap' : 'race') + ': ' + end.reference +
        ' and ' + end.other + ', ' + end.delta + ' s'));
    }
  }

  function fillCorners() {
    const fields = ['lift', 'braking', 'entry_speed', 'min_speed', 'min_speed_at', 'exit_speed', 'time', 'delta',
      'delta_before_apex', 'delta_after_apex'];
    const titles = ['lift', 'braking', 'entry', 'slowest', 'at', 'exit', 'time', 'delta', 'to apex', 'from it'];
    // The reference's cells; another's add its deltas.
    const own = 7;
    const top = ['', '', '', ''], second = ['corner', 'lap', 'turn', 'entry · apex · exit'];
    ghosts.forEach((ghost, g) => {
      const th = element('th', { colspan: g === 0 ? own : fields.length, class: 'ghost-head' });
      th.append(swatch(ghost.colour), ghost.name);
      top.push(th);
      for (let i = 0; i < (g === 0 ? own : fields.length); ++i) second.push(titles[i]);
    });
    const rows = data.corners.map((corner) => {
      const tr = element('tr', { 'data-corner': corner.number, 'data-lap': corner.lap });
      tr.append(element('th', { scope: 'row' }, 'T' + corner.number), element('td', {}, corner.lap),
        element('td', {}, corner.direction + ', r ' + corner.radius),
        element('td', {}, corner.entry + ' · ' + corner.apex + ' · ' + corner.exit));
      corner.ghosts.forEach((run, g) => run.cells.forEach((cell, i) => {
        const td = element('td', { 'data-ghost': g, 'data-field': fields[i] }, cell);
        if (i >= own + 1) td.className = cell.startsWith('-') ? 'faster' : cell.startsWith('+') ? 'slower' : '';
        tr.append(td);
      }));
      const said = corner.ghosts.filter((run) => run.text).map((run) => run.text).join('\n');
      if (said) tr.title = said;
      tr.addEventListener('click', () => showCorner(corner));
      return tr;
    });
    if (rows.length === 0) {
      $('corners').append(element('caption', {}, 'No corners: the line bends nowhere tighter than a radius of 200 units.'));
      return;
    }
    table($('corners'), [top, second], rows);
    // What each other did in each corner, in words, under the table: a row holds only numbers.
    const sentences = $('corner-sentences');
    for (const corner of data.corners) {
      const runs = corner.ghosts.map((run, g) => [run, g]).filter(([run]) => run.text);
      if (runs.length === 0) continue;
      const block = element('div', { class: 'corner-said', 'data-corner': corner.number, 'data-lap': corner.lap });
      for (const [run, g] of runs) {
        const p = element('p', { 'data-ghost': g });
        p.append(swatch(ghosts[g].colour), run.text);
        block.append(p);
      }
      block.addEventListener('click', () => showCorner(corner));
      sentences.append(block);
    }
  }
  // Every plot onto the corner, the replay at its apex.
  function showCorner(corner) {
    zoomOnto(corner.from, corner.to);
    jumpToDistance(corner.at);
  }

  function fillLosses() {
    const target = $('losses');
    if (others.length === 0) { target.append(element('p', {}, 'Give other ghosts to see where the time goes.')); return; }
    for (const ghost of others) {
      const delta = data.deltas[ghost.index - 1];
      for (const [title, list] of [['loses most', delta.losses], ['gains most', delta.gains]]) {
        const heading = element('h3');
        heading.append(swatch(ghost.colour), 'Where ' + ghost.name + ' ' + title);
        const ul = element('ul', { class: 'stretches' });
        if (list.length === 0) ul.append(element('li', {}, 'nowhere'));
        for (const s of list) {
          const li = element('li', {}, s.text);
          li.addEventListener('click', () => { zoomOnto(s.from, s.to); jumpToDistance(s.from); });
          ul.append(li);
        }
        target.append(heading, ul);
      }
    }
  }

  function fillMiniSectors() {
    if (others.length === 0) { $('mini-panel').style.display = 'none'; return; }
    const ideal = $('ideal');
    for (const ghost of others) {
      const delta = data.deltas[ghost.index - 1];
      const p = element('p');
      p.append(swatch(ghost.colour), 'Ideal laps (best mini-sectors of lap ' + delta.ideal_line_lap + "'s line) with " +
        ghost.name + ': ' + delta.ideal_laps.map((i) => i.whose + ' ' + i.time + (i.uncertain ? ' (uncertain)' : '')).join(', '));
      ideal.append(p);
    }
    const field = data.field_ideal_lap;
    if (field) {
      ideal.append(element('p', {}, 'The ideal lap of the field: ' + field.time + (field.uncertain ? ' (uncertain)' : '') +
        ', piece by piece: ' + field.pieces.map((piece) => piece.index + ' ' + piece.whose).join('; ')));
    }
    const head = ['lap', 'piece', 'from–to', ghosts[0].name];
    for (const ghost of others) head.push(ghost.name, 'loss');
    const first = data.deltas[0].mini_sectors;
    const rows = first.map((m, i) => {
      const tr = element('tr');
      tr.append(element('td', {}, m.lap), element('td', {}, m.index), element('td', {}, m.from + '–' + m.to),
        element('td', {}, m.t_ref));
      for (const ghost of others) {
        const own = data.deltas[ghost.index - 1].mini_sectors[i];
        tr.append(element('td', { class: own.faster === 'other' ? 'best' : '' }, own.t_other),
          element('td', { class: own.faster === 'other' ? 'faster' : own.faster === 'reference' ? 'slower' : '' },
            own.loss + (own.uncertain ? ' ?' : '')));
      }
      tr.addEventListener('click', () => jumpToDistance(m.at));
      return tr;
    });
    table($('mini-sectors'), [head], rows);
  }

  // ---- Start ----

  $('title').textContent = ghosts[0].name + (others.length ? ' against ' + others.map((g) => g.name).join(', ') : '');
  $('compared').textContent = [...new Set(data.deltas.length ? data.deltas.map((d) => d.compared) : [data.compared])].join(', ') +
    ' · ' + (data.length || 0).toFixed(1) + ' units along ' + ghosts[0].name + "'s line";
  colourBy.addEventListener('change', drawMap);
  drawMap();
  for (const p of plots) drawPlot(p);
  fillGhosts();
  fillCorners();
  fillLosses();
  fillMiniSectors();
  showReplay();
  let resizing = null;
  window.addEventListener('resize', () => {
    clearTimeout(resizing);
    resizing = setTimeout(() => { for (const p of plots) drawPlot(p); showReplay(); }, 100);
  });
})();
