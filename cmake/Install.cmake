# Install rules and the Debian package: the program and its checker, their
# manual pages, their bash completions and the CMake package that gives
# Tarnvox::tarnvox, Tarnvox::tarnvox-check and tarnvox_add_patch().
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(tarnvox_package_dir "${CMAKE_INSTALL_DATADIR}/cmake/Tarnvox")

install(TARGETS tarnvox EXPORT TarnvoxTargets RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# What the install rules take from the build, and nothing else: the README's
# install command builds this rather than the whole suite.
add_custom_target(tarnvox_programs)
add_dependencies(tarnvox_programs tarnvox)
# The checker is left out of a build without its JSON parser; an installed
# Tarnvox then has no Tarnvox::tarnvox-check, and CHECK says why.
if(TARGET tarnvox_check)
  set_target_properties(tarnvox_check PROPERTIES EXPORT_NAME tarnvox-check)
  add_dependencies(tarnvox_programs tarnvox_check)
  install(TARGETS tarnvox_check EXPORT TarnvoxTargets RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/tarnvox-check.1"
          DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES completion/tarnvox-check.bash RENAME tarnvox-check
          DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
endif()

install(FILES "${CMAKE_CURRENT_BINARY_DIR}/tarnvox.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/tarnvox-patch.5" DESTINATION "${CMAKE_INSTALL_MANDIR}/man5")
install(FILES completion/tarnvox.bash RENAME tarnvox
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
# The package's changelog must name the version that is being built.
file(STRINGS doc/changelog tarnvox_changelog_head LIMIT_COUNT 1)
if(NOT tarnvox_changelog_head MATCHES "^tarnvox \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "doc/changelog does not start with version ${PROJECT_VERSION}")
endif()
install(FILES doc/copyright doc/changelog doc/laws.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tarnvox")

install(EXPORT TarnvoxTargets NAMESPACE Tarnvox:: DESTINATION "${tarnvox_package_dir}")
configure_package_config_file(cmake/TarnvoxConfig.cmake.in TarnvoxConfig.cmake
                              INSTALL_DESTINATION "${tarnvox_package_dir}")
write_basic_package_version_file(TarnvoxConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/TarnvoxConfig.cmake"
              "${CMAKE_CURRENT_BINARY_DIR}/TarnvoxConfigVersion.cmake"
              cmake/TarnvoxFunctions.cmake
        DESTINATION "${tarnvox_package_dir}")

# cpack -G DEB, in the build folder, makes tarnvox_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME tarnvox)
set(CPACK_PACKAGE_VENDOR "Tarnvox")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn synthesizer patches into sound-device tables")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tarnvox reads a synthesizer patch saved as JSON by the patch designer\n"
  "mellowDeck and writes assembler source for the sound device: a count, then\n"
  "that many pairs of a parameter code and a value, each with a comment.\n"
  "tarnvox-check reads a patch both as the converter does and as JSON, and\n"
  "reports with line and column every place where the two readings disagree.\n"
  "Both come with a manual page and bash completion, and a CMake package\n"
  "offers tarnvox_add_patch().")
set(TARNVOX_PACKAGE_CONTACT "Tarnvox maintainers <maintainers@tarnvox.example>" CACHE STRING
    "The Maintainer of the Debian package: a name and an address in angle brackets")
set(CPACK_PACKAGE_CONTACT "${TARNVOX_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian policy wants manual pages and the changelog compressed with gzip -9n,
# and the program stripped.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_SOURCE_DIR}/cmake/PackageFiles.cmake")
set(CPACK_TARNVOX_SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
set(CPACK_TARNVOX_BINARY_DIR "${CMAKE_CURRENT_BINARY_DIR}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_SOURCE_DIR}/cmake/PackageConfig.cmake")
include(CPack)

# The source release: exactly the tracked files of the commit checked out,
# as tarnvox-<version>.tar.gz in the build folder, with the commit's time on
# every file.
set(tarnvox_dist "tarnvox-${PROJECT_VERSION}")
add_custom_target(dist
  COMMAND git -C "${CMAKE_CURRENT_SOURCE_DIR}" archive --format=tar --prefix=${tarnvox_dist}/
          -o "${CMAKE_CURRENT_BINARY_DIR}/${tarnvox_dist}.tar" HEAD
  COMMAND gzip -9nf "${CMAKE_CURRENT_BINARY_DIR}/${tarnvox_dist}.tar"
  COMMENT "Writing ${tarnvox_dist}.tar.gz from the tracked files of HEAD"
  VERBATIM)
