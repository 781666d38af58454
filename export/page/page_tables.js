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
