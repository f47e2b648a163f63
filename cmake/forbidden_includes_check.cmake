# Run by ctest (test build_rules.forbidden_includes): compiles one-line sources against a
# library's own include path, as its sources are compiled, and checks that every forbidden
# include stops the compiler with the library's message, while an allowed header still
# compiles (so a failure is the rule's, not a broken command line).
#   cmake -DCXX=<compiler> -DWORK=<folder> -DCASES=<file> -P forbidden_includes_check.cmake
# CASES holds one case a line: <target>|<include as written>|<expected: the error text,
# or "ok">|<the target's include folders, separated by '>'>.
file(STRINGS "${CASES}" lines)
file(MAKE_DIRECTORY "${WORK}")
set(failures "")
set(n 0)
foreach(line ${lines})
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 target)
  list(GET fields 1 include)
  list(GET fields 2 expected)
  list(GET fields 3 dirs)
  string(REPLACE ">" ";" dirs "${dirs}")
  set(flags "")
  foreach(d ${dirs})
    list(APPEND flags "-I${d}")
  endforeach()
  math(EXPR n "${n} + 1")
  set(source "${WORK}/probe_${n}.cpp")
  file(WRITE "${source}" "#include ${include}\n")
  execute_process(COMMAND "${CXX}" -std=c++20 -fPIC -fsyntax-only ${flags} "${source}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "ok")
    if(NOT rc EQUAL 0)
      string(APPEND failures "${target}: #include ${include} should compile, but:\n${out}\n")
    endif()
  elseif(rc EQUAL 0)
    string(APPEND failures "${target}: #include ${include} compiled; it must stop with \"${expected}\"\n")
  elseif(NOT out MATCHES "#error \"?${expected}")
    string(APPEND failures "${target}: #include ${include} failed without \"${expected}\":\n${out}\n")
  endif()
endforeach()
if(n EQUAL 0)
  message(FATAL_ERROR "no cases in ${CASES}")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${n} includes checked")
