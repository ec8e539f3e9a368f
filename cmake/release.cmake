# The release: the folder a Windows user unpacks and runs. Its content is the
# install() rules of the component "release", so that any part of the build
# can add a file of its own:
#   install(FILES guide.txt DESTINATION . COMPONENT release)
# Every build lays it out in release/tolvane-<version>/ under the build folder
# and has CPack pack that folder into release/tolvane-<version>.zip beside it,
# as the zip's one top-level entry.

install(TARGETS tolvane RUNTIME DESTINATION . COMPONENT release)
install(FILES "${CMAKE_SOURCE_DIR}/examples/pass-through.lua" DESTINATION . RENAME main.lua COMPONENT release)

set(tolvane_release_name "tolvane-${PROJECT_VERSION}")
set(tolvane_release_dir "${CMAKE_BINARY_DIR}/release/${tolvane_release_name}")

# CPack packs the folder as it is laid out rather than installing the
# component again: strip stamps every file it writes with the time, so a
# second install would differ from the folder.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR Tolvane)
set(CPACK_PACKAGE_FILE_NAME "${tolvane_release_name}")
set(CPACK_INSTALL_CMAKE_PROJECTS "")
set(CPACK_INSTALLED_DIRECTORIES "${tolvane_release_dir};.")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/cpack")
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/release")
include(CPack)

add_custom_target(release ALL
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${tolvane_release_dir}" "${tolvane_release_dir}.zip"
  COMMAND "${CMAKE_COMMAND}" --install "${CMAKE_BINARY_DIR}" --component release --strip --prefix "${tolvane_release_dir}"
  COMMAND "${CMAKE_CPACK_COMMAND}" --config "${CMAKE_BINARY_DIR}/CPackConfig.cmake"
  WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
  COMMENT "Laying out the release in ${tolvane_release_dir} and packing it"
  VERBATIM)
add_dependencies(release tolvane)

# The zip holds what the folder holds, file for file.
add_test(NAME release_zip
  COMMAND "${CMAKE_COMMAND}" -DZIP=${tolvane_release_dir}.zip -DFOLDER=${tolvane_release_dir}
          -DWORK=${CMAKE_BINARY_DIR}/release-zip-test -P "${CMAKE_CURRENT_LIST_DIR}/check-release.cmake")
