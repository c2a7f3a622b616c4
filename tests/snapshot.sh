#!/usr/bin/env bash
# Records the pictures and operation lists of every scenario, and of variants
# that reach every EICAS page, every navigation-display format and pointer
# choice, night lighting, panel power off and hectopascal baro units, at
# scales 1, 1.6 and 2, into OUTDIR.
#   tests/snapshot.sh OUTDIR [COCKPIT]
# Compare two recordings with `diff -r OLD NEW` (byte identity). Needs jq.
set -euo pipefail
out=${1:?usage: tests/snapshot.sh OUTDIR [COCKPIT]}
cockpit=${2:-build/cockpit}
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Four renders at a time (the machine is shared).
jobs_max=4

# record NAME SCENARIO: render (or run, for scripts with steps) at each scale,
# in the background.
record() {
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n; done
    record_now "$@" &
}

record_now() {
    local name=$1 file=$2 scale
    for scale in 1 1.6 2; do
        local dir="$out/$name/x$scale"
        mkdir -p "$dir"
        if jq -e 'has("steps")' "$file" >/dev/null; then
            "$cockpit" run "$file" --out "$dir" --scale "$scale" --ops >/dev/null
        else
            "$cockpit" render "$file" --out "$dir" --scale "$scale" --ops >/dev/null
        fi
    done
}

# variant NAME BASE JQ-FILTER: a scenario derived from BASE.
variant() {
    local name=$1 base=$2 filter=$3
    jq "$filter" "$here/scenarios/$base.json" > "$work/$name.json"
    record "$name" "$work/$name.json"
}

for f in "$here"/scenarios/*.json; do
    record "$(basename "$f" .json)" "$f"
done

for page in 0 1 2 3 4 5 6 7 8; do
    variant "eic_page$page" eic_status ".published.eic_modo = $page"
    variant "eic_cruise_page$page" cruise ".published.eic_modo = $page"
done
for fmt in 0 1 2 3; do
    for n1 in 0 1 2 3; do
        for n2 in 0 1 2 3; do
            variant "mfd_f${fmt}_n${n1}${n2}" mfd_flightplan \
                ".published.mcp_screen_mode = $fmt | .published.mcp_show_vor1_needle = $n1 | .published.mcp_show_vor2_needle = $n2"
        done
        variant "mfd_rose_f${fmt}_n${n1}" mfd_rose \
            ".published.mcp_screen_mode = $fmt | .published.mcp_show_vor1_needle = $n1 | .published.mcp_show_vor2_needle = $n1"
    done
done
variant cruise_night cruise '.simvars["10"] = 1'
variant cruise_power_off cruise '.simvars["279"] = 1 | .simvars["773"] = 0'
variant cruise_power_2 cruise '.simvars["279"] = 2'
variant cruise_hpa cruise '.published.pfd_baro_press = 1'
variant approach_hpa approach '.published.pfd_baro_press = 1 | .published.pfd_dh = 200'
variant cruise_popups cruise '.windows = {"0": true, "50": true, "300": true, "310": true, "320": true}
    | .placements = [{"gauge": "PFD", "param": "pfd", "width": 438, "height": 518},
                     {"gauge": "MFD", "param": "mfd", "width": 438, "height": 518},
                     {"gauge": "EIC", "param": "eic", "width": 509, "height": 606},
                     {"gauge": "RADIO", "param": "rad"}]'
variant panel_script_night panel_script '.simvars["10"] = 1'
# A render that failed fails the recording.
for pid in $(jobs -p); do wait "$pid"; done
