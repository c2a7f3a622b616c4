#!/usr/bin/env python3
"""Writes the conformance host's values file for a scenario.

    values.py SCENARIO.json STATE.json > VALUES.txt

STATE.json is what `cockpit run` writes for the scenario with no steps: every
sim variable of the catalogue in its form (a JSON string is text, an integer
the integer form, anything else a real), with the scenario's starting values.
The named variables, published variables and windows come from the scenario
itself. A scenario whose values move within the compared frames (a timeline
that does not hold still, a GPS record, placements of its own) is refused:
the conformance host offers none of these.
"""
import json
import sys


def main():
    scenario_path, state_path = sys.argv[1], sys.argv[2]
    scenario = json.load(open(scenario_path))
    state = json.load(open(state_path))
    for key in ("gps", "placements", "steps"):
        if key in scenario:
            sys.exit(f"values.py: {scenario_path}: \"{key}\" is not offered by the conformance host")
    # Each timeline variable must hold still through the compared frames
    # (under 2 s): up to its first key at 2 s or later, every key repeats the first.
    start, settled = {}, set()
    for k in scenario.get("timeline", {}).get("keys", []):
        for var, v in k.get("simvars", {}).items():
            if var in settled:
                continue
            start.setdefault(var, v)
            if v != start[var]:
                sys.exit(f"values.py: {scenario_path}: sim variable {var} moves before {k['t']} s")
            if k["t"] >= 2:
                settled.add(var)
    if set(start) - settled:
        sys.exit(f"values.py: {scenario_path}: the timeline ends within 2 s")
    out = []
    for var, v in sorted(state["simvars"].items(), key=lambda kv: int(kv[0])):
        if isinstance(v, str):
            if "\n" in v:
                sys.exit(f"values.py: {scenario_path}: sim variable {var} holds a line break")
            out.append(f"sim {var} text {v}")
        elif isinstance(v, bool) or isinstance(v, int):
            out.append(f"sim {var} int {int(v)}")
        else:
            out.append(f"sim {var} real {v!r}")
    for name, v in sorted(scenario.get("named", {}).items()):
        out.append(f"named {name} {float(v)!r}")
    for name, v in sorted(scenario.get("published", {}).items()):
        out.append(f"published {name} {float(v)!r}")
    for win, v in sorted(scenario.get("windows", {}).items(), key=lambda kv: int(kv[0])):
        out.append(f"window {win} {1 if v else 0}")
    # The module reads text in Windows-1252.
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("cp1252", errors="replace"))


main()
