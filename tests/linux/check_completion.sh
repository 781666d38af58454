#!/usr/bin/env bash
# The shell completions, run by their shell as Tab runs them, on one table of cases: commands,
# each command's options, the values of --format, folders, and ghosts in any letter case.
#   check_completion.sh bash|zsh|fish FOLDER_WITH_COMPLETIONS WORK_FOLDER
# The folder holds bash/, zsh/ and fish/ as the build makes them.
set -euo pipefail
shell=$1
docs=$(realpath "$2")
work=$3
here=$(dirname "$(realpath "$0")")
fail() {
  echo "check_completion ($shell): $*" >&2
  exit 1
}

# The command line typed before Tab | what must be offered | what must not be.
cases=(
  "trailscope-cli de|delta|"
  "trailscope-cli |info report export compare delta|Lap.SEQ"
  "trailscope-cli export g.SEQ --format |scr ms dxf svg csv obj|text Lap.SEQ"
  "trailscope-cli delta a.SEQ b.SEQ --format |text csv json svg|scr"
  "trailscope-cli delta a.SEQ --ot|--other-lap|"
  "trailscope-cli export --|--format --by-section --no-inter-sections --base-name --output --output-dir|--lap --json"
  "trailscope-cli compare |Lap.SEQ rival.ght Mixed.Seq sub|notes.txt seq"
  "trailscope-cli export g.SEQ --output-dir |sub|Lap.SEQ"
  "trailscope |Lap.SEQ rival.ght Mixed.Seq sub|notes.txt seq"
  "trailscope --|--help --version|"
  "trailscope-cli library |scan tracks ranking rename me|"
  "trailscope-cli library ranking 1 --by |race lap s1 s2 s3 s4|text"
)

# A folder with ghosts in three letter cases, other files and a folder.
rm -rf "$work"
mkdir -p "$work/sub"
touch "$work/Lap.SEQ" "$work/rival.ght" "$work/Mixed.Seq" "$work/notes.txt" "$work/seq"
cd "$work"

# Prints what Tab offers after the line, a word a line.
offered() {
  case $shell in
    bash)
      bash --norc --noprofile -c '
        source /usr/share/bash-completion/bash_completion
        for f in "$1"/bash/*; do source "$f"; done
        line=$2
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
        function=$(complete -p "${COMP_WORDS[0]}" | sed "s/.*-F \([^ ]*\) .*/\1/")
        "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' bash "$docs" "$1"
      ;;
    fish)
      fish --no-config -c 'for f in $argv[1]/fish/*.fish; source $f; end; complete -C $argv[2]' "$docs" "$1" |
        cut -f1
      ;;
    zsh)
      zsh -f "$here/zsh_offered.zsh" "$docs/zsh" "$1"
      ;;
  esac
}

failures=0
for case in "${cases[@]}"; do
  IFS='|' read -r line wanted refused <<<"$case"
  # A build without the window has no completion for it.
  [ -e "$docs/bash/${line%% *}" ] || continue
  words=$(offered "$line" | sed 's|/$||' | sort -u)
  for word in $wanted; do
    grep -qxF -- "$word" <<<"$words" || {
      echo "'$line<Tab>' does not offer $word; it offers: $(tr '\n' ' ' <<<"$words")" >&2
      failures=$((failures + 1))
    }
  done
  for word in $refused; do
    if grep -qxF -- "$word" <<<"$words"; then
      echo "'$line<Tab>' offers $word" >&2
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] || fail "$failures of the cases failed"
echo "$shell completes as the table says: ${#cases[@]} cases"
