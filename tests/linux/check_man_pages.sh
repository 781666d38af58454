#!/usr/bin/env bash
# The manual pages render without a warning from man and groff, and say every command and option
# that the programs' --help says, each in its own command's section.
#   check_man_pages.sh FOLDER_WITH_PAGES TRAILSCOPE_CLI [TRAILSCOPE]
# The pages may be compressed (.1.gz, as installed) or not (.1, as built).
set -euo pipefail
pages=$1
cli=$2
window=${3:-}
fail() {
  echo "check_man_pages: $*" >&2
  exit 1
}
page_file() {
  for f in "$pages/$1.1" "$pages/$1.1.gz"; do
    [ -f "$f" ] && { echo "$f"; return; }
  done
  fail "no manual page for $1 in $pages"
}
# What a user reads: plain text at a terminal's width, no hyphenation to split an option.
render() { MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -P cat -l "$1"; }

# Lines of the rendered page from the heading that begins with $2 to the next heading of its level.
section() {
  awk -v head="$2" '
    index($0, head) == 1 { on = 1; print; next }
    on && (/^[A-Z]/ || (head ~ /^   / && /^   [^ ]/)) { on = 0 }
    on' <<<"$1"
}
has() { grep -qF -- "$2" <<<"$1" || fail "$3 lacks \"$2\""; }
# Each line of the options' helps that take more than one line in --help, without the column
# before them.
help_of_several_lines() {
  awk '
    function flush() { if (n > 1) for (i = 1; i <= n; ++i) print help[i]; n = 0 }
    match($0, /^  --[^ ]+( [^ ]+)?  +/) { flush(); column = RLENGTH; help[++n] = substr($0, column + 1); next }
    n > 0 && length($0) > column && substr($0, 1, column) ~ /^ +$/ { help[++n] = substr($0, column + 1); next }
    { flush() }
    END { flush() }'
}
# The words of the section from heading $2 on one line, as a paragraph wraps them anywhere.
words_of() { section "$1" "$2" | tr -s '[:space:]' ' '; }

check_page() {
  local file warnings
  file=$(page_file "$1")
  warnings=$(render "$file" 2>&1 >/dev/null) || fail "man cannot render $file: $warnings"
  [ -z "$warnings" ] || fail "man warns about $file: $warnings"
  render "$file" 2>/dev/null
}

text=$(check_page trailscope-cli)
commands=$("$cli" --help | sed -n 's/^  trailscope-cli \([a-z]\+\) .*/\1/p')
[ -n "$commands" ] || fail "no command in trailscope-cli --help"
for command in $commands; do
  part=$(section "$text" "   $command ")
  [ -n "$part" ] || fail "trailscope-cli(1) has no section for $command"
  # "  --format scr|ms|dxf|svg|csv|obj  ..." : the option with its value, as help shows it.
  options=$("$cli" "$command" --help | sed -n 's/^  \(--[a-z-]\+\( [^ ]\+\)\?\)  .*/\1/p')
  while IFS= read -r option; do
    [ -z "$option" ] || has "$part" "$option" "trailscope-cli(1)'s section on $command"
  done <<<"$options"
  has "$(section "$text" SYNOPSIS)" "trailscope-cli $command" "trailscope-cli(1)'s synopsis"
  # A help of several lines (a line for each --format choice) keeps each on a line of its own.
  lines=$(sed 's/^ *//; s/ *$//' <<<"$part")
  while IFS= read -r line; do
    [ -z "$line" ] || grep -qxF -- "$line" <<<"$lines" ||
      fail "trailscope-cli(1)'s section on $command does not keep \"$line\" on a line of its own"
  done < <("$cli" "$command" --help | help_of_several_lines)
done
for option in $("$cli" --help | grep -o -- ' --[a-z]\+' | sort -u); do
  has "$text" "$option" "trailscope-cli(1)"
done
for part in "EXIT STATUS" EXAMPLES "SEE ALSO"; do
  [ -n "$(section "$text" "$part")" ] || fail "trailscope-cli(1) has no $part"
done
for words in "up to eight others" delta corners channels "HTML page" replay; do
  has "$(words_of "$text" DESCRIPTION)" "$words" "trailscope-cli(1)'s description"
done

if [ -n "$window" ]; then
  text=$(check_page trailscope)
  options=$("$window" --help | sed -n 's/^  \(-[a-z], --[a-z-]\+\)  .*/\1/p')
  [ -n "$options" ] || fail "no option in trailscope --help"
  while IFS= read -r option; do
    has "$(section "$text" OPTIONS)" "$option" "trailscope(1)'s options"
  done <<<"$options"
  for part in FILES "EXIT STATUS" "SEE ALSO"; do
    [ -n "$(section "$text" "$part")" ] || fail "trailscope(1) has no $part"
  done
  has "$(section "$text" FILES)" "trailscope.conf" "trailscope(1)'s files"
  for words in "track view" "up to eight others" delta corners replay; do
    has "$(words_of "$text" DESCRIPTION)" "$words" "trailscope(1)'s description"
  done
fi
echo "manual pages render cleanly and cover --help: $pages"
