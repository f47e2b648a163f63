# Unity builds (TIRRA_UNITY_BUILD): the station's sources that define a name of the same
# spelling as another source of their target in an anonymous namespace are compiled on
# their own instead of in a batch, so that the station's code is left as it is. Paths are
# relative to the source tree; one that is gone is passed over.
set(TIRRA_UNITY_OWN_FILES
  src/persistence/settings_copy.cpp          # isIntegerType, isRealType (as schema.cpp)
  src/recording/component/file_input.cpp     # ticks (as device_streams.cpp)
  src/training/pages/playbacks_page.cpp      # heading, note, settingsPage (as the other pages)
)

# Call once, after every target is defined (source properties are kept per folder: each
# file is marked in the folder of every target that compiles it).
function(tirra_unity_exclusions)
  if(NOT TIRRA_UNITY_BUILD)
    return()
  endif()
  set(own "")
  foreach(f ${TIRRA_UNITY_OWN_FILES})
    list(APPEND own ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  tirra_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(sources ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    if(NOT sources)
      continue()
    endif()
    foreach(s ${sources})
      get_filename_component(s ${s} ABSOLUTE BASE_DIR ${dir})
      if(s IN_LIST own)
        set_source_files_properties(${s} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
