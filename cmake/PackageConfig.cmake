# Read by cpack before it builds any package, binary or source.
#
# CPack's own source package would take every file of the source folder,
# build folders and stray files among them, and put them under the binary
# package's /usr. The source release is the dist target's: the tracked files
# of a commit.
if(NOT CPACK_INSTALL_CMAKE_PROJECTS)
  message(FATAL_ERROR "cpack makes no source package here: "
                      "cmake --build ${CPACK_TARNVOX_BINARY_DIR} --target dist writes the source "
                      "release, the tracked files of HEAD")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/PackageEpoch.cmake")
