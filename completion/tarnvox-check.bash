# bash completion for tarnvox-check [options] <patch.json>...
# Options complete after a dash, until a "--"; the label after --label or
# --label= completes nothing; every other word is a patch: *.json files, and
# folders to reach files inside them.

_tarnvox_check() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && break
  done
  local options_end=$((i < COMP_CWORD))
  # Bash splits --label=NAME at the "=": NAME follows "--label" and "=".
  local before_prev=${COMP_WORDS[COMP_CWORD - 2]:-}
  if ((!options_end)) && [[ $prev == --label || ($prev == = && $before_prev == --label) ]]; then
    COMPREPLY=()
    return
  fi
  if ((!options_end)) && [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--explain --label --verbose -v --help --version --' -- "$cur"))
    return
  fi
  compopt -o filenames 2>/dev/null
  local IFS=$'\n'
  COMPREPLY=($(compgen -f -X '!*.json' -- "$cur") $(compgen -d -- "$cur"))
}
complete -F _tarnvox_check tarnvox-check
