// The live cockpit in headless Chromium: the panel page shows the seven
// gauges, a page button changes the EICAS page, a held knob repeats, a
// display click opens that page's own pop-up; each gauge alone fills a
// desktop and a tablet screen with pictures at device pixel size; touch,
// knob drags and keys work the controls; clicks show within 100 ms and the
// server stays well under one core; a page whose server stops says so.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createSocket } from 'node:dgram';
import { gunzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const binary = process.env.COCKPIT_BINARY || path.resolve(here, '../../build/cockpit');
const browserPath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();

let server, url, browser, page, flightgearPort;
const pageErrors = [];

function startServer() {
  return new Promise((resolve, reject) => {
    // With the FlightGear link on a free port: it changes nothing until a line arrives.
    // A layout file's pages: a display page and a panel page whose radio pop-up opens at a set place.
    const layout = path.join(mkdtempSync(path.join(tmpdir(), 'cockpit-e2e-')), 'layout.json');
    writeFileSync(layout, JSON.stringify({
      port: 0,
      pages: {
        left: { show: 'MFD' },
        centre: { show: 'panel', scale: 1, popups: { RADIO: { open: true, x: 1000, y: 30, width: 300 } } },
      },
    }));
    server = spawn(binary, ['serve', '--layout', layout, '--flightgear', '127.0.0.1:0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error(`no address printed: ${out}`)), 20000);
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
      const fg = out.match(/receiving on 127\.0\.0\.1 port (\d+)/);
      if (m && fg) {
        clearTimeout(timer);
        flightgearPort = Number(fg[1]);
        resolve(m[0]);
      }
    });
    server.on('exit', (code) => reject(new Error(`server exited with ${code}: ${out}`)));
  });
}

async function state() {
  const r = await fetch(`${url}state`);
  assert.equal(r.status, 200);
  return r.json();
}

async function until(what, fn, ms = 3000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

// The panel canvas of a gauge, or its pop-up copy, on page `pg`.
const canvasOf = (gauge, popup = false, pg = page) =>
  pg.locator(popup ? `.view.popup[data-gauge="${gauge}"] canvas` : `.view.panel[data-gauge="${gauge}"] canvas`);

// The page point of a design-frame point of a gauge.
async function at(gauge, x, y, pg = page) {
  const c = canvasOf(gauge, false, pg);
  const box = await c.boundingBox();
  const design = await c.evaluate((el) => {
    const p = window.cockpit.placements()[Number(el.dataset.index)];
    return p.design;
  });
  return { x: box.x + ((x + 0.5) * box.width) / design[0], y: box.y + ((y + 0.5) * box.height) / design[1] };
}

async function newPage(path, viewport, deviceScaleFactor = 1, extra = {}) {
  const ctx = await browser.newContext({ viewport, deviceScaleFactor, ...extra });
  const pg = await ctx.newPage();
  pg.on('pageerror', (e) => pageErrors.push(e.message));
  await pg.goto(url.replace(/\/$/, '') + path);
  return pg;
}

const stats = () => page.evaluate(() => JSON.parse(JSON.stringify(window.cockpit.stats)));
const indexOf = (gauge, popup = false) =>
  canvasOf(gauge, popup).evaluate((el) => Number(el.dataset.index));

// A digest of a canvas's pixels, and how many are not black.
const pixels = (gauge, popup = false) =>
  canvasOf(gauge, popup).evaluate((el) => {
    const d = el.getContext('2d').getImageData(0, 0, el.width, el.height).data;
    let lit = 0, h = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] + d[i + 1] + d[i + 2] > 30) lit++;
      h = (h * 31 + d[i] * 7 + d[i + 1] * 3 + d[i + 2]) >>> 0;
    }
    return { lit, hash: h, total: d.length / 4 };
  });

