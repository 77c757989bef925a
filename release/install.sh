#!/bin/sh
# Installs this Kestrova release for the current user, from the folder this script sits in (the
# unpacked release archive):
#   ./install.sh               install (or add this build beside an installed one and use it)
#   ./install.sh --uninstall   remove what the installations put in place
# The copy goes to $XDG_DATA_HOME/kestrova/versions/<build> with a "current" link naming the copy
# in use (the layout the application updates itself in), the launcher to ~/.local/bin/kestrova,
# and the desktop entry, icon and project file type to the XDG data folders. Settings and the
# projects a person saved stay where they are.
set -eu

data=${XDG_DATA_HOME:-$HOME/.local/share}
bindir=${KESTROVA_BIN_DIR:-$HOME/.local/bin}
root=$data/kestrova
launcher=$bindir/kestrova
desktop=$data/applications/kestrova.desktop
icon=$data/icons/hicolor/scalable/apps/kestrova.svg
mimeicon=$data/icons/hicolor/scalable/mimetypes/application-x-kestrova-project.svg
mimexml=$data/mime/packages/kestrova.xml

refresh() {
  # The desktop's caches of file types, entries and icons; each tool is optional.
  if command -v update-mime-database >/dev/null 2>&1; then update-mime-database "$data/mime" >/dev/null 2>&1 || true; fi
  if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database "$data/applications" >/dev/null 2>&1 || true; fi
  if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$data/icons/hicolor/index.theme" ]; then
    gtk-update-icon-cache -q -t "$data/icons/hicolor" >/dev/null 2>&1 || true
  fi
}

if [ "${1:-}" = "--uninstall" ]; then
  # Only what an installation puts in place: the copies and their link, and the files below. A
  # launcher or entry that is not ours (another program's) is left alone.
  if [ -f "$launcher" ] && grep -q '^# kestrova launcher$' "$launcher"; then rm -f "$launcher"; fi
  if [ -f "$desktop" ] && grep -q '^Name=Kestrova$' "$desktop"; then rm -f "$desktop"; fi
  rm -f "$icon" "$mimeicon" "$mimexml"
  rm -rf "$root/versions" "$root/current" "$root/trial" "$root/gave-way"
  rmdir "$root" 2>/dev/null || true
  refresh
  # The desktop's caches describe only what is registered: with nothing left to describe, the
  # caches made for us go too, and so do the folders left empty.
  if [ -d "$data/mime/packages" ] && [ -z "$(ls -A "$data/mime/packages")" ]; then rm -rf "$data/mime"; fi
  if [ -d "$data/applications" ] && [ -z "$(ls "$data/applications" | grep -v '^mimeinfo.cache$')" ]; then
    rm -f "$data/applications/mimeinfo.cache"
  fi
  # Empty folders up to the data folder, or up to the home folder for the launcher's; never those.
  prune() {
    d=$1
    while [ "$d" != "$2" ] && [ "$d" != "$HOME" ] && [ "$d" != / ] && rmdir "$d" 2>/dev/null; do d=$(dirname "$d"); done
  }
  prune "$data/icons/hicolor/scalable/apps" "$data"
  prune "$data/icons/hicolor/scalable/mimetypes" "$data"
  prune "$data/applications" "$data"
  prune "$bindir" "$HOME"
  prune "$data" "$HOME"
  echo "Kestrova is uninstalled."
  exit 0
fi
if [ $# -gt 0 ]; then
  echo "usage: $0 [--uninstall]" >&2
  exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
manifest=$here/manifest.json
[ -f "$manifest" ] && [ -x "$here/bin/kestrova" ] || { echo "install.sh: run it from the unpacked release archive" >&2; exit 1; }
build=$(sed -n 's/.*"build" *: *"\([0-9]\{12\}\)".*/\1/p' "$manifest")
version=$(sed -n 's/.*"version" *: *"\([^"]*\)".*/\1/p' "$manifest")
[ -n "$build" ] || { echo "install.sh: the manifest names no build" >&2; exit 1; }

# The copy: unpacked afresh beside the others, then named current in one rename.
mkdir -p "$root/versions"
copy=$root/versions/$build
if [ ! -d "$copy" ]; then
  staging=$(mktemp -d "$root/versions/.incoming-XXXXXX")
  trap 'rm -rf "$staging"' EXIT
  cp -R "$here/bin" "$here/manifest.json" "$staging/"
  mv "$staging" "$copy"
  trap - EXIT
fi
ln -sfn "versions/$build" "$root/.current-new"
mv -T "$root/.current-new" "$root/current"

mkdir -p "$bindir" "$(dirname "$desktop")" "$(dirname "$icon")" "$(dirname "$mimeicon")" "$(dirname "$mimexml")"
tmp=$(mktemp "$bindir/.kestrova-XXXXXX")
printf '#!/bin/sh\n# kestrova launcher\nexec "%s/current/bin/kestrova" "$@"\n' "$root" > "$tmp"
chmod 755 "$tmp"
mv "$tmp" "$launcher"
sed "s#@LAUNCHER@#$launcher#g" "$here/share/kestrova.desktop.in" > "$desktop"
cp "$here/share/kestrova.svg" "$icon"
cp "$here/share/kestrova.svg" "$mimeicon"
cp "$here/share/kestrova-mime.xml" "$mimexml"
refresh

echo "Kestrova $version (build $build) is installed: start it from the applications menu or with $launcher."
case ":$PATH:" in *":$bindir:"*) ;; *) echo "($bindir is not on PATH: add it to start kestrova by name.)" ;; esac
