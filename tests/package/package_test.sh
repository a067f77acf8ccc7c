#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from this build, unpacked into a
# temporary root, its desktop entry and AppStream description validated, and the unpacked
# program started against a local server until the Home grid asks for its thumbnails.
# Runs on a private session bus (dbus-run-session), so the media controls can be read too.
# Usage: package_test.sh <build folder> <app id>
set -euo pipefail
build="$1"
app_id="$2"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack could not build the package"; }
deb="$(ls "$work"/pkg/*.deb)"
echo "package: $(basename "$deb")"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for needed in libqt6quick6 libgstreamer1.0-0 qml6-module-qtquick-controls gstreamer1.0-plugins-good; do
    [[ "$depends" == *"$needed"* ]] || fail "the package does not depend on $needed"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/$app_id.desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli refused $metainfo"
for size in 16 24 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "no ${size}px icon"
done

program="$root/usr/bin/clipvane"
# The private libraries come from the unpacked tree through the run path, never the build.
resolved="$(env -u LD_LIBRARY_PATH ldd "$program" | awk '/libvideos_(app|media)/ {print $3}' |
    xargs -r realpath)"
[ "$(echo "$resolved" | grep -c "^$root/usr/lib/tambir-videos/")" = 2 ] ||
    fail "the program's libraries resolve elsewhere: $resolved"

"$build/bin/videos-devserver" --port 0 --data "$work/data" --placements none \
    --media-cache "$build/devserver-media" >"$work/server.out" 2>"$work/server.log" &
pids+=($!)
for _ in $(seq 600); do
    base="$(sed -n 's/^listening on //p' "$work/server.out")"
    [ -n "$base" ] && break
    sleep 0.5
done
[ -n "$base" ] || fail "the local server did not start: $(cat "$work/server.log")"

env -u LD_LIBRARY_PATH -u QT_QPA_PLATFORM VIDEOS_SERVER_URL="$base" \
    VIDEOS_SETTINGS_FILE="$work/settings.ini" VIDEOS_SOFTWARE_RENDERING=1 \
    "$program" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
thumbs=0
for _ in $(seq 240); do
    thumbs="$(grep -c 'GET /media/thumbs/' "$work/server.log" || true)"
    [ "$thumbs" -ge 4 ] && break
    kill -0 "$app" 2>/dev/null || { cat "$work/app.log"; fail "the program ended early"; }
    sleep 0.5
done
[ "$thumbs" -ge 4 ] || { cat "$work/app.log"; fail "the Home grid never asked for its thumbnails"; }
grep -q 'GET /api/v1/videos/feed' "$work/server.log" || fail "no feed was asked for"
if grep -E 'qrc:/.*(Error|error|is not a type|not installed)' "$work/app.log"; then
    fail "QML errors while the Home grid loaded"
fi

# The system's media controls name the installed desktop entry.
entry="$(dbus-send --session --print-reply=literal --dest=org.mpris.MediaPlayer2.videos \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
    string:org.mpris.MediaPlayer2 string:DesktopEntry | awk '{print $NF}')"
[ "$entry" = "$app_id" ] || fail "the media controls name '$entry', not $app_id"
echo "PASS: unpacked program showed the Home grid ($thumbs thumbnails asked for)"
