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

# Call once, after every target is defined.
function(tirra_share_precompiled_qt)
  if(NOT TIRRA_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  add_library(tirra_precompiled_qt OBJECT ${CMAKE_SOURCE_DIR}/cmake/precompiled_qt.cpp)
  set_target_properties(tirra_precompiled_qt PROPERTIES AUTOMOC OFF)
  # Qt Widgets only: GCC uses the header only where every macro it was made with is defined
  # the same way, and QT_WIDGETS_LIB, QT_GUI_LIB and QT_CORE_LIB are what all these targets share.
  target_link_libraries(tirra_precompiled_qt PRIVATE Qt6::Widgets)
  # The sound libraries compile their users with -pthread (it defines _REENTRANT); every
  # user of the header gets it, so that all of them can share it.
  target_compile_options(tirra_precompiled_qt PRIVATE -pthread)
  target_precompile_headers(tirra_precompiled_qt PRIVATE
    <QApplication> <QMainWindow> <QWidget> <QLabel> <QPushButton> <QCheckBox> <QComboBox>
    <QDialog> <QLineEdit> <QSlider> <QTimer> <QThreadPool> <QString> <QStringList>
    <QDateTime> <QFile> <QDir> <QPainter>
    <array> <atomic> <chrono> <functional> <map> <memory> <mutex> <string> <thread> <vector>)
  tirra_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(t STREQUAL "tirra_precompiled_qt" OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
      continue()
    endif()
    tirra_depends_on_widgets(${t} widgets)
    if(widgets)
      target_precompile_headers(${t} REUSE_FROM tirra_precompiled_qt)
      target_compile_options(${t} PRIVATE -pthread)
    endif()
  endforeach()
endfunction()
