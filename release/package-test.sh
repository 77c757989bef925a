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
cp "$build/sample.vpp" "$home/A model.vpp"
[ "$(run gio info -a standard::content-type "$home/A model.vpp" | sed -n 's/.*content-type: //p')" = application/x-kestrova-project ] ||
  fail "a .vpp file is not a Kestrova project to the desktop"
run gio mime application/x-kestrova-project | grep -q "Default application.*kestrova.desktop" || fail "no default application"
[ -f "$data/icons/hicolor/scalable/apps/kestrova.svg" ] || fail "no icon"
run env QT_QPA_PLATFORM=offscreen "$home/.local/bin/kestrova" -coreCheck "$home/A model.vpp" -coreOut "$work/check" >"$work/check.log" 2>&1 ||
  { tail -5 "$work/check.log"; fail "the installed copy's self-test"; }

# A newer build goes in beside the first, which stays for going back.
"$top/scripts/package" --no-build --build 000000000008 --out "$work/out" >/dev/null
mkdir -p "$work/next" && tar xzf "$work/out/Kestrova-0.1.0-000000000008-linux-x86_64.tar.gz" -C "$work/next"
run "$work/next/install.sh" >/dev/null
[ "$(readlink "$data/kestrova/current")" = versions/000000000008 ] || fail "current after the second install"
[ -x "$data/kestrova/versions/000000000007/bin/kestrova" ] || fail "the first copy was not kept"

run "$home/unpacked/install.sh" --uninstall >/dev/null
rm -rf "$home/unpacked" "$home/A model.vpp"
after=$(cd "$home" && find . | sort)
[ "$before" = "$after" ] || { diff <(echo "$before") <(echo "$after") >&2; fail "uninstall left or took files"; }
echo "package road: ok"
