#!/usr/bin/env bash
# Installs the build into a staging folder as a package would, then has the desktop's own tools
# read what the window brings: the desktop entry and the ghost MIME type.
#   check_install.sh BUILD_FOLDER STAGING_FOLDER
set -euo pipefail
build=$1
stage=$2
fail() {
  echo "check_install: $*" >&2
  exit 1
}

rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
share=$stage/usr/share
[ -x "$stage/usr/bin/trailscope" ] || fail "no usr/bin/trailscope"
[ -f "$share/icons/hicolor/scalable/apps/trailscope.svg" ] || fail "no scalable icon"
for size in 16 32 48 64 128 256; do
  [ -f "$share/icons/hicolor/${size}x$size/apps/trailscope.png" ] || fail "no ${size}x$size icon"
done

entry=$share/applications/trailscope.desktop
# Hints count too: they name what a menu or file manager would get wrong.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx 'Exec=trailscope %f' "$entry" || fail "the entry does not pass the file: $(grep ^Exec= "$entry")"
grep -qx 'MimeType=application/x-trailscope-ghost;' "$entry" || fail "the entry declares no ghost type"

xml=$share/mime/packages/trailscope.xml
xmllint --noout "$xml" || fail "$xml is not well-formed"
# The same program that builds the system's database reads it; any word from it is a fault.
report=$(XDG_DATA_DIRS="$share" update-mime-database "$share/mime" 2>&1) || fail "update-mime-database: $report"
[ -z "$report" ] || fail "update-mime-database: $report"
[ -f "$share/mime/application/x-trailscope-ghost.xml" ] || fail "the ghost type was not registered"
for glob in '*.seq' '*.ght'; do
  # weight:type:glob, and no ":cs" flag: any letter case matches
  grep -qxF "50:application/x-trailscope-ghost:$glob" "$share/mime/globs2" ||
    fail "globs2 lacks $glob for any case: $(grep trailscope "$share/mime/globs2" || true)"
done
echo "installed and valid: $entry, $xml"
