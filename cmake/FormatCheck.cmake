# Fails when a C++ source of the tree differs from what clang-format makes of
# it with the project's .clang-format. Run as a test: cmake -DROOT=<tree> -P.
file(GLOB_RECURSE sources
     ${ROOT}/os/*.h ${ROOT}/os/*.cpp ${ROOT}/config/*.h ${ROOT}/config/*.cpp
     ${ROOT}/shot/*.h ${ROOT}/shot/*.cpp ${ROOT}/translations/*.h ${ROOT}/translations/*.cpp
     ${ROOT}/framework/*.h ${ROOT}/framework/*.cpp ${ROOT}/drill/*.h ${ROOT}/drill/*.cpp
     ${ROOT}/gui/*.h ${ROOT}/gui/*.cpp ${ROOT}/screens/*.h ${ROOT}/screens/*.cpp
     ${ROOT}/app/*.h ${ROOT}/app/*.cpp ${ROOT}/log/*.h ${ROOT}/log/*.cpp ${ROOT}/camera/*.h ${ROOT}/camera/*.cpp ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp
     ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
                RESULT_VARIABLE result ERROR_VARIABLE diagnostics)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Sources differ from clang-format's output (run clang-format -i on them):\n${diagnostics}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources formatted as clang-format makes them")
