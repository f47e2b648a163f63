# One precompiled header of the Qt and standard headers that nearly every window file and
# test includes, built once and shared by every target that uses Qt Widgets. Parsing them
# is most of the time a window file takes to compile, so this roughly halves the build.
# GCC only: it checks each use and quietly parses the headers instead where a target's
# options do not suit the shared header (clang would stop with an error).
option(TIRRA_PRECOMPILED_HEADERS "Share one precompiled header of Qt among the Qt Widgets targets" ON)

# Whether a target uses Qt Widgets, itself or through what it links (also used to keep the
# window-free libraries free of it).
function(tirra_depends_on_widgets target out)
  set(pending ${target})
  set(seen "")
  set(found FALSE)
  while(pending)
    list(POP_FRONT pending t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "Qt6::Widgets")
      set(found TRUE)
      break()
    endif()
    get_target_property(type ${t} TYPE)
    foreach(prop INTERFACE_LINK_LIBRARIES LINK_LIBRARIES)
      if(prop STREQUAL "LINK_LIBRARIES" AND type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      get_target_property(deps ${t} ${prop})
      if(deps)
        foreach(d ${deps})
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
          list(APPEND pending ${d})
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(tirra_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    tirra_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The shared header's target: Qt Widgets (GCC uses the header only where every macro it was
# made with is defined the same way, and QT_WIDGETS_LIB, QT_GUI_LIB and QT_CORE_LIB are
# what all these targets share) and -pthread (the sound libraries compile their users with
# it, as it defines _REENTRANT; every user of the header gets it, so that all can share it).
function(tirra_add_precompiled_qt name)
  add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/precompiled_qt.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE Qt6::Widgets)
  target_compile_options(${name} PRIVATE -pthread ${ARGN})
  target_precompile_headers(${name} PRIVATE
    <QApplication> <QMainWindow> <QWidget> <QLabel> <QPushButton> <QCheckBox> <QComboBox>
    <QDialog> <QLineEdit> <QSlider> <QTimer> <QThreadPool> <QString> <QStringList>
    <QDateTime> <QFile> <QDir> <QPainter>
    <array> <atomic> <chrono> <functional> <map> <memory> <mutex> <string> <thread> <vector>)
endfunction()

# Call once, after every target is defined. Targets compiled without optimisation (-O0:
# the tests in the sanitizer build) share a header of their own made the same way, as GCC
# uses a header only where __OPTIMIZE__ is defined as when it was made.
function(tirra_share_precompiled_qt)
  if(NOT TIRRA_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  tirra_add_precompiled_qt(tirra_precompiled_qt)
  tirra_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(t MATCHES "^tirra_precompiled_qt" OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
      continue()
    endif()
    tirra_depends_on_widgets(${t} widgets)
    if(widgets)
      get_target_property(options ${t} COMPILE_OPTIONS)
      set(header tirra_precompiled_qt)
      if(options AND "-O0" IN_LIST options)
        set(header tirra_precompiled_qt_O0)
        if(NOT TARGET tirra_precompiled_qt_O0)
          tirra_add_precompiled_qt(tirra_precompiled_qt_O0 -O0)
        endif()
      endif()
      target_precompile_headers(${t} REUSE_FROM ${header})
      target_compile_options(${t} PRIVATE -pthread)
    endif()
  endforeach()
endfunction()
