# Builds the two probes of the platform's boundary with what a program module gets: the one
# that includes every platform API header must build, the one that includes <QWidget> must
# fail for the missing header and nothing else.
# Usage: cmake -DBUILD_DIR=<build folder> -P check.cmake
function(build_probe target result output)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

build_probe(kestrov_probe_platform_api rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The probe that includes only the platform's API does not build:\n${out}")
endif()

build_probe(kestrov_probe_qt rc out)
if(rc EQUAL 0)
  message(FATAL_ERROR "A module above the platform compiled #include <QWidget>: Qt leaks out of the platform.")
endif()
if(NOT out MATCHES "QWidget'?:? (No such file or directory|file not found)")
  message(FATAL_ERROR "The Qt probe failed, but not for want of <QWidget>:\n${out}")
endif()
message(STATUS "Qt is out of reach above the platform; the platform's API headers build without it.")
