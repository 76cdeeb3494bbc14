# bash completion for tarnvox <patch.json> <label> [output.asm]
# The patch completes *.json files, the label nothing, the output *.asm files;
# folders complete too, to reach files inside them.

_tarnvox() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local pattern
  case $COMP_CWORD in
    1) pattern='*.json' ;;
    3) pattern='*.asm' ;;
    *)
      COMPREPLY=()
      return
      ;;
  esac
  compopt -o filenames 2>/dev/null
  local IFS=$'\n'
  COMPREPLY=($(compgen -f -X "!$pattern" -- "$cur") $(compgen -d -- "$cur"))
}
complete -F _tarnvox tarnvox
