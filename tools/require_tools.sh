# Sourced by the scripts that need more than bash and the base system, so
# that a missing tool stops them at once with the Debian package to install,
# not halfway with a shell's complaint about a command or a number.
#
# require_tools WHO TOOL=PACKAGE...: stops the script, with one line per
# missing TOOL on standard error, unless every TOOL is there. A TOOL with a
# slash is a path that must be executable; any other is looked up in PATH
# as a program, so that a shell keyword of the same name (time) is no
# stand-in.
# shellcheck shell=bash
require_tools() {
  local who=$1 need tool
  local missing=()
  shift
  for need in "$@"; do
    tool=${need%%=*}
    if [[ $tool == */* ]]; then
      [[ -x $tool ]]
    else
      type -P "$tool" >/dev/null
    fi || missing+=("$tool (Debian: ${need#*=})")
  done
  ((${#missing[@]} == 0)) && return
  for tool in "${missing[@]}"; do
    printf '%s: missing: %s\n' "$who" "$tool" >&2
  done
  exit 1
}
