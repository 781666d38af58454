#!/usr/bin/env bash
# The Debian package that scripts/package-deb.sh makes, named by TRAILSCOPE_DEB: its fields and
# its files, lintian's report, its manual pages against its own programs' help, and an install
# and a removal in a throw-away root that leave no file of ours behind.
#   TRAILSCOPE_DEB=build-deb/trailscope_3.1_amd64.deb check_package.sh VERSION WORK_FOLDER
set -euo pipefail
version=$1
work=$2
here=$(dirname "$(realpath "$0")")
fail() {
  echo "check_package: $*" >&2
  exit 1
}
deb=${TRAILSCOPE_DEB:-}
if [ -z "$deb" ]; then
  echo "skipped: no package named; scripts/test.sh makes one and names it in TRAILSCOPE_DEB"
  exit 77
fi
[ -f "$deb" ] || fail "no package $deb (scripts/package-deb.sh makes it)"
deb=$(realpath "$deb")
rm -rf "$work"
mkdir -p "$work"

# The fields a user and apt read.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = trailscope ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), not project()'s $version"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Homepage) == https://* ]] || fail "Homepage: $(field Homepage)"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description: $(field Description)"
# The words a user looks for: what the track view, the commands and the page do.
description=$(field Description | tr -s '[:space:]' ' ')
for words in "track view" "up to eight" delta corners channels page replay; do
  grep -qF -- "$words" <<<"$description" || fail "the description lacks \"$words\""
done
depends=$(field Depends)
# From the binaries (shlibdeps), the window's font named; runtime packages only.
for wanted in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6svg6 fonts-liberation; do
  [[ ", $depends," == *", $wanted "* || ", $depends," == *", $wanted,"* ]] ||
    fail "Depends lacks $wanted: $depends"
done
[[ $depends != *-dev* ]] || fail "Depends names a development package: $depends"

# Exactly these files, owned by root: no cache of the desktop's, nothing left from a build.
listing=$(dpkg-deb -c "$deb")
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' <<<"$listing" || fail "files not owned by root"
files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort)
expected=$(
  {
    printf './usr/bin/%s\n' trailscope trailscope-cli
    echo ./usr/share/applications/trailscope.desktop
    echo ./usr/share/mime/packages/trailscope.xml
    echo ./usr/share/icons/hicolor/scalable/apps/trailscope.svg
    for size in 16 32 48 64 128 256; do echo "./usr/share/icons/hicolor/${size}x$size/apps/trailscope.png"; done
    printf './usr/share/man/man1/%s.1.gz\n' trailscope trailscope-cli
    printf './usr/share/bash-completion/completions/%s\n' trailscope trailscope-cli
    printf './usr/share/zsh/vendor-completions/_%s\n' trailscope trailscope-cli
    printf './usr/share/fish/vendor_completions.d/%s.fish\n' trailscope trailscope-cli
    printf './usr/share/doc/trailscope/%s\n' changelog.gz copyright
  } | sort
)
[ "$files" = "$expected" ] || fail "the package's files differ from those expected:
$(diff <(echo "$expected") <(echo "$files") | grep '^[<>]')"

root=$work/contents
dpkg-deb -x "$deb" "$root"
for size in 16 32 48 64 128 256; do
  file -b "$root/usr/share/icons/hicolor/${size}x$size/apps/trailscope.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x$size icon is $(file -b "$root/usr/share/icons/hicolor/${size}x$size/apps/trailscope.png")"
done
# The manual pages as installed, against the help of the programs beside them.
bash "$here/check_man_pages.sh" "$root/usr/share/man/man1" "$root/usr/bin/trailscope-cli" "$root/usr/bin/trailscope"

# Lintian: neither an error nor a warning. (Its notes, such as the .comment section that CPack's
# strip leaves, do not fail the package.)
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges') || true
! grep -q '^[EW]: ' <<<"$report" || fail "lintian: $report"

# The system's own triggers update the desktop's caches and man's index for what we install.
for folder in /usr/share/mime/packages /usr/share/applications /usr/share/man; do
  grep -q "^$folder " /var/lib/dpkg/triggers/File ||
    fail "no package of this system is triggered by $folder"
done

# Installed and removed in a throw-away root whose package database is this system's, so that
# dpkg checks the dependencies against what is installed here; no triggers are copied, so the
# system's own caches are not touched.
target=$work/root
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
cp /var/lib/dpkg/status "$target/var/lib/dpkg/status"
touch "$target/var/lib/dpkg/available"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
run_dpkg() {
  "${as_root[@]}" dpkg --root="$target" --force-not-root --log=/dev/null "$@" >"$work/dpkg.log" 2>&1 ||
    fail "dpkg $*: $(grep -v "files list file for package .* missing" "$work/dpkg.log")"
}
run_dpkg --install "$deb"
for installed in $expected; do
  [ -e "$target/$installed" ] || fail "installed, yet ${installed#.} is missing"
done
run_dpkg --remove trailscope
left=$(cd "$target" && find . -mindepth 1 -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*' \
  -not -path ./var/lib -not -path ./var)
[ -z "$left" ] || fail "removed, yet these are left: $left"
status=$(dpkg-query --admindir="$target/var/lib/dpkg" -W -f='${Status}' trailscope 2>/dev/null || true)
[[ -z $status || $status == *not-installed ]] || fail "removed, yet dpkg keeps trailscope as '$status'"

echo "package $(basename "$deb"): fields, $(wc -l <<<"$files") files, lintian, manual pages, install and removal"
