// The live cockpit in headless Chromium: the page shows the seven gauges,
// a page button changes the EICAS page, a held knob repeats, a display
// click opens its pop-up copy; clicks show within 100 ms and the server
// stays well under one core; the bar shows the FlightGear link's state.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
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
    server = spawn(binary, ['serve', '--port', '0', '--flightgear', '127.0.0.1:0'],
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

// The main-panel canvas of a gauge, or its pop-up copy.
const canvasOf = (gauge, popup = false) =>
  page.locator(popup ? `.popup[data-gauge="${gauge}"] canvas` : `#panel > canvas[data-gauge="${gauge}"]`);

// The page point of a design-frame point of a gauge.
async function at(gauge, x, y) {
  const c = canvasOf(gauge);
  const box = await c.boundingBox();
  const design = await c.evaluate((el) => {
    const p = window.cockpit.placements()[Number(el.dataset.index)];
    return p.design;
  });
  return { x: box.x + ((x + 0.5) * box.width) / design[0], y: box.y + ((y + 0.5) * box.height) / design[1] };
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
  page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  page.on('pageerror', (e) => pageErrors.push(e.message));
  await page.goto(url);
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
  assert.equal(await page.locator('#panel > canvas.gauge').count(), 7);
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

test('a click on the PFD opens its pop-up copy, and one on the copy closes it', async () => {
  const popup = page.locator('.popup[data-gauge="PFD"]');
  assert.equal(await popup.isVisible(), false);
  const p = await at('PFD', 137, 160);
  await page.mouse.click(p.x, p.y);
  await popup.waitFor({ state: 'visible', timeout: 3000 });
  assert.equal((await state()).windows['300'], true);
  const i = await indexOf('PFD', true);
  await until('a picture of the PFD pop-up', async () => ((await stats()).pictures[i] || 0) > 0);
  const box = await canvasOf('PFD', true).boundingBox();
  const main = await canvasOf('PFD').boundingBox();
  assert.ok(box.width > main.width * 1.5, 'the copy is larger');
  const px = await pixels('PFD', true);
  assert.ok(px.lit > px.total / 50, 'the copy is drawn');
  assert.equal(px.total, 438 * 518, 'drawn at its own size');

  await canvasOf('PFD', true).click({ position: { x: 40, y: 40 } });
  await popup.waitFor({ state: 'hidden', timeout: 3000 });
  assert.equal((await state()).windows['300'], false);
  assert.deepEqual(pageErrors, []);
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
