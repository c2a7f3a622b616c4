// The live cockpit page: draws each gauge picture the server sends, routes
// presses on the mouse areas back to it, repeats held areas by keeping the
// press alive, plays the click sounds and shows the pop-up windows.
'use strict';

(() => {
  const panel = document.getElementById('panel');
  const stage = document.getElementById('stage');
  const status = document.getElementById('status');
  const muteButton = document.getElementById('mute');
  const flightgear = document.getElementById('flightgear');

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
  }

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
  const KEEPALIVE_MS = 250;

  // What tests and curious people can look at.
  const stats = {
    connected: false,
    frame: 0,
    pictures: {},    // placement index -> pictures drawn
    lastPicture: {}, // placement index -> {t, frame}
    recent: {},      // placement index -> the last few {t, frame}
    lastDown: null,  // {t, p, x, y, frame}: frame is the server's frame when it took the press
    sounds: 0,
    soundsPlayed: 0,
    badPictures: 0,  // pictures the browser could not decode
    errors: [],
    windows: {},
  };

  let ws = null;
  let placements = [];
  let scale = 1;
  let panelSize = [896, 801];
  let held = null;      // {p, area, timer}
  let audio = null;     // {ctx, buffers}
  let muted = false;

  function send(msg) {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(msg));
  }

  // --- layout

  function fit() {
    const w = stage.clientWidth, h = stage.clientHeight;
    scale = Math.max(0.2, Math.min(w / panelSize[0], h / panelSize[1], 2));
    panel.style.transform = `scale(${scale})`;
    panel.style.left = `${Math.max(0, (w - panelSize[0] * scale) / 2)}px`;
  }
  window.addEventListener('resize', fit);

  function build(hello) {
    panel.textContent = '';
    panelSize = hello.panel;
    panel.style.width = `${panelSize[0]}px`;
    panel.style.height = `${panelSize[1]}px`;
    placements = hello.placements.map((p) => {
      const canvas = document.createElement('canvas');
      canvas.className = 'gauge';
      canvas.width = p.width;
      canvas.height = p.height;
      canvas.style.width = `${p.width}px`;
      canvas.style.height = `${p.height}px`;
      canvas.dataset.gauge = p.gauge;
      canvas.dataset.index = p.index;
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, p.width, p.height);
      const entry = {info: p, canvas, ctx, box: null, wanted: 0, shown: 0};
      if (p.popup !== null) {
        const box = document.createElement('div');
        box.className = 'popup';
        box.dataset.window = p.popup;
        box.dataset.gauge = p.gauge;
        const grip = document.createElement('div');
        grip.className = 'grip';
        grip.textContent = `${p.gauge} — click the display to close`;
        box.append(grip, canvas);
        const start = POPUP_START[p.gauge] || [40, 40];
        box.style.left = `${start[0]}px`;
        box.style.top = `${start[1]}px`;
        draggable(box, grip);
        panel.append(box);
        entry.box = box;
      } else {
        canvas.style.left = `${p.slot[0]}px`;
        canvas.style.top = `${p.slot[1]}px`;
        panel.append(canvas);
      }
      wire(entry);
      return entry;
    });
    showWindows(stats.windows);
    fit();
  }

  // Where each pop-up first opens, in panel pixels.
  const POPUP_START = {PFD: [24, 36], MFD: [330, 36], EIC: [380, 24], RADIO: [220, 300]};

  let topZ = 10;

  function draggable(box, grip) {
    box.addEventListener('pointerdown', () => { box.style.zIndex = String(++topZ); }, true);
    let from = null;
    grip.addEventListener('pointerdown', (e) => {
      from = {x: e.clientX, y: e.clientY, left: box.offsetLeft, top: box.offsetTop};
      grip.setPointerCapture(e.pointerId);
      e.preventDefault();
    });
    grip.addEventListener('pointermove', (e) => {
      if (!from) return;
      const left = from.left + (e.clientX - from.x) / scale;
      const top = from.top + (e.clientY - from.y) / scale;
      box.style.left = `${Math.max(-box.offsetWidth + 60, Math.min(panelSize[0] - 60, left))}px`;
      box.style.top = `${Math.max(0, Math.min(panelSize[1] - 20, top))}px`;
    });
    const end = () => { from = null; };
    grip.addEventListener('pointerup', end);
    grip.addEventListener('pointercancel', end);
  }

  // --- mouse areas

  // The design-frame point under a pointer event, or null off the gauge.
  function point(entry, e) {
    const r = entry.canvas.getBoundingClientRect();
    const [dw, dh] = entry.info.design;
    const x = Math.floor(((e.clientX - r.left) / r.width) * dw);
    const y = Math.floor(((e.clientY - r.top) / r.height) * dh);
    return x >= 0 && y >= 0 && x < dw && y < dh ? {x, y} : null;
  }

  // The first area holding the point, as the host's table lookup does.
  function areaAt(entry, pt) {
    if (!pt) return null;
    for (const a of entry.info.areas) {
      if (pt.x >= a[0] && pt.y >= a[1] && pt.x < a[0] + a[2] && pt.y < a[1] + a[3]) return a;
    }
    return null;
  }

  function release() {
    if (!held) return;
    clearInterval(held.timer);
    held = null;
    send({type: 'up'});
  }

  function wire(entry) {
    const c = entry.canvas;
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    c.addEventListener('pointermove', (e) => {
      const pt = point(entry, e);
      const a = areaAt(entry, pt);
      c.style.cursor = a ? (CURSORS[a[4]] || 'default') : 'default';
      // Moving off the held area ends the hold.
      if (held && (held.entry !== entry || areaAt(entry, pt) !== held.area)) release();
    });
    c.addEventListener('pointerleave', () => release());
    c.addEventListener('pointerdown', (e) => {
      if (e.button !== 0) return;
      e.preventDefault();
      unlockAudio();
      release();
      const pt = point(entry, e);
      if (!pt) return;
      stats.lastDown = {t: performance.now(), p: entry.info.index, x: pt.x, y: pt.y};
      send({type: 'down', p: entry.info.index, x: pt.x, y: pt.y});
      const a = areaAt(entry, pt);
      if (a && a[5]) {
        held = {entry, area: a, timer: setInterval(() => send({type: 'held'}), KEEPALIVE_MS)};
      }
    });
  }
  window.addEventListener('pointerup', () => release());
  window.addEventListener('pointercancel', () => release());
  window.addEventListener('blur', () => release());
  document.addEventListener('visibilitychange', () => { if (document.hidden) release(); });

  // --- pictures

  function picture(buf) {
    const bytes = new Uint8Array(buf);
    if (bytes.length < 6 || bytes[0] !== 1) return;
    const entry = placements[bytes[1]];
    if (!entry) return;
    const frame = new DataView(buf).getUint32(2, true);
    stats.frame = Math.max(stats.frame, frame);
    const seq = ++entry.wanted;
    createImageBitmap(new Blob([bytes.subarray(6)], {type: 'image/png'})).then((bmp) => {
      // Decodes may finish out of order: never draw an older picture over a newer one.
      if (seq > entry.shown) {
        entry.shown = seq;
        entry.ctx.drawImage(bmp, 0, 0);
        const i = entry.info.index;
        stats.pictures[i] = (stats.pictures[i] || 0) + 1;
        stats.lastPicture[i] = {t: performance.now(), frame};
        const recent = stats.recent[i] || (stats.recent[i] = []);
        recent.push(stats.lastPicture[i]);
        if (recent.length > 16) recent.shift();
      }
      bmp.close();
    }, () => { stats.badPictures++; });
  }

  function showWindows(windows) {
    stats.windows = windows;
    for (const entry of placements) {
      const w = entry.info.window;
      if (w === null) continue;
      const open = !!windows[String(w)];
      if (entry.box) {
        if (open && !entry.box.classList.contains('open')) entry.box.style.zIndex = String(++topZ);
        entry.box.classList.toggle('open', open);
      } else if (entry.info.gauge !== 'RADIO') {
        // The whole display stops drawing; the radio panel only in its small display.
        entry.canvas.classList.toggle('covered', open);
      }
    }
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

  // --- connection

  function connect() {
    ws = new WebSocket(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/ws`);
    ws.binaryType = 'arraybuffer';
    ws.onopen = () => {
      stats.connected = true;
      status.textContent = 'live';
      status.classList.remove('off');
    };
    ws.onmessage = (ev) => {
      if (typeof ev.data !== 'string') return picture(ev.data);
      let m;
      try { m = JSON.parse(ev.data); } catch { return; }
      if (m.type === 'hello') {
        build(m);
        status.textContent = `live, ${m.rate} frames per second`;
        showFlightgear(m.flightgear, 0);
      } else if (m.type === 'flightgear') {
        showFlightgear(m.state, m.rate);
      } else if (m.type === 'windows') {
        showWindows(m.windows);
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
      stats.connected = false;
      if (held) { clearInterval(held.timer); held = null; }
      status.textContent = 'disconnected, retrying';
      status.classList.add('off');
      showFlightgear('unknown');
      setTimeout(connect, 1000);
    };
  }

  window.cockpit = {stats, send, placements: () => placements.map((e) => e.info)};
  loadAudio();
  connect();
})();
