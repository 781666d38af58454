#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only when one is missing, and
# says so in a few lines; silent when nothing is missing. apt's own output is kept in a log and
# shown only when it fails. Further packages may be named as arguments (the benchmarks do).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev       # Qt 6 Core, Gui, Widgets, Test
  qt6-svg-dev                  # the track view saved as SVG (QSvgGenerator)
  libgtest-dev googletest      # GoogleTest, and its sources for the Windows build
  g++-mingw-w64-x86-64-posix   # the Windows command line (cmake/mingw-w64.cmake)
  wine64                       # runs its tests
  nlohmann-json3-dev           # JSON for the command line
  libsqlite3-dev               # the ghost library's file (the package's dependency comes from shlibdeps)
  fonts-liberation             # the window's font
  desktop-file-utils shared-mime-info  # the desktop entry and the ghost MIME type, checked after install
  clang libclang-rt-14-dev     # the fuzzer
  valgrind                     # reads of values never set, in the text decoding's test
  xvfb xauth                   # the window's keyboard tests on an X server, as a desktop has them
  x11-utils x11-apps netpbm    # the Windows window under Wine: seen on the display, pictured
  nsis                         # the Windows installer
  librsvg2-bin                 # the icon's sizes drawn from its SVG; a reader of our SVGs too
  python3 python3-ezdxf librecad libxml2-utils poppler-utils  # real readers of our formats
  chromium chromium-driver python3-selenium  # the page opened in a real browser, headless
  dpkg-dev fakeroot lintian    # the Debian package: shlibdeps, a throw-away install, its checks
  man-db groff-base            # the manual pages, rendered as man shows them
  bash-completion zsh fish     # the shell completions, run by their shells
  "$@"
)
# SQLite's source for the Windows build comes from the npm registry (scripts/fetch-sqlite.sh); a
# machine with an npm of its own keeps it.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

count() { if [ "$1" -eq 1 ]; then echo "1 package"; else echo "$1 packages"; fi; }
echo "installing $(count ${#missing[@]}): ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
started=$SECONDS

# On a terminal one line keeps being rewritten; in a log each phase gets one plain line.
tty=false
[ -t 1 ] && tty=true
cols=$(tput cols 2>/dev/null || echo 80)
[ "$cols" -gt 1 ] || cols=80
shown=""
# status TEXT PHASE: TEXT on a terminal; PHASE once per phase elsewhere.
status() {
  if $tty; then
    printf '\r\033[K%s' "${1:0:cols-1}"
    shown=line
  elif [ "$2" != "$shown" ]; then
    printf 'installing: %s ...\n' "$2"
    shown=$2
  fi
}
end_status() {
  if [ "$shown" = line ]; then printf '\r\033[K'; fi
  shown=""
}

status "installing: updating the package lists ..." "updating the package lists"
# stderr stays visible: apt's errors and warnings there are worth reading.
if ! $sudo apt-get -qq update >>"$log"; then
  end_status
  cat "$log" >&2
  exit 1
fi

# apt reports progress on the status descriptor; it is put on stderr (sudo closes any other),
# with stdout going to the log, so what is left on stderr besides status lines are messages.
progress() {
  local line rest pct desc
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in
      dlstatus:* | pmstatus:*)
        desc=${line##*:}
        rest=${line%:*}
        pct=${rest##*:}
        if [[ $line == dlstatus:* ]]; then
          status "installing: downloading (${pct%.*}%) $desc" "downloading"
        else
          status "installing: (${pct%.*}%) $desc" "unpacking and setting up"
        fi
        ;;
      "debconf: delaying package configuration, since apt-utils is not installed") ;;
      *)
        end_status
        printf '%s\n' "$line" >&2
        ;;
    esac
  done
  end_status
}
if ! $sudo apt-get install -y -q --no-install-recommends -o APT::Status-Fd=2 "${missing[@]}" \
    2>&1 >>"$log" | progress; then
  tail -n 30 "$log" >&2
  echo "installing failed; the packages were: ${missing[*]}" >&2
  exit 1
fi
set_up=$(grep -c '^Setting up ' "$log" || true)
echo "installed $(count ${#missing[@]}) ($set_up in all, with their dependencies) in $((SECONDS - started)) s"
