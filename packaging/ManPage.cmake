# Makes a manual page from a program's own --help and --version (Debian's
# help2man), so that the page says what the program says.
#
#   cmake -DHELP2MAN=... -DPROGRAM=... -DNAME_TEXT=... -DINCLUDE=... \
#         -DOUTPUT=.../prisk3k-cli.1 [-DSUBCOMMANDS=ON] -P ManPage.cmake
#
# Beside what help2man reads from the help, the page gets:
#  - with SUBCOMMANDS, a section SUBCOMMANDS with the help of each subcommand
#    listed under "Subcommands:" (PROGRAM NAME --help), as printed;
#  - the hand-written sections of INCLUDE (help2man's include format);
#  - a section EXIT STATUS from the help's "Exit status: 0 ..., 1 ..." line.
# The folder of the installed data is written @PRISK_DATA_DIR@ in INCLUDE and
# left so in OUTPUT: the installation puts the folder of its own prefix in
# its place (packaging/CMakeLists.txt).

foreach(_var HELP2MAN PROGRAM NAME_TEXT INCLUDE OUTPUT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "ManPage.cmake: ${_var} is not set")
  endif()
endforeach()

function(run_program out_var)
  execute_process(COMMAND ${PROGRAM} ${ARGN} OUTPUT_VARIABLE _out RESULT_VARIABLE _rc
                  ENCODING UTF-8)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "ManPage.cmake: ${PROGRAM} ${ARGN} ended with ${_rc}")
  endif()
  set(${out_var} "${_out}" PARENT_SCOPE)
endfunction()

# Text printed by the program as roff lines of a no-fill block: backslashes
# and minus signs escaped, a control character at a line's start disarmed,
# empty lines as .sp.
function(roff_block text out_var)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(result ".nf\n")
  foreach(line IN LISTS lines)
    string(REPLACE "\\;" ";" line "${line}")
    if(line STREQUAL "")
      string(APPEND result ".sp\n")
    else()
      if(line MATCHES "^[.']")
        set(line "\\&${line}")
      endif()
      string(APPEND result "${line}\n")
    endif()
  endforeach()
  string(APPEND result ".fi\n")
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()

run_program(help --help)
set(include_text "")

if(SUBCOMMANDS)
  # The names listed under "Subcommands:", up to the next empty line.
  string(REGEX MATCH "\nSubcommands:\n(([ ]+[^\n]*\n)+)" _block "${help}")
  string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" _names "\n${CMAKE_MATCH_1}")
  if(NOT _names)
    message(FATAL_ERROR "ManPage.cmake: no subcommands in ${PROGRAM} --help")
  endif()
  string(APPEND include_text "[SUBCOMMANDS]\n")
  foreach(_name IN LISTS _names)
    string(STRIP "${_name}" _name)
    run_program(_sub ${_name} --help)
    roff_block("${_sub}" _roff)
    string(APPEND include_text ".SS ${_name}\n${_roff}")
  endforeach()
endif()

file(READ "${INCLUDE}" _static)
string(APPEND include_text "${_static}\n")

# "Exit status: 0 done, 1 a message ended the run, 2 usage error." (one or
# more lines, up to the end of the paragraph).
if(help MATCHES "Exit status:([^\n]*(\n[^\n]+)*)")
  string(REPLACE "\n" " " _statuses "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "[ ]+" " " _statuses "${_statuses}")
  string(STRIP "${_statuses}" _statuses)
  string(REGEX REPLACE "[.]$" "" _statuses "${_statuses}")
  string(REGEX REPLACE ", ([0-9]+ )" ";\\1" _statuses "${_statuses}")
  string(APPEND include_text "[EXIT STATUS]\n")
  foreach(_status IN LISTS _statuses)
    string(REGEX MATCH "^([0-9]+) (.*)$" _ "${_status}")
    string(REPLACE "-" "\\-" _text "${CMAKE_MATCH_2}")
    string(APPEND include_text ".TP\n.B ${CMAKE_MATCH_1}\n${_text}\n")
  endforeach()
else()
  message(FATAL_ERROR "ManPage.cmake: no \"Exit status:\" line in ${PROGRAM} --help")
endif()

get_filename_component(_page "${OUTPUT}" NAME)
set(_work "${OUTPUT}.work")
file(MAKE_DIRECTORY "${_work}")
file(WRITE "${_work}/${_page}.h2m" "${include_text}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=1 --name=${NAME_TEXT}
          --include=${_work}/${_page}.h2m --output=${OUTPUT} ${PROGRAM}
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "ManPage.cmake: help2man failed on ${PROGRAM}")
endif()
