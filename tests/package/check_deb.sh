#!/usr/bin/env bash
# Checks the Debian package that `cpack -G DEB` made: its name, its control
# fields, the files it holds, the licence, the stripped program, and lintian,
# where lintian is installed.
#
# usage: check_deb.sh <build folder> <source folder>
set -u
build=$1
source=$2
version=$(sed -n 's/^project(Tarnvox VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
deb="$build/tarnvox_${version}_$(dpkg --print-architecture).deb"

passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
  fi
}
has_field() { dpkg-deb -f "$deb" "$1" | grep -qx -- "$2"; }
holds() { dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -qx -- "$1"; }
# stripped PROGRAM: the program in the package has no symbols and no .comment.
stripped() {
  dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/bin/$1" >"$build/stripped" &&
    ! readelf -S "$build/stripped" | grep -q -e '\.symtab' -e '\.comment'
}
# lintian, as pedantic as it goes, must find nothing at all: a tag that is
# right to keep belongs in an override with its reason.
lintian_finds_nothing() {
  command -v lintian >/dev/null || { echo "lintian is not installed; not run"; return 0; }
  local report
  report=$(lintian -I --pedantic "$deb" 2>/dev/null)
  [[ -z $report ]] || { echo "$report"; return 1; }
  echo "lintian -I --pedantic: nothing to report"
}

check "the package file $deb exists"    test -f "$deb"
check "Package: tarnvox"                has_field Package tarnvox
check "Version: $version"               has_field Version "$version"
check "Section: utils"                  has_field Section utils
check "a maintainer"                    has_field Maintainer '.*<.*@.*>'
check "dependencies from shlibdeps"     has_field Depends 'libc6 (>= [0-9.]*)'
check "a short description"             has_field Description '[a-z].*'
check "the program"                     holds ./usr/bin/tarnvox
check "the checker"                     holds ./usr/bin/tarnvox-check
check "the manual page, compressed"     holds ./usr/share/man/man1/tarnvox.1.gz
check "the checker's manual page"       holds ./usr/share/man/man1/tarnvox-check.1.gz
check "the format's manual page"        holds ./usr/share/man/man5/tarnvox-patch.5.gz
check "the figure of the laws"         holds ./usr/share/doc/tarnvox/laws.svg
check "  and not also uncompressed"     bash -c "! dpkg-deb -c '$deb' | grep -q 'man1/tarnvox.1\$'"
check "the bash completion"             holds ./usr/share/bash-completion/completions/tarnvox
check "  and the checker's"             holds ./usr/share/bash-completion/completions/tarnvox-check
check "the CMake package"               holds ./usr/share/cmake/Tarnvox/TarnvoxConfig.cmake
check "  with its version file"         holds ./usr/share/cmake/Tarnvox/TarnvoxConfigVersion.cmake
check "the copyright file"              holds ./usr/share/doc/tarnvox/copyright
check "the changelog, compressed"       holds ./usr/share/doc/tarnvox/changelog.gz
check "the licence in the copyright file" bash -c "dpkg-deb --fsys-tarfile '$deb' | tar -xO ./usr/share/doc/tarnvox/copyright | grep -qx 'License: Expat'"
check "a stripped program"              stripped tarnvox
check "  and a stripped checker"        stripped tarnvox-check
check "lintian finds nothing"           lintian_finds_nothing

printf '%d passed, %d failed\n' "$passed" "$failed"
((failed == 0))
