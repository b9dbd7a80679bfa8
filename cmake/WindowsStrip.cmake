# Script mode: takes the debug information and symbols out of every .exe and
# .dll in FOLDER into DEBUG/<name>.debug and leaves a debug link in the file,
# so the shipped folder is lean and a debugger given DEBUG still finds
# everything. A file that already links to its debug file is left alone, so
# the step may run again over the same folder.
#   cmake -DFOLDER=dir -DDEBUG=dir -DOBJCOPY=tool -DOBJDUMP=tool -P WindowsStrip.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var FOLDER DEBUG OBJCOPY OBJDUMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "WindowsStrip.cmake needs -D${var}=")
  endif()
endforeach()
file(MAKE_DIRECTORY ${DEBUG})
file(GLOB binaries ${FOLDER}/*.exe ${FOLDER}/*.dll)
foreach(file IN LISTS binaries)
  get_filename_component(name ${file} NAME)
  execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE sections RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${file}")
  endif()
  if(sections MATCHES "\\.gnu_debuglink")
    continue()
  endif()
  set(debug ${DEBUG}/${name}.debug)
  # The link names the debug file only; it is looked for beside the binary
  # or in a debugger's debug folder.
  execute_process(COMMAND ${OBJCOPY} --only-keep-debug ${file} ${debug} RESULT_VARIABLE s1)
  execute_process(COMMAND ${OBJCOPY} --strip-all ${file} RESULT_VARIABLE s2)
  execute_process(COMMAND ${OBJCOPY} --add-gnu-debuglink=${debug} ${file} RESULT_VARIABLE s3)
  if(NOT (s1 EQUAL 0 AND s2 EQUAL 0 AND s3 EQUAL 0))
    message(FATAL_ERROR "cannot strip ${file}")
  endif()
endforeach()
