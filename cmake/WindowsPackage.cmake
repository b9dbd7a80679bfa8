# The Windows program folder: the camera simulator beside the program, every
# DLL the two load (the cross-built libraries and the mingw runtime), and the
# folder zipped as <build>/drawdrill-win64.zip for a range PC.
find_program(DRAWDRILL_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
get_filename_component(_gcc_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                OUTPUT_VARIABLE _libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_libgcc_dir ${_libgcc} DIRECTORY)
set(_dll_search ${DRAWDRILL_WIN_PREFIX}/bin ${_libgcc_dir} /usr/x86_64-w64-mingw32/lib)
# The camera process and its own libraries (FFmpeg, OpenCV), when built.
set(_executables $<TARGET_FILE:drawdrill> $<TARGET_FILE:camsim>)
set(_runtime_depends drawdrill camsim)
if(TARGET drawcam)
  list(APPEND _dll_search ${DRAWDRILL_WIN_CAMERA_PREFIX}/bin)
  list(APPEND _executables $<TARGET_FILE:drawcam>)
  list(APPEND _runtime_depends drawcam)
endif()

set(_stamp ${CMAKE_BINARY_DIR}/drawdrill-runtime.stamp)
add_custom_command(OUTPUT ${_stamp}
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:camsim> ${DRAWDRILL_PROGRAM_DIR}/
                   COMMAND ${CMAKE_COMMAND} "-DEXECUTABLES=${_executables}"
                           "-DSEARCH=${_dll_search}" -DDEST=${DRAWDRILL_PROGRAM_DIR}
                           -DOBJDUMP=${DRAWDRILL_OBJDUMP}
                           -DSYSTEM_DLLS=${PROJECT_SOURCE_DIR}/cmake/WindowsSystemDlls.txt
                           -P ${PROJECT_SOURCE_DIR}/cmake/WindowsRuntime.cmake
                   COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
                   DEPENDS ${_runtime_depends} ${PROJECT_SOURCE_DIR}/cmake/WindowsRuntime.cmake
                           ${PROJECT_SOURCE_DIR}/cmake/WindowsSystemDlls.txt
                   COMMENT "program folder: camsim.exe and the DLLs" VERBATIM)
add_custom_target(drawdrill_runtime ALL DEPENDS ${_stamp})
add_dependencies(drawdrill_runtime drawdrill_data)

# Tests run from <build>/tests under Wine, which finds DLLs beside the
# executable or on WINEPATH; the test command sets WINEPATH to this list.
string(REPLACE ";" "\n" _search_text "${_dll_search}")
file(WRITE ${CMAKE_BINARY_DIR}/dll-search.txt "${_search_text}\n")

set(DRAWDRILL_ZIP ${CMAKE_BINARY_DIR}/drawdrill-win64.zip)
add_custom_target(drawdrill_zip ALL
                  COMMAND ${CMAKE_COMMAND} -DFOLDER=${DRAWDRILL_PROGRAM_DIR} -DZIP=${DRAWDRILL_ZIP}
                          -P ${PROJECT_SOURCE_DIR}/cmake/WindowsZip.cmake
                  BYPRODUCTS ${DRAWDRILL_ZIP}
                  COMMENT "drawdrill-win64.zip" VERBATIM)
add_dependencies(drawdrill_zip drawdrill_runtime)
