# The release: the folder a Windows user unpacks and runs. Its content is the
# install() rules of the component "release", so that any part of the build
# can add a file of its own:
#   install(FILES guide.txt DESTINATION . COMPONENT release)
# Every build lays it out in release/tolvane-<version>/ under the build folder
# and packs it into release/tolvane-<version>.zip beside it.

install(TARGETS tolvane RUNTIME DESTINATION . COMPONENT release)
install(FILES "${CMAKE_SOURCE_DIR}/examples/pass-through.lua" DESTINATION . RENAME main.lua COMPONENT release)

set(tolvane_release_name "tolvane-${PROJECT_VERSION}")
set(tolvane_release_dir "${CMAKE_BINARY_DIR}/release/${tolvane_release_name}")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/release")
add_custom_target(release ALL
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${tolvane_release_dir}" "${tolvane_release_dir}.zip"
  COMMAND "${CMAKE_COMMAND}" --install "${CMAKE_BINARY_DIR}" --component release --strip --prefix "${tolvane_release_dir}"
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${tolvane_release_name}.zip" --format=zip "${tolvane_release_name}"
  WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/release"
  COMMENT "Laying out the release in ${tolvane_release_dir}"
  VERBATIM)
add_dependencies(release tolvane)
