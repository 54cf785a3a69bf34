# Checks the layering of src/: core <- model <- api <- export <- batch <- run <- ui <- app.
# Each layer may include its own headers and those of the layers below it; nothing below ui
# includes Qt; nothing below run (core excepted: its table of inputs maps the readable names to
# the window's controls) names a window, a control or a label of the desktop (frmoutnum,
# txtalfax, lblle): the model hands over data and each face names its own parts. Run in script mode:
#   cmake -DSOURCE_DIR=<folder holding the layer folders> [-DSTAMP=<file>] -P CheckLayers.cmake
# Every offending line is listed (file:line: include, and why) and the script fails; with STAMP
# given the file is touched on success, so the build reruns the check only when a unit changes.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers.cmake: give -DSOURCE_DIR=<folder holding core/, model/, ...>")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(layers core model api export batch run ui app)
list(FIND layers ui first_qt_layer)
list(FIND layers run first_face_layer)

set(violations "")
foreach(layer IN LISTS layers)
  list(FIND layers ${layer} rank)
  file(GLOB_RECURSE units LIST_DIRECTORIES false
    "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.hpp" "${SOURCE_DIR}/${layer}/*.cpp")
  list(SORT units)
  foreach(unit IN LISTS units)
    # One list item per line: characters that CMake lists treat specially are neutralised first.
    file(READ "${unit}" content)
    string(REGEX REPLACE "[][;\\]" "_" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${unit}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(rank GREATER 0 AND rank LESS first_face_layer
         AND line MATCHES "(^|[^A-Za-z0-9_])((frm|lbl)[a-z][A-Za-z0-9]*|txt[A-Za-z][A-Za-z0-9]*)")
        string(APPEND violations
          "  ${shown}:${number}: names ${CMAKE_MATCH_2}: ${layer} may not name the desktop's windows, controls or labels\n")
      endif()
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(bracket "${CMAKE_MATCH_1}")
      set(included "${CMAKE_MATCH_2}")
      if(included MATCHES "^([a-z]+)/")
        list(FIND layers ${CMAKE_MATCH_1} included_rank)
        if(included_rank GREATER rank)
          string(APPEND violations
            "  ${shown}:${number}: #include \"${included}\": ${layer} may not include ${CMAKE_MATCH_1}, a layer above it\n")
        endif()
      elseif(rank LESS first_qt_layer AND bracket STREQUAL "<" AND included MATCHES "^Q")
        string(APPEND violations
          "  ${shown}:${number}: #include <${included}>: only ui and app may use Qt\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Layering broken (core <- model <- api <- export <- batch <- run <- ui <- app):\n${violations}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
