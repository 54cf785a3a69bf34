# Runs the layering check of the build on two small trees: one whose includes all look down must
# pass; one with an upward include, a Qt include below ui and a window's names in the model must
# fail and name each line.
#   cmake -DCHECKER=<CheckLayers.cmake> -DFIXTURES=<this folder> -P LayeringCheckTest.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURES}/sound -P ${CHECKER}
  RESULT_VARIABLE sound_result ERROR_VARIABLE sound_output)
if(NOT sound_result EQUAL 0)
  message(FATAL_ERROR "The check refused a tree whose includes all look down:\n${sound_output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURES}/upward -P ${CHECKER}
  RESULT_VARIABLE upward_result ERROR_VARIABLE upward_output)
if(upward_result EQUAL 0)
  message(FATAL_ERROR "The check passed a tree in which model includes batch/BatchRunner.h")
endif()
foreach(expected
    "model/Searches.h:4: #include \"batch/BatchRunner.h\": model may not include batch, a layer above it"
    "core/Frontend.h:4: #include <QString>: only ui and app may use Qt"
    "model/Searches.h:7: names frmoutnum: model may not name the desktop's windows, controls or labels"
    "model/Searches.h:8: names txtLd: model may not name the desktop's windows, controls or labels")
  string(FIND "${upward_output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The check's report lacks \"${expected}\":\n${upward_output}")
  endif()
endforeach()
string(FIND "${upward_output}" "batch/BatchRunner.h:" sound_line_reported)
if(NOT sound_line_reported EQUAL -1)
  message(FATAL_ERROR "The check reported a sound include of batch/BatchRunner.h:\n${upward_output}")
endif()