function cpuSeconds(pid) {
  const f = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = f.slice(f.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100; // utime + stime, in clock ticks of 1/100 s
}

before(async () => {
  url = await startServer();
  browser = await chromium.launch({
    executablePath: browserPath,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  page = await newPage('/', { width: 1920, height: 1080 });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill('SIGTERM');
});

test('the page shows all seven gauges', async () => {
  const gauges = ['PFD', 'MFD', 'EIC', 'AP', 'EIC_SEL', 'RADIO', 'MCP'];
  for (const g of gauges) {
    await canvasOf(g).waitFor({ state: 'visible' });
    const i = await indexOf(g);
    await until(`a picture of ${g}`, async () => ((await stats()).pictures[i] || 0) > 0);
    const p = await pixels(g);
    assert.ok(p.lit > p.total / 50, `${g} is drawn (${p.lit} of ${p.total} pixels lit)`);
  }
  assert.equal(await page.locator('.view.panel canvas.gauge').count(), 7);
  assert.deepEqual(pageErrors, []);
});

test('mouse areas show their cursors', async () => {
  const cursor = async (g, x, y) => {
    const p = await at(g, x, y);
    await page.mouse.move(p.x, p.y);
    return canvasOf(g).evaluate((el) => el.style.cursor);
  };
  assert.equal(await cursor('EIC_SEL', 160, 20), 'pointer');
  assert.match(await cursor('AP', 350, 65), /n-resize/);
  assert.match(await cursor('AP', 330, 65), /s-resize/);
  assert.equal(await cursor('EIC_SEL', 5, 5), 'default');
});

test('the HYD button turns the EICAS to its hydraulic page, within 100 ms', async () => {
  const eic = await indexOf('EIC');
  const latencies = [];
  // Alternate PRI and HYD: each click changes the EICAS picture.
  for (const [x, page_] of [[165, 3], [42, 0], [165, 3], [42, 0], [165, 3]]) {
    const before_ = await pixels('EIC');
    const p = await at('EIC_SEL', x, 23);
    await page.mouse.click(p.x, p.y);
    await until(`eic_modo ${page_}`, async () => (await state()).published.eic_modo === page_);
    // The first picture of a frame after the one that took the press shows it.
    const latency = await until('the new EICAS picture', async () => {
      const s = await stats();
      if (s.lastDown.frame === undefined) return null;
      const first = (s.recent[eic] || []).find((r) => r.frame > s.lastDown.frame);
      return first ? first.t - s.lastDown.t : null;
    });
    latencies.push(latency);
    assert.notEqual((await pixels('EIC')).hash, before_.hash, 'the EICAS picture changed');
  }
  assert.equal((await state()).published.eic_modo, 3);
  latencies.sort((a, b) => a - b);
  const median = latencies[Math.floor(latencies.length / 2)];
  console.log(`click to picture: ${latencies.map((t) => t.toFixed(1)).join(', ')} ms (median ${median.toFixed(1)})`);
  assert.ok(median < 100, `median click-to-picture ${median} ms`);
  assert.ok((await stats()).sounds > 0, 'the clicks played');
});

test('a held heading knob steps more than once, and stops on release', async () => {
  const start = (await state()).simvars['107'];
  const p = await at('AP', 350, 65);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.waitForTimeout(1000);
  await page.mouse.up();
  await page.waitForTimeout(150);
  const held = (await state()).simvars['107'];
  const steps = (held - start + 360) % 360;
  assert.ok(steps > 1, `selected heading ${start} -> ${held}`);
  await page.waitForTimeout(500);
  assert.equal((await state()).simvars['107'], held, 'no steps after release');
});

test('a click on the PFD opens this page\'s pop-up only; it stays across a reload', async () => {
  const other = await newPage('/', { width: 1024, height: 768 });
  await canvasOf('PFD', false, other).waitFor({ state: 'visible' });
  const popup = page.locator('.view.popup[data-gauge="PFD"]');
  assert.equal(await popup.isVisible(), false);
  const p = await at('PFD', 137, 160);
  await page.mouse.click(p.x, p.y);
  await popup.waitFor({ state: 'visible', timeout: 3000 });
  await until('window 300 open', async () => (await state()).windows['300'] === true);
  const i = await indexOf('PFD', true);
  const box = await canvasOf('PFD', true).boundingBox();
  const main = await canvasOf('PFD').boundingBox();
  assert.ok(box.width > main.width * 1.2, 'the copy is larger');
  // Drawn at its own device size, and the panel copy dimmed meanwhile.
  await until('the pop-up at its size', async () => {
    const s = await stats();
    return s.lastPicture[i] && s.lastPicture[i].width === Math.round(box.width);
  });
  const px = await pixels('PFD', true);
  assert.ok(px.lit > px.total / 50, 'the copy is drawn');
  assert.equal(await page.locator('.view.panel[data-gauge="PFD"] .screen.covered').count(), 1);
  // Inside the window, and over none of the page's other gauges.
  assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= 1920 && box.y + box.height <= 1080);
  for (const g of ['MFD', 'EIC', 'AP', 'EIC_SEL', 'RADIO', 'MCP']) {
    const o = await canvasOf(g).boundingBox();
    const apart = box.x >= o.x + o.width || o.x >= box.x + box.width || box.y - 20 >= o.y + o.height || o.y >= box.y + box.height;
    assert.ok(apart, `the pop-up covers the ${g}`);
  }
  // The other page has no pop-up and its PFD is not dimmed.
  await other.waitForTimeout(300);
  assert.equal(await other.locator('.view.popup[data-gauge="PFD"]').isVisible(), false);
  assert.equal(await other.locator('.screen.covered').count(), 0);

  // A reload keeps it open where it was.
  await page.reload();
  await popup.waitFor({ state: 'visible', timeout: 3000 });
  const again = await canvasOf('PFD', true).boundingBox();
  assert.ok(Math.abs(again.x - box.x) < 1 && Math.abs(again.y - box.y) < 1, 'same place after reload');
  // A smaller window keeps it inside.
  await page.setViewportSize({ width: 700, height: 500 });
  await page.waitForTimeout(200);
  const small = await canvasOf('PFD', true).boundingBox();
  assert.ok(small.x >= 0 && small.x + small.width <= 700 && small.y + small.height <= 500, JSON.stringify(small));
  await page.setViewportSize({ width: 1920, height: 1080 });

  await canvasOf('PFD', true).click({ position: { x: 40, y: 40 } });
  await popup.waitFor({ state: 'hidden', timeout: 3000 });
  await until('window 300 closed', async () => (await state()).windows['300'] === false);
  await other.context().close();
  assert.deepEqual(pageErrors, []);
});

test('each gauge alone fills a desktop and a tablet screen, sharp', async () => {
  const gauges = ['PFD', 'MFD', 'EIC', 'AP', 'EIC_SEL', 'RADIO', 'MCP'];
  for (const [viewport, ratio] of [[{ width: 1024, height: 768 }, 1], [{ width: 768, height: 1024 }, 2]]) {
    const pg = await newPage(`/d/${gauges[0]}`, viewport, ratio);
    for (const g of gauges) {
      if (g !== gauges[0]) await pg.goto(url.replace(/\/$/, '') + `/d/${g}`);
      const c = pg.locator(`.view.single[data-gauge="${g}"] canvas`);
      await c.waitFor({ state: 'visible' });
      assert.equal(await pg.locator('canvas.gauge').count(), 1, 'the gauge alone');
      const box = await c.boundingBox();
      const design = await c.evaluate((el) => window.cockpit.placements()[Number(el.dataset.index)].design);
      // Fills the screen one way, at the gauge's own shape.
      const fills = Math.abs(box.width - viewport.width) < 1 || Math.abs(box.height - viewport.height) < 1;
      assert.ok(fills, `${g} ${box.width}x${box.height} in ${viewport.width}x${viewport.height}`);
      assert.ok(Math.abs(box.width / box.height - design[0] / design[1]) < 0.01);
      const i = await c.evaluate((el) => Number(el.dataset.index));
      const want = [Math.round(box.width * ratio), Math.round(box.height * ratio)];
      const got = await until(`${g} at ${want}`, async () => {
        const s = await pg.evaluate(() => window.cockpit.stats.lastPicture);
        const l = s[i];
        return l && Math.abs(l.width - want[0]) <= 1 && Math.abs(l.height - want[1]) <= 1 ? l : null;
      });
      const canvas = await c.evaluate((el) => [el.width, el.height]);
      assert.deepEqual(canvas, want, `${g} canvas at device pixels`);
      assert.ok(got.width > 0);
    }
    // A new window size gets pictures of the new size within a second.
    await pg.setViewportSize({ width: viewport.height, height: viewport.width });
    const t0 = Date.now();
    const c = pg.locator('canvas.gauge');
    await until('the picture of the new size', async () => {
      const box = await c.boundingBox();
      const i = await c.evaluate((el) => Number(el.dataset.index));
      const l = (await pg.evaluate(() => window.cockpit.stats.lastPicture))[i];
      return l && Math.abs(l.width - Math.round(box.width * ratio)) <= 1;
    }, 1000);
    console.log(`${viewport.width}x${viewport.height} turned: new size in ${Date.now() - t0} ms`);
    await pg.context().close();
  }
  assert.deepEqual(pageErrors, []);
});

test('the layout file\'s pages: a display alone, a panel with its pop-up where the file says', async () => {
  const left = await newPage('/p/left', { width: 1024, height: 768 });
  await left.locator('.view.single[data-gauge="MFD"] canvas').waitFor({ state: 'visible' });
  assert.equal(await left.locator('canvas.gauge').count(), 1);
  const centre = await newPage('/p/centre', { width: 1400, height: 900 });
  const radio = centre.locator('.view.popup[data-gauge="RADIO"]');
  await radio.waitFor({ state: 'visible' });
  const box = await radio.boundingBox();
  assert.deepEqual([Math.round(box.x), Math.round(box.y), Math.round(box.width)], [1000, 30, 302]);
  // Scale 1: the panel at its design size.
  const ap = await canvasOf('AP', false, centre).boundingBox();
  assert.equal(Math.round(ap.width), 542);
  // The radio's panel copy is dimmed in its display area only.
  const dim = await centre.locator('.view.panel[data-gauge="RADIO"] .screen.covered').boundingBox();
  const whole = await canvasOf('RADIO', false, centre).boundingBox();
  assert.deepEqual([Math.round(dim.x - whole.x), Math.round(dim.y - whole.y), Math.round(dim.width)], [34, 19, 119]);
  await left.context().close();
  await centre.context().close();
});

test('a touch beside a small button presses it; a drag turns a knob step by step', async () => {
  const pg = await newPage('/', { width: 1024, height: 768 }, 2, { hasTouch: true, isMobile: true });
  await canvasOf('MCP', false, pg).waitFor({ state: 'visible' });
  await pg.waitForTimeout(300);
  // BRG 1 at (36, 155, 21 x 21): a finger 5 design px left of it still presses it.
  const before = (await state()).published.mcp_show_vor1_needle;
  const p = await at('MCP', 31, 165, pg);
  await pg.touchscreen.tap(p.x, p.y);
  await until('the BRG 1 press', async () => (await state()).published.mcp_show_vor1_needle === (before + 1) % 4);
  const down = await pg.evaluate(() => window.cockpit.stats.lastDown);
  assert.deepEqual([down.x, down.y], [46, 165], 'pressed at the area centre');

  // A mouse drag to the right on the heading knob: one step for the press,
  // then one for each 14 px. (A press held 0.1 s repeats, as a held half
  // does: on a slow machine that may add one step before the drag begins.)
  const heading = async () => (await state()).simvars['107'];
  const turn = async (by) => {
    const start = await heading();
    const k = await at('AP', 350, 65);
    await page.mouse.move(k.x, k.y);
    await page.mouse.down();
    const sign = Math.sign(by);
    await page.mouse.move(k.x + 12 * sign, k.y);  // the drag begins at once
    for (let dx = 14; dx <= Math.abs(by); dx += 2) await page.mouse.move(k.x + dx * sign, k.y);
    await page.mouse.up();
    await page.waitForTimeout(300);
    return ((await heading()) - start + 540) % 360 - 180;
  };
  const right = await turn(72);
  assert.ok(right === 6 || right === 7, `turned right by ${right}, not 1 + 5`);
  const left = await turn(-44);
  assert.ok(left === -2 || left === -1, `turned left by ${left}, not 1 - 3`);
  await pg.context().close();
});

test('keys work the common controls, with a visible focus', async () => {
  await page.mouse.move(5, 5);
  await page.keyboard.press('1');  // PRI
  await until('the PRI page', async () => (await state()).published.eic_modo === 0);
  const s0 = await state();
  await page.keyboard.press('h');
  await page.keyboard.press('h');
  await page.keyboard.press('Shift+H');
  await page.keyboard.press('4');  // the fourth EICAS page button: HYD
  await page.keyboard.press('r');  // a larger map range
  await until('the keys to act', async () => {
    const s = await state();
    return ((s.simvars['107'] - s0.simvars['107'] + 360) % 360) === 1 && s.published.eic_modo === 3 &&
      s.published.mcp_map_escala > s0.published.mcp_map_escala;
  });
  // Tab shows the ring on the first area; Enter presses it.
  await page.keyboard.press('Tab');
  const ring = page.locator('#focus');
  assert.equal(await ring.isVisible(), true);
  const box = await ring.boundingBox();
  const eic = await canvasOf('EIC').boundingBox();
  assert.ok(Math.abs(box.width - eic.width - 4) < 1, 'the ring is around the EICAS, the first area');
  await page.keyboard.press('Escape');
  assert.equal(await ring.isVisible(), false);
});

test('the server stays well under one core with a page watching', async () => {
  // The cruise holds still for its first 3 s, then every display moves each frame.
  await page.waitForTimeout(500);
  const cpu0 = cpuSeconds(server.pid), t0 = Date.now();
  const f0 = (await state()).frame;
  await page.waitForTimeout(5000);
  const cpu = (cpuSeconds(server.pid) - cpu0) / ((Date.now() - t0) / 1000);
  const fps = ((await state()).frame - f0) / ((Date.now() - t0) / 1000);
  console.log(`server: ${(cpu * 100).toFixed(1)} % of a core at ${fps.toFixed(1)} frames per second`);
  assert.ok(cpu < 0.8, `server CPU ${cpu}`);
  assert.ok(fps > 16, `frame rate ${fps}`);
});

test('the bar shows the FlightGear link: off, receiving, stale', async () => {
  const bar = page.locator('#flightgear');
  assert.equal(await bar.textContent(), 'FlightGear off');
  const capture = gunzipSync(readFileSync(path.resolve(here, '../flightgear/phnl-08l-approach.csv.gz')));
  const lines = capture.toString().split('\n').slice(500, 540);
  const udp = createSocket('udp4');
  for (const line of lines) {
    await new Promise((r) => udp.send(`${line}\n`, flightgearPort, '127.0.0.1', r));
    await page.waitForTimeout(25);
  }
  await until('the link receiving', async () => /^FlightGear receiving, \d+ packets\/s$/.test(await bar.textContent()));
  udp.close();
  await until('the link stale', async () => (await bar.textContent()).startsWith('FlightGear stale'), 4000);
  assert.deepEqual(pageErrors, []);
});

test('?fullscreen goes full screen at the first press; ?kiosk hides the corner\'s controls', async () => {
  const pg = await newPage('/d/PFD?fullscreen', { width: 1024, height: 768 });
  await pg.locator('canvas.gauge').waitFor({ state: 'visible' });
  assert.equal(await pg.evaluate(() => !!document.fullscreenElement), false);
  await pg.mouse.click(500, 400);
  await until('full screen', () => pg.evaluate(() => !!document.fullscreenElement));
  await pg.goto(url.replace(/\/$/, '') + '/d/MFD?kiosk');
  await pg.hover('#corner');
  assert.equal(await pg.locator('#controls').isVisible(), false);
  await pg.goto(url.replace(/\/$/, '') + '/d/MFD');
  await pg.hover('#corner');
  assert.equal(await pg.locator('#full').isVisible(), true);
  await pg.context().close();
});

test('what a page composes of the changes it receives is the server\'s own picture, pixel for pixel', async () => {
  // The approach's first seconds, moving every display, then holding still.
  const approach = JSON.parse(readFileSync(path.resolve(here, '../../scenarios/approach.json'), 'utf8'));
  approach.timeline = { loop: false, keys: [approach.timeline.keys[0],
    { t: 3, simvars: { 80: 18, 81: 252, 84: 252, 74: 2350, 61: 196, 40: -60, 41: 40, 31: 11.9 } }] };
  const file = path.join(mkdtempSync(path.join(tmpdir(), 'cockpit-e2e-')), 'moving.json');
  writeFileSync(file, JSON.stringify(approach));
  const moving = spawn(binary, ['serve', file, '--port', '0'],
    { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, COCKPIT_TEST_PICTURES: '1' } });
  try {
    const base = await new Promise((resolve, reject) => {
      let out = '';
      moving.stdout.on('data', (d) => {
        out += d;
        const m = out.match(/http:\/\/127\.0\.0\.1:\d+/);
        if (m) resolve(m[0]);
      });
      moving.on('exit', (code) => reject(new Error(`server exited with ${code}: ${out}`)));
    });
    // The whole panel, and the PFD alone at twice its pixels (drawn larger for both).
    const pages = [];
    for (const [where, dpr] of [['/', 1], ['/d/PFD', 2]]) {
      const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: dpr });
      const pg = await ctx.newPage();
      pg.on('pageerror', (e) => pageErrors.push(e.message));
      await pg.goto(base + where);
      pages.push(pg);
    }
    // Each page's picture of every placement it shows against the server's,
    // once the motion is over and the last changes have come.
    const compare = (pg) => pg.evaluate(async () => {
      const out = [];
      for (const info of window.cockpit.placements()) {
        const pic = window.cockpit.picture(info.index);
        if (!pic) continue;
        const r = await fetch(`/test/picture/${info.index}`);
        const want = new Uint8Array(await r.arrayBuffer());
        const w = Number(r.headers.get('X-Width')), h = Number(r.headers.get('X-Height'));
        const size = `${pic.width}x${pic.height}`;
        let differ = -1;
        if (pic.width === w && pic.height === h) {
          const got = pic.getContext('2d').getImageData(0, 0, w, h).data;
          differ = 0;
          for (let k = 0; k < got.length; k += 4)
            if (got[k] !== want[k] || got[k + 1] !== want[k + 1] || got[k + 2] !== want[k + 2] || got[k + 3] !== 255) differ++;
        }
        out.push({ gauge: info.gauge, size, want: `${w}x${h}`, differ, pictures: window.cockpit.stats.pictures[info.index] || 0 });
      }
      return out;
    });
    let last;
    await until('the pages\' pictures equal the server\'s', async () => {
      if ((await fetch(`${base}/state`).then((r) => r.json())).frame < 4 * 18) return false;
      last = [];
      for (const pg of pages) last.push(...await compare(pg));
      return last.length === 8 && last.every((c) => c.differ === 0);
    }, 15000).catch((e) => { throw new Error(`${e.message}: ${JSON.stringify(last)}`); });
    // The PFD was built of many changes laid over one whole picture, not resent whole.
    const pfd = last.filter((c) => c.gauge === 'PFD');
    assert.equal(pfd.length, 2);
    for (const c of pfd) assert.ok(c.pictures > 20, `PFD pictures ${c.pictures}`);
    for (const pg of pages) await pg.context().close();
  } finally {
    moving.kill('SIGTERM');
  }
});

test('when the server stops, every display says NO DATA', async () => {
  const pg = await newPage('/d/PFD', { width: 1024, height: 768 });
  await pg.locator('canvas.gauge').waitFor({ state: 'visible' });
  // The FlightGear link went stale in the test before: the displays say so.
  assert.match(await page.locator('.view.panel[data-gauge="PFD"] .flag').textContent(), /NO DATA.*FlightGear stale/);
  server.kill('SIGTERM');
  for (const p of [page, pg]) {
    await p.locator('.screen.nodata .flag').first().waitFor({ state: 'visible', timeout: 3000 });
    await until('the server lost', async () => /NO DATA.*server lost/.test(await p.locator('.screen.nodata .flag').first().textContent()));
  }
  assert.equal(await page.locator('.view.panel .screen.nodata').count(), 4, 'the three displays and the radio');
  assert.equal(await page.locator('#status').isVisible(), true);
  await pg.context().close();
});
