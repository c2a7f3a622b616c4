#!/usr/bin/env bash
# Runs the Windows build (gauges.dll loaded by cockpit.exe) under Wine and
# compares what it draws with the Linux build, scenario by scenario, at
# design size and at twice it; then runs the conformance host on the i686
# DLL (tests/windows/conformance.sh).
#
#   tests/windows/run.sh LINUX_BUILD WINDOWS_BUILD
#
# Everything happens in a fresh temporary Wine prefix that is removed at the
# end; Wine exits 0 even when nothing ran, so every output file is checked.
set -euo pipefail
cd "$(dirname "$0")/../.."
LINUX=$1
WINDOWS=$2
. tests/windows/prefix.sh

# Scenarios: named files, and variants of them that set one thing.
mkdir -p "$work/scenarios"
variant() {  # NAME BASE JSON-of-published-values
    "$PY" - "$2" "$3" "$work/scenarios/$1.json" <<'PYEOF'
import json, sys
s = json.load(open(sys.argv[1]))
s.setdefault("published", {}).update(json.loads(sys.argv[2]))
json.dump(s, open(sys.argv[3], "w"))
PYEOF
}
for f in cruise approach pfd_ground pfd_bank mfd_flightplan mfd_plan; do
    cp "scenarios/$f.json" "$work/scenarios/$f.json"
done
pages=(primary status ecs hydraulic electrical fuel flight_controls anti_ice doors)
for i in "${!pages[@]}"; do variant "eic_${pages[$i]}" scenarios/cruise.json "{\"eic_modo\": $i}"; done
variant mfd_rose_plan scenarios/mfd_flightplan.json '{"mcp_screen_mode": 0}'
variant mfd_arc_plan scenarios/mfd_flightplan.json '{"mcp_screen_mode": 1}'

displays=(PFD MFD EIC RADIO)
# The radio's drawn display, in its design pixels.
compared=(PFD MFD EIC "RADIO@34,19,119,146")
failed=0
check_outputs() {  # DIR
    for g in "${displays[@]}"; do
        for ext in png ops.json; do
            if [ ! -s "$1/$g.$ext" ]; then
                echo "windows-test: $1/$g.$ext was not written" >&2
                return 1
            fi
        done
    done
}
compare() {  # LABEL SCALE LINUX_DIR WINDOWS_DIR
    echo "== $1"
    if ! check_outputs "$3" || ! check_outputs "$4" ||
        ! "$LINUX/windows_compare" --scale "$2" "$3" "$4" "${compared[@]}"; then
        failed=1
    fi
}

for scale in 1 2; do
    for f in "$work"/scenarios/*.json; do
        name=$(basename "$f" .json)
        lin="$work/out/linux/$name-$scale" win="$work/out/windows/$name-$scale"
        "$LINUX/cockpit" render "$f" --out "$lin" --scale "$scale" --ops >/dev/null
        wine "$WINDOWS/i686/cockpit.exe" render "$(winpath "$f")" --out "$(winpath "$win")" \
            --scale "$scale" --ops >/dev/null 2>"$work/wine.log" || { cat "$work/wine.log" >&2; failed=1; }
        compare "$name at ${scale}x" "$scale" "$lin" "$win"
    done
    # The radio's side 2 is chosen by a click: the script's last frame.
    lin="$work/out/linux/panel_radio-$scale" win="$work/out/windows/panel_radio-$scale"
    "$LINUX/cockpit" run scenarios/panel_radio.json --out "$lin" --scale "$scale" --ops >/dev/null
    wine "$WINDOWS/i686/cockpit.exe" run "$(winpath "$PWD/scenarios/panel_radio.json")" \
        --out "$(winpath "$win")" --scale "$scale" --ops >/dev/null 2>"$work/wine.log" || { cat "$work/wine.log" >&2; failed=1; }
    [ -s "$win/events.json" ] || { echo "windows-test: run wrote no events.json" >&2; failed=1; }
    compare "panel_radio (run, side 2) at ${scale}x" "$scale" "$lin" "$win"
done

# The i686 DLL driven as the simulator drives it, by a host that shares
# nothing with ours (in this prefix).
tests/windows/conformance.sh "$LINUX" "$WINDOWS" || failed=1

if [ "$failed" != 0 ]; then
    echo "windows-test: FAILED" >&2
    exit 1
fi
echo "windows-test: passed"
