#!/usr/bin/env python3
"""The cockpit flying with a live FlightGear.

Starts FlightGear headless (Xvfb, software GL) with the cockpit's protocol
file and our twin jet, starts `cockpit serve --flightgear`, checks that
FlightGear's lines arrive at 15 or more a second, that the engine page
shows the jet's engines as FlightGear gives them, that a mode button sends FlightGear none of
the scenario's selections, that turning the AP panel's heading knob turns
FlightGear's heading bug, and that a change made in FlightGear just before
a click survives it. With --record FILE it instead flies the ILS approach
to PHNL 08L on FlightGear's autopilot and saves the lines received.

Ports: FLIGHTGEAR_UDP_PORT (FlightGear's lines to the cockpit) and
FLIGHTGEAR_TELNET_PORT (FlightGear's property server) when set, else free
ones.

Every process it starts runs under `timeout` and is stopped on the way out,
and the whole run gives up at its deadline (--deadline seconds)."""
import argparse
import base64
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fgtelnet  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FGFS = shutil.which("fgfs") or "/usr/games/fgfs"
ILS_08L_TRUE_COURSE = 90.012  # PHNL 08L localizer, degrees true


def free_port(kind):
    s = socket.socket(socket.AF_INET, kind)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


# The aircraft: our twin jet feeds the engine page; the recorded approach is
# the c172p's.
AIRCRAFT = {
    "twinjet": ["--aircraft=twinjet", f"--fg-aircraft={ROOT}/flightgear/Aircraft", "--offset-distance=12",
                "--altitude=3000", "--vc=200"],
    "c172p": ["--aircraft=c172p", "--offset-distance=6", "--altitude=1800", "--vc=90"],
}


def fgfs_args(out_port, telnet_port, aircraft="twinjet", extra=()):
    # The README's headless command line, with the ports of this run.
    return [
        FGFS, f"--data={ROOT}/flightgear", *AIRCRAFT[aircraft], "--airport=PHNL", "--runway=08L",
        "--nav1=080:111.70",
        "--disable-terrasync", "--disable-real-weather-fetch", "--disable-ai-traffic", "--disable-sound",
        "--disable-splash-screen", "--geometry=320x240", "--disable-clouds", "--fog-disable",
        "--prop:/sim/rendering/draw-mask/terrain=false", "--prop:/sim/rendering/draw-mask/models=false",
        "--prop:/sim/rendering/draw-mask/aircraft=false", "--prop:/sim/rendering/draw-mask/clouds=false",
        "--prop:/sim/frame-rate-throttle-hz=30",
        "--prop:/sim/systems/autopilot[10]/path=Aircraft/Generic/generic-autopilot-helper.xml",
        "--prop:/sim/systems/autopilot[11]/path=Aircraft/Generic/generic-autopilot.xml",
        f"--telnet={telnet_port}",
        f"--generic=socket,out,20,127.0.0.1,{out_port},udp,cockpit",
        *extra,
    ]


class Run:
    def __init__(self, deadline):
        self.deadline = time.time() + deadline
        self.procs = []
        self.tmp = tempfile.mkdtemp(prefix="cockpit-fg-")

    def left(self):
        return max(1, int(self.deadline - time.time()))

    def spawn(self, args, log, **kw):
        # Under `timeout` as well, so nothing outlives the run even if we are killed.
        p = subprocess.Popen(["timeout", "-k", "5", str(self.left()), *args], stdout=log, stderr=subprocess.STDOUT,
                             start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
        for p in reversed(self.procs):
            try:
                p.wait(timeout=15)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start_xvfb(self):
        r, w = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(w), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                   subprocess.DEVNULL, pass_fds=(w,))
        os.close(w)
        display = b""
        while not display.endswith(b"\n") and time.time() < self.deadline:
            chunk = os.read(r, 16)
            if not chunk:
                break
            display += chunk
        os.close(r)
        if not display.strip():
            raise RuntimeError("Xvfb did not start")
        return ":" + display.decode().strip()

    def start_fgfs(self, out_port, telnet_port, aircraft):
        home = os.path.join(self.tmp, "fghome")
        os.makedirs(home)
        env = dict(os.environ, DISPLAY=self.start_xvfb(), DBUS_FATAL_WARNINGS="0", FG_HOME=home)
        log = open(os.path.join(self.tmp, "fgfs.log"), "w")
        self.fg_log = log.name
        return self.spawn(fgfs_args(out_port, telnet_port, aircraft), log, env=env)

    def start_serve(self, out_port, telnet_port, record=None):
        args = [os.path.join(ROOT, os.environ.get("BUILD", "build"), "cockpit"), "serve", "--port", "0",
                "--flightgear", f"127.0.0.1:{out_port}", "--flightgear-send", f"127.0.0.1:{telnet_port}"]
        if record:
            args += ["--flightgear-record", record]
        p = self.spawn(args, subprocess.PIPE)
        line = b""
        while b"\n" not in line and time.time() < self.deadline:
            line += p.stdout.read(1) or b"\n"
        m = re.search(rb"http://127\.0\.0\.1:(\d+)/", line)
        if not m:
            raise RuntimeError("serve did not start: " + line.decode(errors="replace"))
        return int(m.group(1))


