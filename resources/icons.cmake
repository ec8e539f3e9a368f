# tolvane_icons(OUT_VAR GENERATOR DIR [DEPENDS...]): the build rules that run
# the icon generator to write DIR/active.ico and DIR/paused.ico; OUT_VAR gets
# the two files.
function(tolvane_icons out_var generator dir)
  set(files)
  foreach(icon active paused)
    add_custom_command(
      OUTPUT "${dir}/${icon}.ico"
      COMMAND "${generator}" ${icon} "${dir}/${icon}.ico"
      DEPENDS ${ARGN}
      COMMENT "Generating ${icon}.ico"
      VERBATIM)
    list(APPEND files "${dir}/${icon}.ico")
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()
