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

