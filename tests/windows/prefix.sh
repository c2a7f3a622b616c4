# Sourced by the Windows tests: a fresh Wine prefix in a temporary folder
# ($work, removed at exit, with the prefix's server stopped), with the
# module's face installed. A caller that already made one (WINE_PREFIX_READY
# set) shares its prefix; $work is then a folder of this script's own.
PY=/usr/bin/python3  # Debian's, with python3-fonttools
winpath() { echo "Z:$1"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/cockpit-wine.XXXXXX")
if [ -n "${WINE_PREFIX_READY:-}" ]; then
    trap 'rm -rf "$work"' EXIT
    return 0
fi
cleanup() {
    WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEARCH=win64
# No sound device, no runtimes to install, no display needed for offscreen
# bitmaps.
export WINEDLLOVERRIDES="winealsa.drv,winepulse.drv,wineoss.drv=d;mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineboot -i >/dev/null 2>&1 || true
wineserver -w
if [ ! -d "$WINEPREFIX/drive_c/windows/Fonts" ]; then
    echo "windows-test: wine did not create its prefix" >&2
    exit 1
fi
# The module's face: Liberation Sans with Arial's name and average widths.
"$PY" tests/windows/make_fonts.py /usr/share/fonts/truetype/liberation2 "$WINEPREFIX/drive_c/windows/Fonts"
export WINE_PREFIX_READY=1
