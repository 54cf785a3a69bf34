# Installs the build into a fresh prefix outside the build tree, runs the installed command line
# there, moves the installed tree and runs it again (nothing may point back at the source or
# build tree), then removes the shipped folder: the run must fail with a message naming it.
#   cmake -DBUILD_DIR=<build tree> [-DGUI=ON] -P InstalledProgramTest.cmake
set(base "$ENV{TMPDIR}")
if(NOT base)
  set(base /tmp)
endif()
string(RANDOM LENGTH 10 tag)
set(root "${base}/kestrava-install-test-${tag}")
file(REMOVE_RECURSE "${root}")

function(check condition what)
  if(NOT ${condition})
    file(REMOVE_RECURSE "${root}")
    message(FATAL_ERROR "${what}")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${root}/prefix"
  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
string(COMPARE EQUAL "${result}" "0" installed)
check(installed "cmake --install failed:\n${log}")

set(expected bin/kestrava-cli share/kestrava/input.csv share/kestrava/Kestrava1.0Help.html
  share/doc/Kestrava/Kestrava1.0Help.html)
if(GUI)
  list(APPEND expected bin/kestrava share/applications/kestrava.desktop share/icons/hicolor/64x64/apps/kestrava.png)
endif()
foreach(file IN LISTS expected)
  set(present FALSE)
  if(EXISTS "${root}/prefix/${file}")
    set(present TRUE)
  endif()
  check(present "The installed tree lacks ${file}")
endforeach()

# The default plume from the installed program, then from the same tree moved elsewhere.
foreach(prefix prefix moved)
  if(prefix STREQUAL "moved")
    file(RENAME "${root}/prefix" "${root}/moved")
  endif()
  execute_process(COMMAND "${root}/${prefix}/bin/kestrava-cli" run --workdir "${root}/work-${prefix}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(COMPARE EQUAL "${result}" "0" ran)
  check(ran "The installed kestrava-cli (${prefix}) failed (${result}):\n${out}\n${err}")
  string(FIND "${out}" "\nEthanol zone length (Le): 198 ft\n" le_at)
  string(COMPARE NOTEQUAL "${le_at}" "-1" le_found)
  check(le_found "The installed kestrava-cli (${prefix}) did not report Le = 198 ft:\n${out}")
  set(copied FALSE)
  if(EXISTS "${root}/work-${prefix}/input.csv")
    set(copied TRUE)
  endif()
  check(copied "The installed kestrava-cli (${prefix}) did not copy the shipped input.csv into its folder")
endforeach()

# Without its shipped folder the program refuses to start and says what is missing.
file(RENAME "${root}/moved/share/kestrava" "${root}/moved/share/kestrava-away")
execute_process(COMMAND "${root}/moved/bin/kestrava-cli" run --workdir "${root}/work-missing"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(COMPARE NOTEQUAL "${result}" "0" refused)
check(refused "kestrava-cli ran without its shipped files:\n${out}")
string(FIND "${err}" "shipped files are missing" said)
string(COMPARE NOTEQUAL "${said}" "-1" explained)
check(explained "kestrava-cli did not name the missing shipped folder:\n${err}")

file(REMOVE_RECURSE "${root}")
