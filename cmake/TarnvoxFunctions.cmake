# tarnvox_add_patch(<output.asm> PATCH <patch.json> LABEL <label>
#                   [CHECK [CHECK_OPTIONS <switch>...]])
#
# Adds a custom command that converts a patch into a device table. The output
# path is taken relative to CMAKE_CURRENT_BINARY_DIR, the patch path relative
# to CMAKE_CURRENT_SOURCE_DIR. The table is made again when the patch or the
# converter changes. The command runs in the patch's folder and names the
# patch by its file name alone, so that the table's header holds no path of
# the build machine and every build gives the same bytes.
#
# With CHECK, tarnvox-check reads the patch and the label first, and any
# error or warning fails the build before a table is written; its messages
# name the patch by its full path, which editors and build logs can follow.
# The check runs again when the checker changes. CHECK_OPTIONS passes
# switches to the checker, such as -Wno-not-a-number to silence a class of
# warnings or -Wno-error=range to report one without failing the build.
#
# List the output in exactly one target, such as the sources of your firmware
# or add_custom_target(tables ALL DEPENDS ...), so that parallel builds do not
# run the same command twice.
function(tarnvox_add_patch output)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CHECK" "PATCH;LABEL" "CHECK_OPTIONS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tarnvox_add_patch: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_PATCH OR "${arg_LABEL}" STREQUAL "")
    message(FATAL_ERROR "tarnvox_add_patch(${output}): PATCH and LABEL are required")
  endif()
  if(NOT TARGET Tarnvox::tarnvox)
    message(FATAL_ERROR "tarnvox_add_patch: no Tarnvox::tarnvox target; use find_package(Tarnvox)")
  endif()
  if(DEFINED arg_CHECK_OPTIONS AND NOT arg_CHECK)
    message(FATAL_ERROR "tarnvox_add_patch(${output}): CHECK_OPTIONS without CHECK")
  endif()
  if(arg_CHECK AND NOT TARGET Tarnvox::tarnvox-check)
    message(FATAL_ERROR "tarnvox_add_patch(${output}): CHECK needs tarnvox-check, which this "
                        "Tarnvox was built without: build it with rapidjson-dev installed")
  endif()

  cmake_path(ABSOLUTE_PATH output BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE
             OUTPUT_VARIABLE table)
  cmake_path(ABSOLUTE_PATH arg_PATCH BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
             OUTPUT_VARIABLE patch)
  cmake_path(GET patch PARENT_PATH patch_dir)
  cmake_path(GET patch FILENAME patch_name)
  cmake_path(GET table PARENT_PATH table_dir)

  set(check "")
  set(check_depends "")
  set(doing "Converting")
  if(arg_CHECK)
    set(check COMMAND Tarnvox::tarnvox-check --label "${arg_LABEL}" ${arg_CHECK_OPTIONS} --
              "${patch}")
    set(check_depends "$<TARGET_FILE:Tarnvox::tarnvox-check>")
    set(doing "Checking and converting")
  endif()
  add_custom_command(
    OUTPUT "${table}"
    ${check}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${table_dir}"
    COMMAND Tarnvox::tarnvox "${patch_name}" "${arg_LABEL}" "${table}"
    WORKING_DIRECTORY "${patch_dir}"
    DEPENDS "${patch}" "$<TARGET_FILE:Tarnvox::tarnvox>" ${check_depends}
    COMMENT "${doing} ${arg_PATCH} to ${output}"
    VERBATIM)
endfunction()
