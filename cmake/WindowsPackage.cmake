# The Windows program folder: the camera simulator beside the program, every
# DLL the two load (the cross-built libraries and the mingw runtime), and the
# folder zipped as <build>/drawdrill-win64.zip for a range PC: every binary
# stripped (the debug information in <build>/drawdrill-debug/, zipped as
# drawdrill-win64-debug.zip), the licence texts of what it ships in
# licenses/, and README.txt for the range PC.
find_program(DRAWDRILL_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
find_program(DRAWDRILL_OBJCOPY NAMES x86_64-w64-mingw32-objcopy REQUIRED)
set(DRAWDRILL_DEBUG_DIR ${CMAKE_BINARY_DIR}/drawdrill-debug)
# The range PC's README, with its version, in Notepad's line ends.
include(${PROJECT_SOURCE_DIR}/cmake/Version.cmake)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/README.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
get_filename_component(_gcc_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                OUTPUT_VARIABLE _libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_libgcc_dir ${_libgcc} DIRECTORY)
set(_dll_search ${DRAWDRILL_WIN_PREFIX}/bin ${_libgcc_dir} /usr/x86_64-w64-mingw32/lib)
# The camera process and its own libraries (FFmpeg, OpenCV), when built.
set(_executables $<TARGET_FILE:drawdrill> $<TARGET_FILE:camsim>)
set(_runtime_depends drawdrill camsim)
set(_camera_licences)
# 9 MB: what a range PC's zip may weigh; the camera process's FFmpeg and
# OpenCV add about 5 MB of their own to that.
set(_zip_limit 9000000)
if(TARGET drawcam)
  list(APPEND _dll_search ${DRAWDRILL_WIN_CAMERA_PREFIX}/bin)
  list(APPEND _executables $<TARGET_FILE:drawcam>)
  list(APPEND _runtime_depends drawcam)
  set(_zip_limit 14000000)
  set(_licences ${DRAWDRILL_WIN_CAMERA_PREFIX}/licenses)
  set(_camera_licences
      COMMAND ${CMAKE_COMMAND} -E make_directory ${DRAWDRILL_PROGRAM_DIR}/licenses/ffmpeg
              ${DRAWDRILL_PROGRAM_DIR}/licenses/opencv
      COMMAND ${CMAKE_COMMAND} -E copy ${_licences}/ffmpeg-COPYING.LGPLv2.1.txt
              ${DRAWDRILL_PROGRAM_DIR}/licenses/ffmpeg/COPYING.LGPLv2.1
      COMMAND ${CMAKE_COMMAND} -E copy ${_licences}/ffmpeg-copyright.txt ${DRAWDRILL_PROGRAM_DIR}/licenses/ffmpeg/copyright
      COMMAND ${CMAKE_COMMAND} -E copy ${_licences}/opencv-LICENSE.txt ${DRAWDRILL_PROGRAM_DIR}/licenses/opencv/LICENSE
      COMMAND ${CMAKE_COMMAND} -E copy ${_licences}/opencv-copyright.txt
              ${DRAWDRILL_PROGRAM_DIR}/licenses/opencv/copyright)
endif()

set(_stamp ${CMAKE_BINARY_DIR}/drawdrill-runtime.stamp)
add_custom_command(OUTPUT ${_stamp}
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:camsim> ${DRAWDRILL_PROGRAM_DIR}/
                   COMMAND ${CMAKE_COMMAND} "-DEXECUTABLES=${_executables}"
                           "-DSEARCH=${_dll_search}" -DDEST=${DRAWDRILL_PROGRAM_DIR}
                           -DOBJDUMP=${DRAWDRILL_OBJDUMP}
                           -DSYSTEM_DLLS=${PROJECT_SOURCE_DIR}/cmake/WindowsSystemDlls.txt
                           -P ${PROJECT_SOURCE_DIR}/cmake/WindowsRuntime.cmake
                   COMMAND ${CMAKE_COMMAND} -DFOLDER=${DRAWDRILL_PROGRAM_DIR} -DDEBUG=${DRAWDRILL_DEBUG_DIR}
                           -DOBJCOPY=${DRAWDRILL_OBJCOPY} -DOBJDUMP=${DRAWDRILL_OBJDUMP}
                           -P ${PROJECT_SOURCE_DIR}/cmake/WindowsStrip.cmake
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${DRAWDRILL_PROGRAM_DIR}/licenses
                   COMMAND ${CMAKE_COMMAND} -E copy_directory ${DRAWDRILL_WIN_PREFIX}/share/licenses/drawdrill
                           ${DRAWDRILL_PROGRAM_DIR}/licenses
                   ${_camera_licences}
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/README.txt ${DRAWDRILL_PROGRAM_DIR}/README.txt
                   COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
                   DEPENDS ${_runtime_depends} ${PROJECT_SOURCE_DIR}/cmake/WindowsRuntime.cmake
                           ${PROJECT_SOURCE_DIR}/cmake/WindowsSystemDlls.txt
                           ${PROJECT_SOURCE_DIR}/cmake/WindowsStrip.cmake ${CMAKE_BINARY_DIR}/README.txt
                   COMMENT "program folder: camsim.exe and the DLLs" VERBATIM)
add_custom_target(drawdrill_runtime ALL DEPENDS ${_stamp})
add_dependencies(drawdrill_runtime drawdrill_data)

# Tests run from <build>/tests under Wine, which finds DLLs beside the
# executable or on WINEPATH; the test command sets WINEPATH to this list.
string(REPLACE ";" "\n" _search_text "${_dll_search}")
file(WRITE ${CMAKE_BINARY_DIR}/dll-search.txt "${_search_text}\n")

set(DRAWDRILL_ZIP ${CMAKE_BINARY_DIR}/drawdrill-win64.zip)
set(DRAWDRILL_DEBUG_ZIP ${CMAKE_BINARY_DIR}/drawdrill-win64-debug.zip)
add_custom_target(drawdrill_zip ALL
                  COMMAND ${CMAKE_COMMAND} -DFOLDER=${DRAWDRILL_PROGRAM_DIR} -DZIP=${DRAWDRILL_ZIP}
                          -DMAX_BYTES=${_zip_limit} -P ${PROJECT_SOURCE_DIR}/cmake/WindowsZip.cmake
                  COMMAND ${CMAKE_COMMAND} -DFOLDER=${DRAWDRILL_DEBUG_DIR} -DZIP=${DRAWDRILL_DEBUG_ZIP}
                          -P ${PROJECT_SOURCE_DIR}/cmake/WindowsZip.cmake
                  BYPRODUCTS ${DRAWDRILL_ZIP} ${DRAWDRILL_DEBUG_ZIP}
                  COMMENT "drawdrill-win64.zip and drawdrill-win64-debug.zip" VERBATIM)
add_dependencies(drawdrill_zip drawdrill_runtime)
