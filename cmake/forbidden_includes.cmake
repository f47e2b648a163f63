# What a library must not use is kept out at compile time: each forbidden header is shadowed
# by a stub of the same name that stops the compiler with an #error naming the library and
# the rule. The stubs come first on the library's own include path (PRIVATE: its users are
# not affected), so the compiler finds them whatever the include form, also in a header
# included on the way; the error shows the chain of includes down to the offending line.
# One folder of stubs per library and rule: <build>/forbidden/<target>/<rule>.

# Shadows each header in ARGN (as written in an #include, e.g. "shell/tform1.h") for
# `target`, with `why` as the error.
function(tirra_forbid_headers target rule why)
  set(dir ${CMAKE_BINARY_DIR}/forbidden/${target}/${rule})
  foreach(header ${ARGN})
    # Written only when it changes, so that a new configure does not rebuild the library.
    file(CONFIGURE OUTPUT ${dir}/${header} CONTENT "#error \"${target} ${why} (${header})\"\n")
  endforeach()
  target_include_directories(${target} BEFORE PRIVATE ${dir})
endfunction()

# Cases for the test of these rules (tirra_add_forbidden_includes_test): an include as
# written, and "ok" if it must compile or else the error it must stop with.
function(tirra_include_case target include expected)
  set_property(GLOBAL APPEND PROPERTY TIRRA_INCLUDE_CASES "${target}|${include}|${expected}")
endfunction()

# Every Qt Widgets header, in all the forms it can be included: <QWidget>, "qwidget.h",
# <QtWidgets> (files named as in Qt's QtWidgets folder) and <QtWidgets/QWidget> (the same
# names under QtWidgets/, in a second folder, since there QtWidgets is a folder).
function(tirra_forbid_qt_widgets target)
  get_target_property(qt_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  set(widgets_dir "")
  foreach(d ${qt_dirs})
    if(d MATCHES "/QtWidgets$" AND IS_DIRECTORY "${d}")
      set(widgets_dir "${d}")
    endif()
  endforeach()
  if(NOT widgets_dir)
    message(FATAL_ERROR "Qt Widgets' include folder not found among: ${qt_dirs}")
  endif()
  file(GLOB names RELATIVE "${widgets_dir}" "${widgets_dir}/*")
  set(nested "")
  foreach(n ${names})
    list(APPEND nested "QtWidgets/${n}")
  endforeach()
  set(why "must not include Qt Widgets headers: it is used without a window")
  tirra_forbid_headers(${target} qt_widgets "${why}" ${names})
  tirra_forbid_headers(${target} qt_widgets_folder "${why}" ${nested})
  foreach(include "<QWidget>" "<QtWidgets/QWidget>" "<QtWidgets>" "\"qwidget.h\"" "<QtWidgets/qdialog.h>")
    tirra_include_case(${target} ${include} "${target} ${why}")
  endforeach()
  tirra_include_case(${target} "<vector>" ok)
endfunction()

# Every header under src/<folder> for each folder in ARGN (e.g. "shell" forbids
# "shell/tform1.h" and "shell/pages/main_page.h").
function(tirra_forbid_folders target why)
  set(headers "")
  foreach(folder ${ARGN})
    file(GLOB_RECURSE found RELATIVE "${CMAKE_SOURCE_DIR}/src" CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${folder}/*.h")
    list(APPEND headers ${found})
    list(GET found 0 sample)
    tirra_include_case(${target} "\"${sample}\"" "${target} ${why}")
  endforeach()
  tirra_forbid_headers(${target} folders "${why}" ${headers})
endfunction()

# One test, build_rules.forbidden_includes: each case compiled against its library's own
# include path (cmake/forbidden_includes_check.cmake). Call once, after every rule.
function(tirra_add_forbidden_includes_test)
  get_property(cases GLOBAL PROPERTY TIRRA_INCLUDE_CASES)
  set(content "")
  foreach(c ${cases})
    string(REPLACE "|" ";" fields "${c}")
    list(GET fields 0 target)
    string(APPEND content "${c}|$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,$<ANGLE-R>>\n")
  endforeach()
  set(file ${CMAKE_BINARY_DIR}/forbidden/cases.txt)
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
  add_test(NAME build_rules.forbidden_includes
           COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DCASES=${file}
                   -DWORK=${CMAKE_BINARY_DIR}/forbidden/probes
                   -P ${CMAKE_SOURCE_DIR}/cmake/forbidden_includes_check.cmake)
endfunction()
