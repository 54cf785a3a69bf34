# Installs the build into a fresh prefix, builds examples/run_site against the installed CMake
# package (find_package(Kestrava)), runs it and checks the default site's results.
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree> -DGENERATOR=<generator>
#         -DCXX=<compiler> -P LibraryPackageTest.cmake
set(base "$ENV{TMPDIR}")
if(NOT base)
  set(base /tmp)
endif()
string(RANDOM LENGTH 10 tag)
set(root "${base}/kestrava-library-test-${tag}")
file(REMOVE_RECURSE "${root}")

function(check condition what)
  if(NOT ${condition})
    file(REMOVE_RECURSE "${root}")
    message(FATAL_ERROR "${what}")
  endif()
endfunction()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(COMPARE EQUAL "${result}" "0" ok)
  check(ok "${what} failed (${result}):\n${out}\n${err}")
  set(output "${out}" PARENT_SCOPE)
endfunction()

run("cmake --install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${root}/prefix")
foreach(file include/kestrava/kestrava.h lib/cmake/Kestrava/KestravaConfig.cmake)
  set(present FALSE)
  if(EXISTS "${root}/prefix/${file}")
    set(present TRUE)
  endif()
  check(present "The installed tree lacks ${file}")
endforeach()

run("Configuring the example against the installed package"
  ${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples/run_site" -B "${root}/example" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${root}/prefix)
run("Building the example" ${CMAKE_COMMAND} --build "${root}/example")
run("The example" "${root}/example/run_site")

foreach(line "ethanol_zone_length = 198 ft" "plume_length = 697 ft" "plume_area = 174400 sq ft"
             "stop = source-decay-too-high")
  string(FIND "${output}" "${line}" at)
  string(COMPARE NOTEQUAL "${at}" "-1" found)
  check(found "The example did not print '${line}':\n${output}")
endforeach()

file(REMOVE_RECURSE "${root}")
