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

