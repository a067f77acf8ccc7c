#!/usr/bin/env bash
# Runs a Windows test program under Wine, in a Wine prefix of its own that is removed
# afterwards. Exits 77 (CTest: skipped) with the reason where Wine cannot start.
set -u
program="$1"
shift

wine=""
for candidate in "${VIDEOS_WINE:-}" /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        wine="$candidate"
        break
    fi
done
if [ -z "$wine" ]; then
    echo "SKIPPED: wine64 is not installed (tools/install-deps installs it)"
    exit 77
fi
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver || echo wineserver)"

# Windows need a display: without one, lend the program a virtual one.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    exec xvfb-run -a "$0" "$program" "$@"
fi

prefix="$(mktemp -d "${TMPDIR:-/tmp}/videos-wine.XXXXXX")"
export WINEPREFIX="$prefix" WINEDEBUG=-all
# No offers to install Wine's Mono and Gecko while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    timeout 60 "$wineserver" -k >/dev/null 2>&1
    rm -rf "$prefix"
}
trap cleanup EXIT

# The first start makes the prefix; that takes a while, so it is bounded but generous.
if ! timeout 600 "$wine" wineboot --init >"$prefix.boot.log" 2>&1 ||
    ! timeout 600 "$wineserver" -w; then
    echo "SKIPPED: Wine cannot start here:"
    tail -n 20 "$prefix.boot.log"
    rm -f "$prefix.boot.log"
    exit 77
fi
rm -f "$prefix.boot.log"

timeout 600 "$wine" "$program" "$@"
