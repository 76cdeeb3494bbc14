#!/usr/bin/env bash
# Installs the Debian package on a Debian that has nothing but a minimal base
# and what the package declares, and checks that it works there and leaves
# nothing behind: a minimal bookworm made with debootstrap in a scratch
# folder, removed again at the end. Needs root and Debian's package mirror.
#
# usage: clean_room.sh <package.deb> <source folder>
#        (TARNVOX_DEBIAN_MIRROR names another mirror)
set -euo pipefail
deb=$(realpath "$1")
source=$(realpath "$2")
mirror=${TARNVOX_DEBIAN_MIRROR:-http://deb.debian.org/debian}
started=$(date +%s)

root=$(mktemp -d /tmp/tarnvox-clean-room.XXXXXX)
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

echo "clean room: debootstrap --variant=minbase bookworm"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -20 "$root.log"; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$source/tests/cli/patches/bass.json" "$source/tests/cli/expected/bass.asm" "$root/tmp/"
package=/tmp/$(basename "$deb")

# in_root COMMAND: runs a shell command in the clean room, in /tmp.
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive /bin/bash -c "cd /tmp && $1"
}

passed=0
failed=0
check() {
  local what=$1
  if in_root "$2" >"$root/tmp/check.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
    sed 's/^/    /' "$root/tmp/check.log" | tail -20
  fi
}

check "apt-get installs the package alone"   "apt-get install -y $package"
check "it converts the example byte for byte" "tarnvox bass.json bass > out.asm && cmp out.asm bass.asm"
check "without arguments it gives status 2"   'tarnvox; [ $? = 2 ]'
# The example's only surprise is its "osc0_active": true, on line 7.
check "the checker finds the one warning"     \
  'tarnvox-check bass.json 2> found; [ $? = 1 ] && grep -c "^bass.json:[0-9]*:[0-9]*: warning: " found | grep -qx 1 &&
   grep -q "^bass.json:7:[0-9]*: warning: " found'
check "man-db and bash-completion install"    "apt-get update -qq && apt-get install -y -qq man-db bash-completion"
check "man finds tarnvox(1)"                  "man -w tarnvox"
check "man finds tarnvox-patch(5)"            "man -w 5 tarnvox-patch"
check "man finds tarnvox-check(1)"            "man -w tarnvox-check"
check "bash-completion loads the completion"  \
  '. /usr/share/bash-completion/bash_completion && __load_completion tarnvox && complete -p tarnvox | grep -q _tarnvox'
check "  ...and the checker's"                \
  '. /usr/share/bash-completion/bash_completion && __load_completion tarnvox-check &&
   complete -p tarnvox-check | grep -q _tarnvox_check'
# Every path of the package is gone once it is purged, but for the folders
# that other packages own too.
check "the package is purged"                 "dpkg -L tarnvox > files && apt-get purge -y tarnvox"
check "nothing of it is left"                 \
  'grep -q bin/tarnvox files && grep -q bin/tarnvox-check files && while read -r path; do
     [ ! -e "$path" ] || { [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1; } ||
       { echo "left: $path"; exit 1; }
   done < files'

printf '%d passed, %d failed, in %d s\n' "$passed" "$failed" "$(($(date +%s) - started))"
((failed == 0))
