# Runs the simulator as a case file says and compares what it printed with
# what the file expects. A case file is a timeline whose comments also hold a
# table of runs, each a '#: run' line followed by what it must give:
#   #: run SCRIPT ARGS...   the simulator's arguments (shell quoting; {case}
#                           stands for the case file, which is also stdin)
#   #: exit N               the expected exit code (default 0)
#   #> LINE                 a line of standard output, in order
#   #~ REGEX                a line of standard output that the regular
#                           expression matches whole (a rate, say)
#   #! LINE                 a line of standard error, in order
# cmake -DSIM=... -DEMULATOR=... -DROOT=... -DCASE=... -P check-case.cmake

file(READ "${CASE}" content)
# A list would take a bracket's meaning from the text: brackets are held
# as stand-ins while the file is cut into lines.
string(REPLACE ";" "\\;" content "${content}")
string(REPLACE "[" "<tolvane-lsqb>" content "${content}")
string(REPLACE "]" "<tolvane-rsqb>" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
file(RELATIVE_PATH case_path "${ROOT}" "${CASE}")

set(runs 0)
foreach(line IN LISTS lines)
  string(REPLACE "<tolvane-lsqb>" "[" line "${line}")
  string(REPLACE "<tolvane-rsqb>" "]" line "${line}")
  if(line MATCHES "^#: run( (.*))?$")
    math(EXPR runs "${runs} + 1")
    set(run_${runs} "${CMAKE_MATCH_2}")
    set(exit_${runs} 0)
    set(out_${runs} "")
    set(err_${runs} "")
  elseif(line MATCHES "^#[:>!~]" AND runs EQUAL 0)
    message(FATAL_ERROR "${case_path}: '${line}' before the first '#: run'")
  elseif(line MATCHES "^#: exit ([0-9]+)$")
    set(exit_${runs} "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^#>( (.*))?$")
    string(APPEND out_${runs} "=${CMAKE_MATCH_2}\n")
  elseif(line MATCHES "^#~ (.*)$")
    string(APPEND out_${runs} "~${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^#!( (.*))?$")
    string(APPEND err_${runs} "${CMAKE_MATCH_2}\n")
  elseif(line MATCHES "^#:")
    message(FATAL_ERROR "${case_path}: unknown directive '${line}'")
  endif()
endforeach()
if(runs EQUAL 0)
  message(FATAL_ERROR "${case_path}: no '#: run' line")
endif()

# In a sanitizer build the interpreter, never closed by design, is a
# suppressed leak; the list of suppressions is no output of the simulator's.
if(DEFINED ENV{LSAN_OPTIONS})
  set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}:print_suppressions=0")
endif()

# Whether the lines of output match the expected ones: "=LINE" the line
# itself, "~REGEX" a line that the expression matches whole. Lines are cut
# at each newline by hand: a list would take a bracket's or a semicolon's
# meaning from the text.
function(output_matches out expected result)
  set(${result} FALSE PARENT_SCOPE)
  while(NOT expected STREQUAL "")
    string(FIND "${expected}" "\n" e)
    string(FIND "${out}" "\n" o)
    if(o EQUAL -1)
      return()
    endif()
    string(SUBSTRING "${expected}" 0 1 kind)
    math(EXPR after "${e} + 1")
    math(EXPR want_length "${e} - 1")
    string(SUBSTRING "${expected}" 1 ${want_length} want)
    string(SUBSTRING "${expected}" ${after} -1 expected)
    string(SUBSTRING "${out}" 0 ${o} line)
    math(EXPR after "${o} + 1")
    string(SUBSTRING "${out}" ${after} -1 out)
    if(kind STREQUAL "~")
      if(NOT line MATCHES "^${want}$")
        return()
      endif()
    elseif(NOT line STREQUAL want)
      return()
    endif()
  endwhile()
  if(out STREQUAL "")
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
foreach(i RANGE 1 ${runs})
  string(REPLACE "{case}" "${case_path}" run "${run_${i}}")
  separate_arguments(arguments UNIX_COMMAND "${run}")
  execute_process(COMMAND ${EMULATOR} "${SIM}" ${arguments}
    WORKING_DIRECTORY "${ROOT}"
    INPUT_FILE "${CASE}"
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)
  set(fault "")
  if(NOT status STREQUAL exit_${i})
    string(APPEND fault "exit code: expected ${exit_${i}}, got ${status}\n")
  endif()
  output_matches("${out}" "${out_${i}}" matched)
  if(NOT matched)
    string(REGEX REPLACE "(^|\n)=" "\\1" shown "${out_${i}}")
    string(APPEND fault "standard output, expected:\n${shown}-- got:\n${out}--\n")
  endif()
  if(NOT err STREQUAL err_${i})
    string(APPEND fault "standard error, expected:\n${err_${i}}-- got:\n${err}--\n")
  endif()
  if(fault)
    string(APPEND faults "\n== tolvane-sim ${run}\n${fault}")
  endif()
endforeach()
# Printed as they are: an error message would reflow the lines.
if(faults)
  message(NOTICE "${case_path}:${faults}")
  message(FATAL_ERROR "${case_path}: the simulator's output differs")
endif()
