#!/usr/bin/env bash
# The update road by input events, on an X server and window manager of its own: build 7 installed
# from its archive and started from the installed launcher finds build 8 on our server, its update
# window comes up, a Return on the window's default button ("다시 시작해 설치") installs 8 and opens
# it in place of 7, and 7 stays beside it.
set -euo pipefail
top=$1 build=$2
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; pkill -f "$work/home/.local/share/kestrova" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/update.log" ] && cat "$work/update.log" >&2; exit 1; }

# A display of its own, the first free one from :140.
display=140
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)

"$top/scripts/package" --no-build --build 000000000007 --out "$work/seven" >/dev/null
"$top/scripts/package" --no-build --build 000000000008 --out "$work/downloads" >/dev/null
home=$work/home
mkdir -p "$home" "$work/unpacked"
tar xzf "$work/seven/Kestrova-0.1.0-000000000007-linux-x86_64.tar.gz" -C "$work/unpacked"
# The application speaks Korean here, the language the window titles below are in.
run() { env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u DBUS_SESSION_BUS_ADDRESS HOME="$home" LANG=C.UTF-8 LANGUAGE=ko "$@"; }
run "$work/unpacked/install.sh" >/dev/null
data=$home/.local/share

"$build/kestrova-server" --data "$work/server" --listen 127.0.0.1:0 --downloads "$work/downloads" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do grep -q 'listening on 127.0.0.1:' "$work/server.log" && break; sleep 0.1; done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.log" | head -1)
[ -n "$port" ] || fail "the server did not start"

# Started from the launcher as the desktop entry starts it; the road test mode checks at once.
run env QT_QPA_PLATFORM=xcb "$home/.local/bin/kestrova" -debugUpdate road -updateLog "$work/update.log" \
  -server "http://127.0.0.1:$port" >"$work/app.log" 2>&1 &
window=$(timeout 120 xdotool search --sync --name '^소프트웨어 업데이트$' | head -1) || fail "no update window"
for _ in $(seq 300); do grep -q ' verified ' "$work/update.log" 2>/dev/null && break; sleep 0.1; done
grep -q ' verified ' "$work/update.log" || fail "build 8 was not fetched and checked"
if command -v import >/dev/null; then import -window root "$build/shots/update-window-offered.png" || true; fi
xdotool windowactivate --sync "$window" key --clearmodifiers Return

for _ in $(seq 300); do [ "$(readlink "$data/kestrova/current")" = versions/000000000008 ] && break; sleep 0.1; done
[ "$(readlink "$data/kestrova/current")" = versions/000000000008 ] || fail "current names $(readlink "$data/kestrova/current")"
# The copy that runs now is build 8's, opened in place of 7.
running() { for p in $(pgrep -f "$data/kestrova" || true); do readlink "/proc/$p/exe" 2>/dev/null; done; }
# The list is read whole before it is searched (grep -q leaves the writer to SIGPIPE, see pipefail).
runs8() { grep -q 'versions/000000000008/bin/kestrova$' <<<"$(running)"; }
for _ in $(seq 300); do runs8 && break; sleep 0.1; done
runs8 || fail "build 8 does not run"
for _ in $(seq 300); do [ -e "$data/kestrova/trial" ] || break; sleep 0.1; done
[ ! -e "$data/kestrova/trial" ] || fail "build 8 did not come up"
[ -x "$data/kestrova/versions/000000000007/bin/kestrova" ] || fail "build 7 was not kept"
if command -v import >/dev/null; then import -window root "$build/shots/update-window-restarted.png" || true; fi
echo "update window road: ok"
