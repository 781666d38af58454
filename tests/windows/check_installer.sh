#!/usr/bin/env bash
# tests/windows/check_installer.sh SETUP.EXE ZIP_FOLDER VERSION
# The installer in a throw-away Wine prefix, silently (/S) as an administrator's script runs it:
# every file of the zip's folder installed, the Start-menu entry, ghosts opened with Trailscope;
# the programs start from where they were installed; then the uninstaller, silently, leaves no
# file and no key of ours behind.
set -euo pipefail
setup=$(realpath "$1") folder=$(realpath "$2") version=$3
wine=/usr/lib/wine/wine64
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all
work=$(mktemp -d)
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX" "$work"' EXIT
fail() { echo "check_installer: $*" >&2; exit 1; }
quiet() { "$@" 2>/dev/null | tr -d '\r'; }

"$wine" wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
files() { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -type f -print | grep -v '/Temp/' | sort); }
files >"$work/before"

started=$SECONDS
"$wine" "$setup" /S >/dev/null 2>&1
/usr/lib/wine/wineserver -w
echo "installed in $((SECONDS - started)) s"
exe=$(cd "$WINEPREFIX/drive_c" && find . -path '*/Programs/Trailscope/trailscope.exe')
[ -n "$exe" ] || fail "no trailscope.exe under a Programs\\Trailscope folder"
installed="$WINEPREFIX/drive_c/$(dirname "$exe")"
(cd "$folder" && find . -type f | sort) >"$work/expected"
echo ./uninstall.exe >>"$work/expected"
(cd "$installed" && find . -type f | sort) >"$work/installed"
diff -u <(sort "$work/expected") "$work/installed" || fail "the installed files differ from the zip's"
files | grep -qi '/Start Menu/Programs/Trailscope.lnk$' || fail "no Start-menu entry"

key='HKCU\Software\Classes'
quiet "$wine" reg query "$key\\.seq" | grep -q 'Trailscope.Ghost' || fail ".SEQ is not Trailscope's"
quiet "$wine" reg query "$key\\.ght\\OpenWithProgids" | grep -q 'Trailscope.Ghost' || fail ".GHT is not offered"
quiet "$wine" reg query "$key\\Trailscope.Ghost\\shell\\open\\command" | grep -qF 'trailscope.exe" "%1"' ||
  fail "no command opens a ghost"

# Started from where they were installed: the window answers --version without a display.
cli_version=$(quiet "$wine" "$installed/trailscope-cli.exe" --version)
[ "$cli_version" = "trailscope-cli $version" ] || fail "trailscope-cli.exe --version said '$cli_version'"
window_version=$(quiet env -u DISPLAY "$wine" "$installed/trailscope.exe" --version)
[ "$window_version" = "trailscope $version" ] || fail "trailscope.exe --version said '$window_version'"

"$wine" "$installed/uninstall.exe" /S >/dev/null 2>&1
/usr/lib/wine/wineserver -w
files >"$work/after"
diff -u "$work/before" "$work/after" || fail "files are left after the uninstall"
[ ! -e "$installed" ] || fail "the installation folder is left"
for left in "$key\\.seq" "$key\\.ght" "$key\\Trailscope.Ghost" "$key\\Applications\\trailscope.exe" \
            'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Trailscope'; do
  if "$wine" reg query "$left" >/dev/null 2>&1; then
    fail "the key $left is left after the uninstall"
  fi
done
echo "installed, started and uninstalled cleanly"
