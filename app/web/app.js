// The live cockpit page. At "/" the whole panel, at "/d/PFD" (any gauge
// name) that gauge alone, filling the window at its own shape. The page
// asks the server for each picture at the size it shows it (CSS size times
// the device pixel ratio), routes presses on the mouse areas back (touch
// presses with enlarged areas, knob drags as steps, a keyboard map), keeps
// its own pop-ups, plays the click sounds and dims what no longer updates.
'use strict';

(() => {
  const stage = document.getElementById('stage');
  const panel = document.getElementById('panel');
  const focusRing = document.getElementById('focus');
  const corner = document.getElementById('corner');
  const status = document.getElementById('status');
  const muteButton = document.getElementById('mute');
  const fullButton = document.getElementById('full');
  const flightgear = document.getElementById('flightgear');

  const query = new URLSearchParams(location.search);
  const route = location.pathname.match(/^\/d\/([A-Z_]+)$/);
  const named = location.pathname.match(/^\/p\/([A-Za-z0-9_-]+)$/);  // a page of the layout file
  let only = route ? route[1] : null; // the one gauge of this page, or null for the panel
  let fixedScale = null;              // the layout's scale, or null: fill the window
  const kiosk = query.has('kiosk') || query.has('fullscreen');
  const storeKey = `cockpit.popups:${location.pathname}`;
  document.body.classList.toggle('kiosk', kiosk);

  const KEEPALIVE_MS = 250;
  const STALE_MS = 2500;      // no message for this long: the server is lost
  const SIZE_DELAY_MS = 150;  // a resize settles this long before new sizes are asked for
  const TOUCH_PX = 44;        // smallest touch target, CSS px
  const DRAG_START_PX = 10;   // a knob press that moves this far becomes a drag
  const DRAG_STEP_PX = 14;    // one knob step per this much drag
  const POPUP_SCALE = 1.6;    // a pop-up's size over its panel copy's

  // Cursors by the mouse table's cursor number: 5 hand, 1 up arrow, 2 down arrow.
  const arrow = (d) =>
    `url("data:image/svg+xml,${encodeURIComponent(
      `<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'><path d='${d}' ` +
        `fill='white' stroke='black' stroke-width='1.5'/></svg>`)}") 12 12`;
  const CURSORS = {
    5: 'pointer',
    1: `${arrow('M12 2 L21 13 L15 13 L15 22 L9 22 L9 13 L3 13 Z')}, n-resize`,
    2: `${arrow('M12 22 L21 11 L15 11 L15 2 L9 2 L9 11 L3 11 Z')}, s-resize`,
  };
  const UP = 1, DOWN = 2;

  // The keyboard map: key -> [gauge, area x, area y] of the area it presses
  // (areas by their top-left corner in the gauge's design frame); Shift
  // with the letter turns the other way.
  const KEYS = {
    h: ['AP', 347, 58], H: ['AP', 327, 58],        // heading
    a: ['AP', 445, 50], A: ['AP', 427, 50],        // altitude
    s: ['AP', 240, 51], S: ['AP', 223, 51],        // speed
    v: ['AP', 475, 48], V: ['AP', 475, 15],        // vertical speed
    c: ['AP', 58, 20], C: ['AP', 38, 20],          // course
    b: ['MCP', 179, 129], B: ['MCP', 145, 129],    // baro
    r: ['MCP', 104, 83], R: ['MCP', 96, 83],       // map range
    f: ['MCP', 96, 76],                            // map format
    e: ['AP', 108, 17],                            // AP engage
    d: ['AP', 88, 50],                             // AP disconnect
    1: ['EIC_SEL', 30, 14], 2: ['EIC_SEL', 71, 14], 3: ['EIC_SEL', 112, 14],
    4: ['EIC_SEL', 153, 14], 5: ['EIC_SEL', 193, 14], 6: ['EIC_SEL', 233, 14],
    7: ['EIC_SEL', 30, 53], 8: ['EIC_SEL', 71, 53], 9: ['EIC_SEL', 112, 53], // EICAS pages
  };

  // What tests and curious people can look at.
  const stats = {
    connected: false,
    frame: 0,
    pictures: {},    // placement index -> pictures drawn
    lastPicture: {}, // placement index -> {t, frame, width, height}
    recent: {},      // placement index -> the last few {t, frame}
    lastDown: null,  // {t, p, x, y, frame}: frame is the server's frame when it took the press
    downs: [],       // the last few presses sent: {p, x, y}
    sounds: 0,
    soundsPlayed: 0,
    badPictures: 0,  // pictures the browser could not decode
    errors: [],
    noData: null,    // why the displays are dimmed, or null while data flows
    flightgear: 'off',
  };

  let ws = null;
  let hello = null;
  let placements = [];  // by index: {info, views: [], bitmap (the picture, a canvas), want: [w, h], sent: [w, h], chain}
  let scale = 1;        // CSS px per panel px (panel page) or per design px (one gauge)
  let held = null;      // {view, area, timer}
  let drag = null;      // {view, area, x, y, steps, dragging}
  let audio = null;
  let muted = false;
  let lastMessage = 0;
  let sizeTimer = 0;
  let topZ = 10;
  let popups = loadPopups(); // gauge -> {open, x, y, w}, CSS px, this page's own
  let focused = -1;          // index into focusable() of the keyboard focus, -1 none

  function send(msg) {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(msg));
  }

  // --- pop-ups: this page's own, kept in the browser per page address

  function loadPopups() {
    try {
      const v = JSON.parse(localStorage.getItem(storeKey) || '{}');
      return v && typeof v === 'object' ? v : {};
    } catch { return {}; }
  }

  function savePopups() {
    try { localStorage.setItem(storeKey, JSON.stringify(popups)); } catch { /* private mode */ }
  }

  function announcePopups() {
    const open = [];
    for (const p of placements) if (p.info.window !== null && popups[p.info.gauge]?.open) open.push(p.info.window);
    send({type: 'popups', open});
  }

  // --- views: each shown copy of a placement is a box holding its canvas
  // and the marks over it (dimmed screens, no-data flag)

  function makeView(entry, kind) {
    const box = document.createElement('div');
    box.className = `view ${kind}`;
    box.dataset.gauge = entry.info.gauge;
    const canvas = document.createElement('canvas');
    canvas.className = 'gauge';
    canvas.dataset.gauge = entry.info.gauge;
    canvas.dataset.index = entry.info.index;
    canvas.width = 1;
    canvas.height = 1;
    const inner = document.createElement('div');
    inner.className = 'inner';
    inner.append(canvas);
    box.append(inner);
    const [dw, dh] = entry.info.design;
    const screens = entry.info.screens.map((r) => {
      const d = document.createElement('div');
      d.className = 'screen';
      d.style.left = `${(100 * r[0]) / dw}%`;
      d.style.top = `${(100 * r[1]) / dh}%`;
      d.style.width = `${(100 * r[2]) / dw}%`;
      d.style.height = `${(100 * r[3]) / dh}%`;
      const flag = document.createElement('span');
      flag.className = 'flag';
      d.append(flag);
      inner.append(d);
      return d;
    });
    const view = {entry, kind, box, canvas, ctx: canvas.getContext('2d'), screens, visible: true};
    wire(view);
    entry.views.push(view);
    return view;
  }

  function build(h) {
    hello = h;
    const cfg = named && h.pages ? h.pages[named[1]] : null;
    if (cfg) {
      only = cfg.show === 'panel' ? null : cfg.show;
      fixedScale = cfg.scale || null;
      // Where the layout opens pop-ups, until this browser has its own.
      for (const [g, p] of Object.entries(cfg.popups || {})) if (!(g in popups)) popups[g] = {...p};
    }
    document.body.classList.toggle('single', !!only);
    document.title = `${named ? named[1] : only || 'Panel'} - Cockpit`;
    panel.textContent = '';
    for (const old of stage.querySelectorAll('.view.popup')) old.remove();
    placements = h.placements.map((info) => ({info, views: [], bitmap: null, want: [0, 0], sent: [0, 0], chain: Promise.resolve()}));
    for (const entry of placements) {
      const g = entry.info.gauge;
      if (only) {
        if (g === only) panel.append(makeView(entry, 'single').box);
        continue;
      }
      panel.append(makeView(entry, 'panel').box);
      if (entry.info.window !== null) {
        const v = makeView(entry, 'popup');
        const grip = document.createElement('div');
        grip.className = 'grip';
        const title = document.createElement('span');
        title.textContent = `${g} — click the display to close`;
        const close = document.createElement('button');
        close.type = 'button';
        close.className = 'close';
        close.textContent = '×';
        close.title = `Close the ${g} pop-up`;
        close.addEventListener('click', () => setPopup(g, false));
        grip.append(title, close);
        v.box.prepend(grip);
        draggable(v, grip);
        stage.append(v.box);
      }
    }
    layout();
    announcePopups();
  }

  // --- layout

  function cssBox(el, left, top, width, height) {
    el.style.left = `${left}px`;
    el.style.top = `${top}px`;
    el.style.width = `${width}px`;
    el.style.height = `${height}px`;
  }

  function layout() {
    if (!hello) return;
    const vw = stage.clientWidth, vh = stage.clientHeight;
    if (only) {
      const entry = placements.find((p) => p.info.gauge === only);
      if (!entry) return;
      const [dw, dh] = entry.info.design;
      scale = fixedScale || Math.min(vw / dw, vh / dh);
      const w = dw * scale, h = dh * scale;
      cssBox(panel, (vw - w) / 2, (vh - h) / 2, w, h);
      cssBox(entry.views[0].box, 0, 0, w, h);
    } else {
      const [pw, ph] = hello.panel;
      scale = fixedScale || Math.min(vw / pw, vh / ph);
      // At the top left: the room left over is in one piece, for the pop-ups.
      cssBox(panel, 0, 0, pw * scale, ph * scale);
      for (const entry of placements) {
        const [dw, dh] = entry.info.design;
        for (const v of entry.views) {
          if (v.kind === 'panel') cssBox(v.box, entry.info.slot[0] * scale, entry.info.slot[1] * scale, dw * scale, dh * scale);
        }
      }
      placePopups();
    }
    for (const entry of placements) {
      for (const v of entry.views) {
        sizeCanvas(v);
        if (v.visible) paint(v);
      }
    }
    showMarks();
    askSizes();
    showFocus();
  }

  // A view's canvas holds device pixels: its CSS size times the pixel ratio.
  function sizeCanvas(v) {
    const r = v.canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const max = hello.max_side;
    const w = Math.max(1, Math.min(max, Math.round(r.width * ratio)));
    const h = Math.max(1, Math.min(max, Math.round(r.height * ratio)));
    if (v.canvas.width !== w || v.canvas.height !== h) {
      v.canvas.width = w;
      v.canvas.height = h;
      paint(v);
    }
  }

  // The server draws each placement at the largest size a view of it shows.
  function askSizes() {
    clearTimeout(sizeTimer);
    sizeTimer = setTimeout(() => {
      for (const entry of placements) {
        let w = 0, h = 0;
        for (const v of entry.views) {
          if (!v.visible) continue;
          w = Math.max(w, v.canvas.width);
          h = Math.max(h, v.canvas.height);
        }
        entry.want = [w, h];
        if (w !== entry.sent[0] || h !== entry.sent[1]) {
          entry.sent = [w, h];
          send({type: 'size', p: entry.info.index, w, h});
        }
      }
    }, SIZE_DELAY_MS);
  }

  window.addEventListener('resize', layout);
  // A new pixel ratio (zoom, another screen) changes the device size too.
  (function watchRatio() {
    const mq = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    mq.addEventListener('change', () => { layout(); watchRatio(); }, {once: true});
  })();

  // --- pop-ups on the panel page

  function setPopup(gauge, open) {
    const p = popups[gauge] || (popups[gauge] = {open: false});
    p.open = open;
    if (open) {
      const entry = placements.find((e) => e.info.gauge === gauge);
      const v = entry && entry.views.find((x) => x.kind === 'popup');
      if (v) v.box.style.zIndex = String(++topZ);
    }
    savePopups();
    layout();
    announcePopups();
  }

  // Rectangles (CSS px, viewport) a pop-up's default place should not cover:
  // every mouse area of the page but those of the pop-up's own display, and
  // the other open pop-ups.
  function controlRects(except) {
    const out = [];
    for (const entry of placements) {
      if (entry.info.gauge === except) continue;
      for (const v of entry.views) {
        if (!v.visible) continue;
        const r = v.canvas.getBoundingClientRect();
        const [dw, dh] = entry.info.design;
        if (v.kind === 'popup') { out.push([r.left, r.top - 20, r.width, r.height + 20]); continue; }
        for (const a of entry.info.areas) {
          out.push([r.left + (a[0] * r.width) / dw, r.top + (a[1] * r.height) / dh, (a[2] * r.width) / dw, (a[3] * r.height) / dh]);
        }
      }
    }
    return out;
  }

  const overlap = (a, b) =>
    Math.max(0, Math.min(a[0] + a[2], b[0] + b[2]) - Math.max(a[0], b[0])) *
    Math.max(0, Math.min(a[1] + a[3], b[1] + b[3]) - Math.max(a[1], b[1]));

  // Where a pop-up first opens: the largest size up to POPUP_SCALE times its
  // panel copy at which some place in the window covers no control, else
  // the place covering least at its smallest size.
  function defaultPlace(entry) {
    const vw = stage.clientWidth, vh = stage.clientHeight;
    const [dw, dh] = entry.info.design;
    const rects = controlRects(entry.info.gauge);
    let best = null;
    for (let f = POPUP_SCALE; f >= 0.99; f -= 0.15) {
      const w = Math.min(dw * scale * f, vw - 2), h = (w * dh) / dw + 22;
      if (h > vh) continue;
      for (let y = 0; y + h <= vh; y += 8) {
        for (let x = 0; x + w <= vw; x += 8) {
          let cost = 0;
          for (const r of rects) cost += overlap([x, y, w, h], r);
          if (!best || cost < best.cost || (cost === best.cost && f > best.f)) best = {cost, f, x, y, w};
          if (cost === 0) return {x, y, w};
        }
      }
    }
    return best ? {x: best.x, y: best.y, w: best.w} : {x: 0, y: 0, w: dw * scale};
  }

  // Open pop-ups keep inside the window, whatever it was when they were placed.
  function placePopups() {
    const vw = stage.clientWidth, vh = stage.clientHeight;
    for (const entry of placements) {
      const v = entry.views.find((x) => x.kind === 'popup');
      if (!v) continue;
      const p = popups[entry.info.gauge];
      v.visible = !!(p && p.open);
      v.box.classList.toggle('open', v.visible);
      if (!v.visible) continue;
      if (!(p.w > 0)) Object.assign(p, defaultPlace(entry));
      const [dw, dh] = entry.info.design;
      // The grip is 20 px, the border 1 px each side.
      const w = Math.max(60, Math.min(p.w, vw - 2, ((vh - 22) * dw) / dh));
      const h = (w * dh) / dw;
      p.w = w;
      p.x = Math.max(0, Math.min(p.x, vw - w - 2));
      p.y = Math.max(0, Math.min(p.y, vh - h - 22));
      v.box.style.left = `${p.x}px`;
      v.box.style.top = `${p.y}px`;
      v.canvas.style.width = `${w}px`;
      v.canvas.style.height = `${h}px`;
    }
    savePopups();
  }

  function draggable(v, grip) {
    v.box.addEventListener('pointerdown', () => { v.box.style.zIndex = String(++topZ); }, true);
    let from = null;
    grip.addEventListener('pointerdown', (e) => {
      if (e.target.closest('button')) return;
      const p = popups[v.entry.info.gauge];
      from = {x: e.clientX, y: e.clientY, left: p.x, top: p.y};
      grip.setPointerCapture(e.pointerId);
      e.preventDefault();
    });
    grip.addEventListener('pointermove', (e) => {
      if (!from) return;
      const p = popups[v.entry.info.gauge];
      p.x = from.left + e.clientX - from.x;
      p.y = from.top + e.clientY - from.y;
      placePopups();
    });
    const end = () => { from = null; };
    grip.addEventListener('pointerup', end);
    grip.addEventListener('pointercancel', end);
  }

  // --- marks over the pictures

  function showMarks() {
    for (const entry of placements) {
      const g = entry.info.gauge;
      const covered = !only && !!popups[g]?.open;
      for (const v of entry.views) {
        // The panel copy of a display whose pop-up is open stops drawing here.
        const dim = v.kind === 'panel' && covered;
        const flag = stats.noData && (entry.info.screens.length > 0 || stats.noData === 'server');
        v.box.classList.toggle('nodata', !!flag && stats.noData === 'server');
        for (const s of v.screens) {
          s.classList.toggle('covered', dim);
          s.classList.toggle('nodata', !!flag);
          s.firstChild.textContent = flag ? (stats.noData === 'server' ? 'NO DATA — server lost' : 'NO DATA — FlightGear stale') : '';
        }
      }
    }
    const live = stats.connected && !stats.noData;
    status.textContent = live ? 'live' : stats.connected ? 'no data' : 'disconnected, retrying';
    status.classList.toggle('off', !live);
    corner.classList.toggle('alert', !live);
  }

  function setNoData(why) {
    if (stats.noData === why) return;
    stats.noData = why;
    showMarks();
  }

  // The FlightGear link: receiving (packets per second), stale (no packet
  // for a second: the displays hold their last values), off, or unknown
  // while the page has lost the server.
  function showFlightgear(state, rate) {
    const texts = {
      receiving: `FlightGear receiving, ${rate} packets/s`,
      stale: 'FlightGear stale, holding the last values',
      off: 'FlightGear off',
      unknown: 'FlightGear unknown',
    };
    flightgear.textContent = texts[state] || texts.off;
    flightgear.className = state === 'receiving' ? '' : state === 'stale' ? 'stale' : 'off';
    stats.flightgear = state;
    if (stats.connected) setNoData(state === 'stale' ? 'feed' : null);
  }

  // --- mouse areas

  // The design-frame point under a pointer event, or null off the gauge.
  function point(view, e) {
    const r = view.canvas.getBoundingClientRect();
    const [dw, dh] = view.entry.info.design;
    const x = ((e.clientX - r.left) / r.width) * dw;
    const y = ((e.clientY - r.top) / r.height) * dh;
    return x >= 0 && y >= 0 && x < dw && y < dh ? {x, y} : null;
  }

  const inside = (a, pt) => pt.x >= a[0] && pt.y >= a[1] && pt.x < a[0] + a[2] && pt.y < a[1] + a[3];

  // The first area holding the point, as the host's table lookup does.
  function areaAt(view, pt) {
    if (!pt) return null;
    return view.entry.info.areas.find((a) => inside(a, pt)) || null;
  }

  // A finger is wider than most areas: a touch outside every area goes to
  // the nearest one whose area, enlarged to TOUCH_PX around its centre,
  // holds the point.
  function touchArea(view, pt) {
    const hit = areaAt(view, pt);
    if (hit || !pt) return hit;
    const r = view.canvas.getBoundingClientRect();
    const k = r.width / view.entry.info.design[0]; // CSS px per design px
    let best = null, bestD = Infinity;
    for (const a of view.entry.info.areas) {
      const cx = a[0] + a[2] / 2, cy = a[1] + a[3] / 2;
      const hw = Math.max(a[2], TOUCH_PX / k) / 2, hh = Math.max(a[3], TOUCH_PX / k) / 2;
      if (Math.abs(pt.x - cx) > hw || Math.abs(pt.y - cy) > hh) continue;
      const dx = Math.max(a[0] - pt.x, 0, pt.x - a[0] - a[2]), dy = Math.max(a[1] - pt.y, 0, pt.y - a[1] - a[3]);
      const d = Math.hypot(dx, dy);
      if (d < bestD) { best = a; bestD = d; }
    }
    return best;
  }

  const centre = (a) => ({x: Math.floor(a[0] + a[2] / 2), y: Math.floor(a[1] + a[3] / 2)});

  // A knob: the up and down areas lying together with this one. Turning it
  // one way presses this area or its mirror image about the knob's centre.
  function knobStep(entry, area, up) {
    const turn = entry.info.areas.filter((a) => a[4] === UP || a[4] === DOWN);
    const near = (a, b) =>
      a[0] <= b[0] + b[2] + 18 && b[0] <= a[0] + a[2] + 18 && a[1] <= b[1] + b[3] + 18 && b[1] <= a[1] + a[3] + 18;
    const group = [area];
    for (let grew = true; grew;) {
      grew = false;
      for (const a of turn) {
        if (!group.includes(a) && group.some((b) => near(a, b))) { group.push(a); grew = true; }
      }
    }
    const want = up ? UP : DOWN;
    if (area[4] === want) return area;
    const x0 = Math.min(...group.map((a) => a[0])), x1 = Math.max(...group.map((a) => a[0] + a[2]));
    const y0 = Math.min(...group.map((a) => a[1])), y1 = Math.max(...group.map((a) => a[1] + a[3]));
    const c = centre(area);
    const mx = x0 + x1 - c.x, my = y0 + y1 - c.y;
    let best = null, bestD = Infinity;
    for (const a of group) {
      if (a[4] !== want) continue;
      const d = Math.hypot(centre(a).x - mx, centre(a).y - my);
      if (d < bestD) { best = a; bestD = d; }
    }
    return best;
  }

  function release() {
    if (!held) return;
    clearInterval(held.timer);
    held = null;
    send({type: 'up'});
  }

  function down(entry, pt) {
    const p = entry.info.index;
    stats.lastDown = {t: performance.now(), p, x: pt.x, y: pt.y};
    stats.downs.push({p, x: pt.x, y: pt.y});
    if (stats.downs.length > 20) stats.downs.shift();
    send({type: 'down', p, x: pt.x, y: pt.y});
  }

  // One press and release: one step of a knob, one push of a button.
  function tap(entry, area) {
    release();
    down(entry, centre(area));
    send({type: 'up'});
  }

  function wire(view) {
    const c = view.canvas;
    const entry = view.entry;
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    c.addEventListener('pointermove', (e) => {
      const pt = point(view, e);
      if (e.pointerType === 'mouse') {
        const a = areaAt(view, pt);
        c.style.cursor = a ? (CURSORS[a[4]] || 'default') : 'default';
      }
      if (drag && drag.view === view) {
        const moved = e.clientX - drag.x - (e.clientY - drag.y); // right and up turn up
        if (!drag.dragging && Math.hypot(e.clientX - drag.x, e.clientY - drag.y) >= DRAG_START_PX) {
          drag.dragging = true;
          release();
        }
        if (drag.dragging) {
          const steps = Math.trunc(moved / DRAG_STEP_PX);
          while (drag.steps !== steps) {
            const up = steps > drag.steps;
            const a = knobStep(entry, drag.area, up);
            if (a) tap(entry, a);
            drag.steps += up ? 1 : -1;
          }
        }
        return;
      }
      // Moving off the held area ends the hold (a finger may wander within its enlarged area).
      const now = e.pointerType === 'mouse' ? areaAt(view, pt) : touchArea(view, pt);
      if (held && (held.view !== view || now !== held.area)) release();
    });
    c.addEventListener('pointerleave', (e) => { if (e.pointerType === 'mouse' && !drag) release(); });
    c.addEventListener('pointerdown', (e) => {
      if (e.button !== 0) return;
      e.preventDefault();
      unlockAudio();
      enterFullscreen();
      release();
      const pt = point(view, e);
      if (!pt) return;
      const a = e.pointerType === 'mouse' ? areaAt(view, pt) : touchArea(view, pt);
      // A touch outside every area but within an enlarged one presses that area's centre.
      const at = a && !inside(a, pt) ? centre(a) : {x: Math.floor(pt.x), y: Math.floor(pt.y)};
      down(entry, at);
      if (a && a[5]) held = {view, area: a, timer: setInterval(() => send({type: 'held'}), KEEPALIVE_MS)};
      if (a && (a[4] === UP || a[4] === DOWN)) {
        drag = {view, area: a, x: e.clientX, y: e.clientY, steps: 0, dragging: false};
        c.setPointerCapture(e.pointerId);
      }
    });
    const endDrag = () => { drag = null; };
    c.addEventListener('pointerup', endDrag);
    c.addEventListener('pointercancel', endDrag);
  }
  window.addEventListener('pointerup', () => { drag = null; release(); });
  window.addEventListener('pointercancel', () => { drag = null; release(); });
  window.addEventListener('blur', () => release());
  document.addEventListener('visibilitychange', () => { if (document.hidden) release(); });

  // --- keyboard: the map above, and Tab through every area of the page
  // with a visible ring; Enter or Space presses it, the arrow keys turn a knob.

  function focusable() {
    const out = [];
    for (const entry of placements) {
      const v = entry.views.find((x) => x.visible && x.kind !== 'popup') || entry.views.find((x) => x.visible);
      if (!v) continue;
      for (const a of entry.info.areas) out.push({view: v, area: a});
    }
    return out;
  }

  function showFocus() {
    const list = focusable();
    const f = list[focused];
    focusRing.hidden = !f;
    if (!f) return;
    const r = f.view.canvas.getBoundingClientRect();
    const s = stage.getBoundingClientRect();
    const [dw, dh] = f.view.entry.info.design;
    const a = f.area;
    cssBox(focusRing, r.left - s.left + (a[0] * r.width) / dw - 2, r.top - s.top + (a[1] * r.height) / dh - 2,
      (a[2] * r.width) / dw + 4, (a[3] * r.height) / dh + 4);
  }

  window.addEventListener('keydown', (e) => {
    if (!hello || e.ctrlKey || e.altKey || e.metaKey) return;
    if (e.target.closest && e.target.closest('button')) return;
    const list = focusable();
    if (e.key === 'Tab') {
      if (!list.length) return;
      e.preventDefault();
      focused = focused < 0 ? (e.shiftKey ? list.length - 1 : 0) : (focused + (e.shiftKey ? -1 : 1) + list.length) % list.length;
      showFocus();
      return;
    }
    if (e.key === 'Escape') { focused = -1; showFocus(); return; }
    const f = list[focused];
    if (f && (e.key === 'Enter' || e.key === ' ')) {
      e.preventDefault();
      unlockAudio();
      tap(f.view.entry, f.area);
      return;
    }
    if (f && /^Arrow/.test(e.key) && (f.area[4] === UP || f.area[4] === DOWN)) {
      e.preventDefault();
      const a = knobStep(f.view.entry, f.area, e.key === 'ArrowUp' || e.key === 'ArrowRight');
      if (a) tap(f.view.entry, a);
      return;
    }
    const k = KEYS[e.key];
    if (!k) return;
    const entry = placements.find((p) => p.info.gauge === k[0]);
    const area = entry && entry.info.areas.find((a) => a[0] === k[1] && a[1] === k[2]);
    if (!area) return;
    e.preventDefault();
    unlockAudio();
    tap(entry, area);
  });

  // --- pictures

  function paint(v) {
    const bmp = v.entry.bitmap;
    if (!bmp) {
      v.ctx.fillStyle = '#000';
      v.ctx.fillRect(0, 0, v.canvas.width, v.canvas.height);
      return;
    }
    v.ctx.imageSmoothingQuality = 'high';
    v.ctx.drawImage(bmp, 0, 0, v.canvas.width, v.canvas.height);
  }

  // A picture comes in several parts: its views are painted once, at the
  // next display frame, not once a part.
  function paintSoon(entry) {
    if (entry.paintDue) return;
    entry.paintDue = true;
    requestAnimationFrame(() => {
      entry.paintDue = false;
      for (const v of entry.views) if (v.visible) paint(v);
    });
  }

  // A picture message: where its PNG goes in a picture of the size given.
  // A PNG of the whole size replaces the picture; a smaller one is laid over
  // it, so they are laid in the order they came, whenever each decodes.
  function picture(buf) {
    const bytes = new Uint8Array(buf);
    if (bytes.length < 14 || bytes[0] !== 1) return;
    const entry = placements[bytes[1]];
    if (!entry) return;
    const dv = new DataView(buf);
    const frame = dv.getUint32(2, true);
    const x = dv.getUint16(6, true), y = dv.getUint16(8, true);
    const w = dv.getUint16(10, true), h = dv.getUint16(12, true);
    stats.frame = Math.max(stats.frame, frame);
    const decoded = createImageBitmap(new Blob([bytes.subarray(14)], {type: 'image/png'}));
    entry.chain = entry.chain.then(() => decoded).then((bmp) => {
      const whole = x === 0 && y === 0 && bmp.width === w && bmp.height === h;
      let pic = entry.bitmap;
      // A part of a picture the page does not have: the server sends the whole first.
      if (!whole && (!pic || pic.width !== w || pic.height !== h)) { bmp.close(); return; }
      if (!pic) pic = entry.bitmap = document.createElement('canvas');
      if (pic.width !== w || pic.height !== h) { pic.width = w; pic.height = h; }
      pic.getContext('2d').drawImage(bmp, x, y);
      bmp.close();
      paintSoon(entry);
      const i = entry.info.index;
      stats.pictures[i] = (stats.pictures[i] || 0) + 1;
      stats.lastPicture[i] = {t: performance.now(), frame, width: w, height: h};
      const recent = stats.recent[i] || (stats.recent[i] = []);
      recent.push(stats.lastPicture[i]);
      if (recent.length > 16) recent.shift();
    }, () => { stats.badPictures++; });
  }

  // --- sound

  // The context starts suspended until the first press (the browser's rule
  // for sound); the clicks are decoded at once so that first press is heard.
  function loadAudio() {
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return;
    audio = {ctx: new Ctx(), buffers: {}};
    for (const url of ['/sound/firm.wav', '/sound/muffled.wav']) {
      fetch(url)
        .then((r) => r.arrayBuffer())
        .then((b) => audio.ctx.decodeAudioData(b))
        .then((decoded) => { audio.buffers[url] = decoded; }, () => {});
    }
  }

  function unlockAudio() {
    if (audio && audio.ctx.state === 'suspended' && !muted) audio.ctx.resume();
  }

  function play(url) {
    stats.sounds++;
    if (muted || !audio || !audio.buffers[url]) return;
    const src = audio.ctx.createBufferSource();
    src.buffer = audio.buffers[url];
    src.connect(audio.ctx.destination);
    src.start();
    stats.soundsPlayed++;
  }

  muteButton.addEventListener('click', () => {
    muted = !muted;
    muteButton.textContent = muted ? 'Sound off' : 'Sound on';
    muteButton.setAttribute('aria-pressed', String(muted));
    if (!muted) unlockAudio();
  });

  // --- full screen: the button, or with ?fullscreen the first press

  function enterFullscreen() {
    if (!query.has('fullscreen') || document.fullscreenElement || !document.documentElement.requestFullscreen) return;
    document.documentElement.requestFullscreen().catch(() => {});
  }
  fullButton.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  });
  document.addEventListener('fullscreenchange', () => {
    fullButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });

  // --- connection

  function lost() {
    stats.connected = false;
    showFlightgear('unknown');  // the link's state went with the server
    setNoData('server');
    showMarks();
  }

  function connect() {
    ws = new WebSocket(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/ws`);
    ws.binaryType = 'arraybuffer';
    ws.onopen = () => { lastMessage = performance.now(); };
    ws.onmessage = (ev) => {
      lastMessage = performance.now();
      if (!stats.connected) {
        stats.connected = true;
        if (stats.noData === 'server') setNoData(null);
      }
      if (typeof ev.data !== 'string') return picture(ev.data);
      let m;
      try { m = JSON.parse(ev.data); } catch { return; }
      if (m.type === 'hello') {
        build(m);
        showFlightgear(m.flightgear, 0);
        showMarks();
      } else if (m.type === 'flightgear') {
        showFlightgear(m.state, m.rate);
      } else if (m.type === 'popup') {
        // A display click opens or closes this page's pop-up; a one-gauge
        // page already shows its display as large as it goes.
        const entry = placements.find((p) => p.info.window === m.window);
        if (entry && !only) setPopup(entry.info.gauge, !popups[entry.info.gauge]?.open);
        else announcePopups();
      } else if (m.type === 'ack') {
        if (stats.lastDown) stats.lastDown.frame = m.frame;
      } else if (m.type === 'sound') {
        play(m.url);
      } else if (m.type === 'error') {
        stats.errors.push(m.message);
        if (stats.errors.length > 20) stats.errors.shift();
      }
    };
    ws.onclose = () => {
      if (held) { clearInterval(held.timer); held = null; }
      for (const p of placements) p.sent = [0, 0];  // the next server is asked afresh
      lost();
      setTimeout(connect, 1000);
    };
  }

  // A server that stops sending (it sends at least once a second) is lost
  // even while its socket seems open.
  setInterval(() => {
    if (stats.connected && performance.now() - lastMessage > STALE_MS) lost();
  }, 500);

  window.cockpit = {stats, send, placements: () => placements.map((e) => e.info), popups: () => popups,
    // The picture composed of placement i's messages (a canvas), for tests.
    picture: (i) => (placements[i] ? placements[i].bitmap : null)};
  loadAudio();
  showMarks();
  connect();
})();