def state(port):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/state", timeout=5) as r:
        return json.load(r)


class Page:
    """The page's live connection: enough WebSocket to press a mouse area."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: {key}\r\n\r\n")
                          .encode())
        self.buf = b""
        while b"\r\n\r\n" not in self.buf:
            self.buf += self.sock.recv(4096)
        head, self.buf = self.buf.split(b"\r\n\r\n", 1)
        if not head.startswith(b"HTTP/1.1 101"):
            raise RuntimeError("no page connection: " + head.decode(errors="replace"))

    def _need(self, n):
        while len(self.buf) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("the server closed the page connection")
            self.buf += chunk

    def message(self):
        self._need(2)
        opcode, n, pos = self.buf[0] & 15, self.buf[1] & 127, 2
        if n == 126:
            self._need(4)
            n, pos = struct.unpack(">H", self.buf[2:4])[0], 4
        elif n == 127:
            self._need(10)
            n, pos = struct.unpack(">Q", self.buf[2:10])[0], 10
        self._need(pos + n)
        data, self.buf = self.buf[pos:pos + n], self.buf[pos + n:]
        return opcode, data

    def text(self, kind):
        while True:
            opcode, data = self.message()
            if opcode == 1:
                m = json.loads(data)
                if m.get("type") == kind:
                    return m

    def say(self, obj):
        data = json.dumps(obj).encode()
        mask = os.urandom(4)
        head = bytes([0x81, 0x80 | len(data)]) + mask
        self.sock.sendall(head + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def press(self, placement, x, y):
        self.say({"type": "down", "p": placement, "x": x, "y": y})
        self.say({"type": "up"})


def wait_ready(props, run):
    while time.time() < run.deadline:
        try:
            if props.get("/sim/signals/fdm-initialized") == "true":
                return
        except OSError:
            pass
        time.sleep(1)
    raise TimeoutError("FlightGear's flight model did not start in time")


def wait_packets(port, run, least=20):
    while time.time() < run.deadline:
        if state(port)["flightgear"]["packets"] >= least:
            return
        time.sleep(0.5)
    raise TimeoutError("no lines from FlightGear arrived")


def measure_rate(port, seconds=5):
    a = state(port)["flightgear"]["packets"]
    t = time.time()
    time.sleep(seconds)
    b = state(port)["flightgear"]["packets"]
    return (b - a) / (time.time() - t)


def fly_approach(props, seconds):
    """Localizer and glide slope on the generic autopilot, flaps for the descent."""
    course = ILS_08L_TRUE_COURSE - props.number("/environment/magnetic-variation-deg")
    props.set("/instrumentation/nav[0]/radials/selected-deg", f"{course:.1f}")
    props.set("/autopilot/settings/heading-bug-deg", f"{course:.0f}")
    props.set("/autopilot/settings/target-speed-kt", "85")
    props.set("/autopilot/settings/target-altitude-ft", "1800")
    props.set("/autopilot/locks/speed", "speed-with-throttle")
    props.set("/autopilot/locks/altitude", "altitude-hold")
    props.set("/autopilot/locks/heading", "dg-heading-hold")
    start = time.time()
    stage = 0
    while time.time() - start < seconds:
        t = time.time() - start
        if stage == 0 and t > 8:
            props.set("/autopilot/locks/heading", "nav1-hold")
            stage = 1
        elif stage == 1 and t > 15 and props.number("/instrumentation/nav[0]/gs-needle-deflection-norm", 1) < 0.1:
            props.set("/autopilot/locks/altitude", "gs1-hold")
            props.set("/controls/flight/flaps", "0.33")
            props.set("/autopilot/settings/target-speed-kt", "75")
            stage = 2
        elif stage == 2 and props.number("/position/altitude-agl-ft", 1000) < 250:
            break
        time.sleep(0.5)


SELECTIONS = [
    "/autopilot/settings/heading-bug-deg", "/autopilot/settings/target-altitude-ft",
    "/autopilot/settings/target-speed-kt", "/autopilot/settings/vertical-speed-fpm",
    "/instrumentation/nav[0]/radials/selected-deg", "/instrumentation/nav[0]/frequencies/selected-mhz",
    "/instrumentation/nav[0]/frequencies/standby-mhz", "/instrumentation/comm[0]/frequencies/selected-mhz",
    "/instrumentation/transponder/id-code", "/instrumentation/altimeter/setting-inhg",
]


def ap_placement(page):
    return next(p["index"] for p in page.text("hello")["placements"] if p["gauge"] == "AP")


def check_no_scenario_selection(serve_port, props):
    """ALT, then AP DISC, on a link started mid-flight: FlightGear's locks
    follow, and none of its selections changes."""
    before = {p: props.get(p) for p in SELECTIONS}
    page = Page(serve_port)
    ap = ap_placement(page)
    page.press(ap, 440, 22)  # ALT
    time.sleep(1.0)
    lock = props.get("/autopilot/locks/altitude")
    page.press(ap, 100, 60)  # AP DISC
    time.sleep(1.0)
    after = {p: props.get(p) for p in SELECTIONS}
    changed = {p: (before[p], after[p]) for p in SELECTIONS if before[p] != after[p]}
    if changed:
        raise AssertionError(f"a mode button changed FlightGear's selections: {changed}")
    if lock != "altitude-hold" or props.get("/autopilot/locks/altitude") != "":
        raise AssertionError(f"ALT gave the altitude lock {lock!r}, AP DISC left "
                             f"{props.get('/autopilot/locks/altitude')!r}")
    return len(SELECTIONS)


def check_change_before_click(serve_port, props, tries=6):
    """A NAV 1 standby set in FlightGear 0 to 100 ms before a heading-knob
    click survives the click."""
    page = Page(serve_port)
    ap = ap_placement(page)
    node = "/instrumentation/nav[0]/frequencies/standby-mhz"
    for i in range(tries):
        want = 110.1 + 0.2 * i
        props.set(node, f"{want:.2f}")
        time.sleep(0.02 * i)
        page.press(ap, 350, 65)
        time.sleep(0.7)
        got = props.number(node, float("nan"))
        if abs(got - want) > 0.001:
            raise AssertionError(f"try {i + 1}: FlightGear's NAV 1 standby {want:.2f} became {got} after a click")
    return tries


def check_engines(serve_port, props):
    """The twin jet's engines on the engine page are FlightGear's: N1 and N2
    in percent, EGT from Fahrenheit to Rankine, fuel flow from gallons to
    pounds at the cruise's 6.7 lb per gallon."""
    checks = [  # property, sim variable, FlightGear's value to the variable's, tolerance
        ("/engines/engine[0]/n1", "624", lambda v: v, 1.0),
        ("/engines/engine[0]/n2", "625", lambda v: v, 1.0),
        ("/engines/engine[1]/n1", "643", lambda v: v, 1.0),
        ("/engines/engine[1]/n2", "644", lambda v: v, 1.0),
        ("/engines/engine[0]/egt-degf", "567", lambda v: v + 459.67, 10.0),
        ("/engines/engine[1]/egt-degf", "577", lambda v: v + 459.67, 10.0),
        ("/engines/engine[0]/fuel-flow-gph", "421", lambda v: v * 6.7, 40.0),
    ]
    for n in (0, 1):
        props.set(f"/controls/engines/engine[{n}]/throttle", "0.7")
    time.sleep(8)  # spooled up and steady
    shown = []
    for node, var, conv, tolerance in checks:
        want = conv(props.number(node, float("nan")))
        got = state(serve_port)["simvars"].get(var)
        if got is None or not abs(got - want) <= tolerance:
            raise AssertionError(f"{node}: FlightGear's {want:.1f} shows as {got} in sim variable {var}")
        shown.append(f"{var} {got:.1f}")
    return ", ".join(shown)


