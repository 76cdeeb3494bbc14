# A cross build with one of Debian's cross compilers, run under qemu-user:
#
#   cmake -S . -B build-s390x --toolchain cmake/toolchains/debian-cross.cmake \
#         -DTARNVOX_CROSS=s390x-linux-gnu
#
# TARNVOX_CROSS is the compiler's prefix, g++-s390x-linux-gnu's for example;
# each architecture that the table below names works. Where qemu-user is
# installed, ctest runs the tests under it, with the target's libraries from
# /usr/<prefix>.

set(TARNVOX_CROSS "" CACHE STRING "The cross compiler's prefix, such as s390x-linux-gnu")
# try_compile projects read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNVOX_CROSS)

# Each prefix with the processor name that CMake reports and qemu's own.
set(tarnvox_cross_targets
  aarch64-linux-gnu:aarch64:aarch64
  arm-linux-gnueabi:arm:arm
  arm-linux-gnueabihf:arm:arm
  i686-linux-gnu:i686:i386
  mips64el-linux-gnuabi64:mips64:mips64el
  powerpc64le-linux-gnu:ppc64le:ppc64le
  riscv64-linux-gnu:riscv64:riscv64
  s390x-linux-gnu:s390x:s390x)
set(tarnvox_cross_processor "")
foreach(target IN LISTS tarnvox_cross_targets)
  string(REPLACE ":" ";" target "${target}")
  list(GET target 0 prefix)
  if(prefix STREQUAL TARNVOX_CROSS)
    list(GET target 1 tarnvox_cross_processor)
    list(GET target 2 tarnvox_cross_qemu)
  endif()
endforeach()
if(tarnvox_cross_processor STREQUAL "")
  list(TRANSFORM tarnvox_cross_targets REPLACE ":.*" "")
  list(JOIN tarnvox_cross_targets ", " prefixes)
  message(FATAL_ERROR "TARNVOX_CROSS is \"${TARNVOX_CROSS}\"; it must be one of: ${prefixes}")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${tarnvox_cross_processor})
set(CMAKE_CXX_COMPILER ${TARNVOX_CROSS}-g++)
set(CMAKE_C_COMPILER ${TARNVOX_CROSS}-gcc)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TARNVOX_CROSS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TARNVOX_QEMU qemu-${tarnvox_cross_qemu} DOC "qemu-user for the target")
if(TARNVOX_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNVOX_QEMU} -L /usr/${TARNVOX_CROSS})
endif()
