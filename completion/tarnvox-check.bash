# bash completion for tarnvox-check [options] <patch.json>...
# Options complete after a dash, until a "--"; the label after --label or
# --label= completes nothing; every other word is a patch: *.json files, and
# folders to reach files inside them. After -W come the switches of the
# report classes, whose names the checker's --help lists, so that they are
# never a stale copy; unknown-field, which none may silence, only where it
# may stand.

# The class names, from the help of the checker being completed; those that
# no switch silences are marked with a "!" before them.
_tarnvox_check_classes() {
  "$1" --help 2>/dev/null | awk '
    /^The classes/ { listed = 1; next }
    listed && !/^  [a-z]/ { exit }
    listed { print (/; never silenced$/ ? "!" : "") $1 }'
}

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
  if ((!options_end)); then
    # Bash splits -Wno-error=NAME at the "=" too.
    local form="" name=$cur
    if [[ $cur == = ]]; then
      form=$prev= name=""
    elif [[ $prev == = ]]; then
      form=$before_prev=
    elif [[ $cur == -W* ]]; then
      form=-W
    fi
    if [[ $form == -W || $form == -Wno-error= || $form == -Werror= ]]; then
      local class all=() hidable=() words
      for class in $(_tarnvox_check_classes "${COMP_WORDS[0]}"); do
        all+=("${class#!}")
        [[ $class == !* ]] || hidable+=("$class")
      done
      case $form in
        -Wno-error=) words=${hidable[*]} ;;
        -Werror=) words=${all[*]} ;;
        -W) words="-Wno-error= -Werror= ${all[*]/#/-W} ${hidable[*]/#/-Wno-}" ;;
      esac
      COMPREPLY=($(compgen -W "$words" -- "$name"))
      [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
      return
    fi
  fi
  if ((!options_end)) && [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--explain --fix --stdout --label --verbose -v --help --version --' -- "$cur"))
    return
  fi
  compopt -o filenames 2>/dev/null
  local IFS=$'\n'
  COMPREPLY=($(compgen -f -X '!*.json' -- "$cur") $(compgen -d -- "$cur"))
}
complete -F _tarnvox_check tarnvox-check
