#!/usr/bin/env bash
# The release road without a window: scripts/package makes the archive and its signed record from
# the build, install.sh puts it in place for a person whose home is a fresh folder, the desktop
# knows the entry and the project file type, the installed launcher runs the core's self-test on
# a project, a newer build installs beside the first, and --uninstall leaves the home as it was.
set -euo pipefail
top=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$top/scripts/package" --no-build --build 000000000007 --out "$work/out" >/dev/null
archive=$work/out/Kestrova-0.1.0-000000000007-linux-x86_64.tar.gz
[ -f "$archive" ] || fail "no archive"
grep -q '"file": "Kestrova-0.1.0-000000000007-linux-x86_64.tar.gz"' "$work/out/latest.json" || fail "record names another file"
grep -q "\"sha256\": \"$(sha256sum "$archive" | cut -d' ' -f1)\"" "$work/out/latest.json" || fail "record's digest"
grep -q '"signature": "[A-Za-z0-9+/=]\{40,\}"' "$work/out/latest.json" || fail "record unsigned"
# Only what the updater's extractor takes: ustar folders and regular files.
tar tvzf "$archive" | awk '{print substr($1,1,1)}' | sort -u | grep -qv '^[-d]$' && fail "an entry that is neither file nor folder"

home=$work/home
mkdir -p "$home/.config"
before=$(cd "$home" && find . | sort)
mkdir "$home/unpacked"
tar xzf "$archive" -C "$home/unpacked"
run() { env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_DATA_DIRS=/usr/share "$@"; }
run "$home/unpacked/install.sh" >/dev/null
data=$home/.local/share
[ "$(readlink "$data/kestrova/current")" = versions/000000000007 ] || fail "current names $(readlink "$data/kestrova/current")"
desktop-file-validate "$data/applications/kestrova.desktop" || fail "desktop entry"
grep -q "^Exec=\"$home/.local/bin/kestrova\" %F$" "$data/applications/kestrova.desktop" || fail "entry's Exec"
"$build/kestrova-sample" "$home/A model.vpp"
# gio's own words are read below: in English, whatever language the test names.
[ "$(run env LC_ALL=C.UTF-8 LANGUAGE= gio info -a standard::content-type "$home/A model.vpp" | sed -n 's/.*content-type: //p')" = application/x-kestrova-project ] ||
  fail "a .vpp file is not a Kestrova project to the desktop"
# Read whole before it is searched: grep -q stops reading at its match, and gio writing its next
# line then dies of SIGPIPE, which pipefail reports as a failure when the machine is loaded.
mime=$(run env LC_ALL=C.UTF-8 LANGUAGE= gio mime application/x-kestrova-project)
grep -q "Default application.*kestrova.desktop" <<<"$mime" || { echo "$mime" >&2; fail "no default application"; }
[ -f "$data/icons/hicolor/scalable/apps/kestrova.svg" ] || fail "no icon"
run env QT_QPA_PLATFORM=offscreen "$home/.local/bin/kestrova" -coreCheck "$home/A model.vpp" -coreOut "$work/check" >"$work/check.log" 2>&1 ||
  { tail -5 "$work/check.log"; fail "the installed copy's self-test"; }

# A newer build, published on our server, is taken by the installed copy's updater (its install
# test mode: this build's key is a throwaway one) and goes in beside the first, which stays.
"$top/scripts/package" --no-build --build 000000000008 --out "$work/downloads" >/dev/null
"$build/kestrova-server" --data "$work/server" --listen 127.0.0.1:0 --downloads "$work/downloads" >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do grep -q 'listening on 127.0.0.1:' "$work/server.log" && break; sleep 0.1; done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.log" | head -1)
[ -n "$port" ] || { cat "$work/server.log"; fail "the server did not start"; }
# The installed launcher's update run (install test mode): takes what the server offers, then
# waits for the copy that runs afterwards to say which build it is.
update_run() {
  : > "$work/update.log"
  run env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    "$home/.local/bin/kestrova" -debugUpdate install -updateLog "$work/update.log" -server "http://127.0.0.1:$port" \
    -memorySession YES >"$work/install.log" 2>&1 || { cat "$work/install.log" "$work/update.log"; fail "the update run"; }
  grep -q " installed $1" "$work/update.log" || { cat "$work/update.log"; fail "$1 not installed"; }
  for _ in $(seq 600); do grep -q " running $2" "$work/update.log" && break; sleep 0.1; done
}
update_run 000000000008 000000000008
grep -q ' running 000000000008' "$work/update.log" || { cat "$work/update.log"; fail "the new copy did not come up"; }
for _ in $(seq 100); do [ -e "$data/kestrova/trial" ] || break; sleep 0.1; done
[ "$(readlink "$data/kestrova/current")" = versions/000000000008 ] || fail "current after the update: $(readlink "$data/kestrova/current")"
[ -x "$data/kestrova/versions/000000000007/bin/kestrova" ] || fail "the first copy was not kept"

# A build that does not come up (its program ends at once) gives way to the kept one, which says
# so: the next start is back on build 8.
"$top/scripts/package" --no-build --build 000000000009 --out "$work/nine" >/dev/null
mkdir -p "$work/nine/copy" && tar xzf "$work/nine/Kestrova-0.1.0-000000000009-linux-x86_64.tar.gz" -C "$work/nine/copy"
printf '#!/bin/sh\nexit 1\n' > "$work/nine/copy/bin/kestrova"
broken=Kestrova-0.1.0-000000000009-linux-x86_64.tar.gz
tar --format=ustar --owner=0 --group=0 --numeric-owner --sort=name -C "$work/nine/copy" -czf "$work/downloads/$broken" \
  bin manifest.json install.sh share
"$build/kestrova-release-record" record "$work/downloads/$broken" 0.1.0 000000000009 "$build/update-key/private.pem" \
  > "$work/downloads/latest.json"
update_run 000000000009 000000000008
grep -q ' gave way 000000000009' "$work/update.log" || { cat "$work/update.log"; fail "the kept copy did not say why it is back"; }
grep -q ' running 000000000008' "$work/update.log" || { cat "$work/update.log"; fail "the kept copy did not come back"; }
[ "$(readlink "$data/kestrova/current")" = versions/000000000008 ] || fail "current after the failed update: $(readlink "$data/kestrova/current")"
kill $server 2>/dev/null || true

run "$home/unpacked/install.sh" --uninstall >/dev/null
rm -rf "$home/unpacked" "$home/A model.vpp"
after=$(cd "$home" && find . | sort)
[ "$before" = "$after" ] || { diff <(echo "$before") <(echo "$after") >&2; fail "uninstall left or took files"; }
echo "package road: ok"
