#!/usr/bin/env bash
# The conformance host (tests/windows/conformance/host.cpp) drives the i686
# gauges.dll as the simulator would, under Wine, on the starting values of a
# few scenarios, and its canvases must equal what cockpit.exe draws for the
# same scenario and frames. Then the gauges are placed as the install
# folder's example panel.cfg places them, and every placement must draw in
# exactly the views its parameter names.
#
#   tests/windows/conformance.sh LINUX_BUILD WINDOWS_BUILD
set -euo pipefail
cd "$(dirname "$0")/../.."
LINUX=$1
WINDOWS=$2
. tests/windows/prefix.sh

FRAMES=20
host="$WINDOWS/i686/conformance.exe"
dll="$(cd "$WINDOWS/i686" && pwd)/gauges.dll"
failed=0
# Scenario and scale; each holds its values still through the frames.
for run in cruise:1 cruise:2 pfd_bank:1 pfd_ground:1 eic_hydraulic:1 eic_status:1 mfd_rose:1 mfd_map:2; do
    name=${run%:*} scale=${run#*:}
    dir="$work/$name-$scale"
    mkdir -p "$dir"
    echo "== conformance: $name at ${scale}x"
    # The scenario's starting state, every sim variable in its form, from the Linux build.
    "$PY" -c 'import json, sys; s = json.load(open(sys.argv[1])); s["steps"] = []; json.dump(s, open(sys.argv[2], "w"))' \
        "scenarios/$name.json" "$dir/start.json"
    "$LINUX/cockpit" run "$dir/start.json" --out "$dir/start" >/dev/null
    "$PY" tests/windows/conformance/values.py "scenarios/$name.json" "$dir/start/state.json" >"$dir/values.txt"
    wine "$WINDOWS/i686/cockpit.exe" render "$(winpath "$PWD/scenarios/$name.json")" --out "$(winpath "$dir/cockpit")" \
        --scale "$scale" --frames "$FRAMES" >/dev/null 2>"$dir/wine.log" || { cat "$dir/wine.log" >&2; failed=1; }
    status=0
    wine "$host" "$(winpath "$dll")" "$(winpath "$dir/values.txt")" "$(winpath "$dir/host")" \
        --scale "$scale" --frames "$FRAMES" >"$dir/report.txt" 2>&1 || status=$?
    cat "$dir/report.txt"
    # Wine may exit 0 without running anything: the host says when it ran to the end.
    if [ "$status" != 0 ] || ! grep -qE $'^conformance: passed\r?$' "$dir/report.txt"; then
        failed=1
        continue
    fi
    "$PY" tests/windows/conformance/compare.py "$dir/cockpit" "$dir/host" || failed=1
done

echo "== conformance: package/panel.cfg"
status=0
wine "$host" "$(winpath "$dll")" --panel "$(winpath "$PWD/package/panel.cfg")" >"$work/panel.txt" 2>&1 || status=$?
cat "$work/panel.txt"
if [ "$status" != 0 ] || ! grep -qE $'^conformance: passed\r?$' "$work/panel.txt"; then failed=1; fi

if [ "$failed" != 0 ]; then
    echo "conformance: FAILED" >&2
    exit 1
fi
echo "conformance: passed"
