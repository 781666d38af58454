# What zsh's Tab offers after a command line, a word a line: an interactive zsh in a
# pseudo-terminal with the completions loaded, and compadd wrapped so that each match is printed
# instead of listed; the shell ends once the completion has run.
#   zsh -f zsh_offered.zsh FOLDER_WITH_COMPLETIONS LINE
# Gives up after 10 s without output.
zmodload zsh/zpty
zpty shell zsh -f -i
zpty -w shell "PS1=''; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
# A compadd call that only fills an array is the completion system asking, not offering; the
# others are printed, and still made, so that no fallback tag is tried for want of matches.
zpty -w shell 'compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then
    builtin compadd "$@"
    return
  fi
  local -a hits
  builtin compadd -A hits "$@"
  (( $#hits )) && print -rl -- "<""match>"${^hits}
  builtin compadd "$@"
}'
zpty -w shell '_offered() { comppostfuncs=(_offered_end); _main_complete }'
zpty -w shell '_offered_end() { print -r -- "<""end>"; exit }'
zpty -w shell 'zle -C offered complete-word _offered; bindkey "^I" offered'
zpty -n -w shell "$2"$'\t'
# The markers are split where they are typed, so that the terminal's echo of them is no match.
local line
integer waited=0
while (( waited < 200 )); do
  if ! zpty -r -t shell line 2>/dev/null; then
    sleep 0.05
    (( waited++ ))
    continue
  fi
  line=${${line//$'\r'/}%$'\n'}
  [[ $line == *'<end>'* ]] && break
  # The first match follows the echo of the line typed.
  [[ $line == *'<match>'* ]] && print -r -- ${line##*<match>}
done
zpty -d shell
