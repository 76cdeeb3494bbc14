#!/usr/bin/env bash
# Cross builds with Debian's cross compilers, run under qemu-user. On s390x,
# the big-endian one, and on i386, whose x87 unit computes doubles with a
# wider mantissa, the unit tests and the command-line cases of both programs,
# and the mutants that only such a build can kill; on every other release
# architecture the converter alone, which must turn the example and the full
# patch into the bytes that amd64 gives, the expected files of the
# command-line cases. ctest's whole output stays in the log, so that a
# failing case shows its command and what it gave.
#
# usage: tests/cross/run.sh [prefix...]   (default: all eight; needs
#        g++-<prefix> and qemu-user, and googletest for s390x and i386)
#   TARNVOX_JOBS   the builds' and the suites' parallel jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/../.."

suite=(s390x-linux-gnu i686-linux-gnu)
declare -A mutants=([s390x-linux-gnu]=tests/cross/mutants_s390x.txt
  [i686-linux-gnu]=tests/cross/mutants_i386.txt)
converter_only=(aarch64-linux-gnu arm-linux-gnueabi arm-linux-gnueabihf mips64el-linux-gnuabi64
  powerpc64le-linux-gnu riscv64-linux-gnu)
if (($# > 0)); then
  prefixes=("$@")
else
  prefixes=("${suite[@]}" "${converter_only[@]}")
fi
jobs=${TARNVOX_JOBS:-$(nproc)}

# configure PREFIX CMAKE-ARGUMENTS...: a Release build in build-cross/PREFIX.
configure() {
  local prefix=$1
  shift
  cmake -S . -B "build-cross/$prefix" --toolchain cmake/toolchains/debian-cross.cmake \
    -DTARNVOX_CROSS="$prefix" -DCMAKE_BUILD_TYPE=Release "$@" >"build-cross/$prefix.log"
}

# converts PREFIX PATCH: a patch of the command-line cases (bass.json is the
# example), converted on PREFIX under the qemu that its build found, against
# the bytes that amd64 gives for it.
converts() {
  local prefix=$1 patch=$2 build qemu
  build=$(realpath "build-cross/$prefix")
  qemu=$(sed -n 's/^TARNVOX_QEMU:FILEPATH=//p' "$build/CMakeCache.txt")
  (cd tests/cli/patches && "$qemu" -L "/usr/$prefix" "$build/tarnvox" "$patch.json" "$patch") |
    cmp - "tests/cli/expected/$patch.asm"
}

mkdir -p build-cross
for prefix in "${prefixes[@]}"; do
  started=$SECONDS
  if [[ " ${suite[*]} " == *" $prefix "* ]]; then
    configure "$prefix" -DTARNVOX_TESTS=ON -DTARNVOX_GTEST_SOURCE=/usr/src/googletest
    cmake --build "build-cross/$prefix" --parallel "$jobs" >>"build-cross/$prefix.log"
    ctest --test-dir "build-cross/$prefix" --parallel "$jobs" --output-on-failure --no-tests=error
    # The unit tests alone, whose names hold a dot, kill these mutants.
    # The toolchain file by a path within the mutation check's copy, since
    # the check splits its configuration at spaces.
    cross="--toolchain cmake/toolchains/debian-cross.cmake -DTARNVOX_CROSS=$prefix"
    TARNVOX_MUTATION_CMAKE="$cross -DTARNVOX_GTEST_SOURCE=/usr/src/googletest" \
      TARNVOX_MUTATION_TESTS='\.' tests/mutation/run.sh "${mutants[$prefix]}"
  else
    configure "$prefix" -DBUILD_TESTING=OFF
    cmake --build "build-cross/$prefix" --target tarnvox --parallel "$jobs" \
      >>"build-cross/$prefix.log"
  fi
  converts "$prefix" bass
  converts "$prefix" full
  echo "$prefix: the example and the full patch as on amd64 ($((SECONDS - started)) s)"
done