def check_heading_bug(serve_port, props, steps=5):
    """FlightGear's heading bug reaches the cockpit; `steps` presses on the
    right side of the AP panel's heading knob turn it in FlightGear."""
    start = 123
    props.set("/autopilot/settings/heading-bug-deg", str(start))
    deadline = time.time() + 10
    while state(serve_port)["simvars"].get("107") != start:
        if time.time() > deadline:
            raise AssertionError("FlightGear's heading bug did not reach the cockpit")
        time.sleep(0.2)
    page = Page(serve_port)
    ap = ap_placement(page)
    for _ in range(steps):
        page.press(ap, 350, 65)
        time.sleep(0.3)
    want = (start + steps) % 360
    deadline = time.time() + 10
    got = None
    while time.time() < deadline:
        got = props.number("/autopilot/settings/heading-bug-deg", float("nan"))
        if abs(got - want) < 0.01:
            return start, got
        time.sleep(0.2)
    raise AssertionError(f"FlightGear's heading bug is {got}, expected {want}")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--deadline", type=float, default=540)
    ap.add_argument("--record", help="fly the approach and save the lines received here")
    ap.add_argument("--seconds", type=float, default=150)
    a = ap.parse_args()
    run = Run(a.deadline)
    out_port = int(os.environ.get("FLIGHTGEAR_UDP_PORT") or free_port(socket.SOCK_DGRAM))
    telnet_port = int(os.environ.get("FLIGHTGEAR_TELNET_PORT") or free_port(socket.SOCK_STREAM))
    ok = False
    try:
        t0 = time.time()
        serve_port = run.start_serve(out_port, telnet_port, a.record)
        fg = run.start_fgfs(out_port, telnet_port, "c172p" if a.record else "twinjet")
        props = fgtelnet.wait_props(telnet_port, run.deadline)
        wait_ready(props, run)
        wait_packets(serve_port, run)
        print(f"FlightGear ready after {time.time() - t0:.0f} s")
        if a.record:
            fly_approach(props, a.seconds)
            print(json.dumps(state(serve_port)["flightgear"]))
        else:
            rate = measure_rate(serve_port)
            print(f"lines received: {rate:.1f} per second")
            if rate < 15:
                raise AssertionError(f"expected at least 15 lines per second, got {rate:.1f}")
            print(f"the engine page from FlightGear's twin jet: {check_engines(serve_port, props)}")
            n = check_no_scenario_selection(serve_port, props)
            print(f"ALT and AP DISC: FlightGear's locks followed, its {n} selections stayed")
            before, after = check_heading_bug(serve_port, props)
            print(f"heading bug from the AP panel: {before:.1f} -> {after:.1f}")
            n = check_change_before_click(serve_port, props)
            print(f"a NAV 1 standby set in FlightGear just before a click survived it {n} times of {n}")
            st = state(serve_port)["flightgear"]
            print(json.dumps(st))
        if fg.poll() is not None:
            raise RuntimeError("FlightGear stopped early")
        ok = True
    except Exception as e:  # report, then stop everything
        print(f"FAILED: {e}", file=sys.stderr)
        log = getattr(run, "fg_log", None)
        if log and os.path.exists(log):
            print("".join(open(log, errors="replace").readlines()[-20:]), file=sys.stderr)
    finally:
        run.stop()
    print("flightgear live test: " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
