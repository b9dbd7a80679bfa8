# Script mode: zips the program folder FOLDER as ZIP, the folder itself the
# archive's top entry. What a run of the program leaves in its folder (the
# options it saved, its log, a shader's error file) stays out.
# With MAX_BYTES, a larger archive is an error: the zip is meant to be
# carried to a range PC on whatever medium is at hand.
#   cmake -DFOLDER=<build>/drawdrill -DZIP=<build>/drawdrill-win64.zip [-DMAX_BYTES=n] -P WindowsZip.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(parent ${FOLDER} DIRECTORY)
get_filename_component(name ${FOLDER} NAME)
file(GLOB_RECURSE files RELATIVE ${parent} ${FOLDER}/*)
list(FILTER files EXCLUDE REGEX "^${name}/(Options/|Results/|Log\\.html$)")
list(FILTER files EXCLUDE REGEX "\\.err$")
list(SORT files)
file(REMOVE ${ZIP}.tmp)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP}.tmp --format=zip --mtime=2000-01-01 -- ${files}
                WORKING_DIRECTORY ${parent} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot write ${ZIP}")
endif()
if(MAX_BYTES)
  file(SIZE ${ZIP}.tmp size)
  if(size GREATER MAX_BYTES)
    message(FATAL_ERROR "${ZIP} would be ${size} bytes, more than ${MAX_BYTES}")
  endif()
endif()
file(RENAME ${ZIP}.tmp ${ZIP})
