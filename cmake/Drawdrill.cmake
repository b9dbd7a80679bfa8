# Shared build rules: warnings, sanitizers, and the one-library-per-folder helper.

set(DRAWDRILL_WARNINGS -Wall -Wextra)
if(DRAWDRILL_WERROR)
  list(APPEND DRAWDRILL_WARNINGS -Werror)
endif()

if(DRAWDRILL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(DRAWDRILL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DRAWDRILL_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)

# The operating-system backend folder a library takes beside its own sources.
if(WIN32)
  set(DRAWDRILL_BACKEND win32)
else()
  set(DRAWDRILL_BACKEND posix)
endif()

# drawdrill_library(NAME [DEPS dep...] [EXCLUDE file...] [ONLY file...])
# One static library per subsystem folder, made of every .cpp in the folder and
# in its backend folder, posix/ or win32/ (less EXCLUDE), or of the ONLY files that exist.
# A library without sources yet is an INTERFACE library, so dependants can
# already name it.
function(drawdrill_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;ONLY" ${ARGN})
  if(ARG_ONLY)
    set(sources "")
    foreach(file IN LISTS ARG_ONLY)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
        list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      endif()
    endforeach()
  else()
    file(GLOB sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${DRAWDRILL_BACKEND}/*.cpp)
    foreach(file IN LISTS ARG_EXCLUDE)
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${DRAWDRILL_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# drawdrill_executable(NAME SOURCES src... DEPS dep...)
function(drawdrill_executable name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${DRAWDRILL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(ARG_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
  endif()
endfunction()

# System libraries, found once for the whole tree: from pkg-config on Linux,
# from the cross-built set in the Windows build.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsLibraries.cmake)
else()
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
  pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET GLOBAL glew)
  pkg_check_modules(GL REQUIRED IMPORTED_TARGET GLOBAL gl)
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
  pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET GLOBAL zlib)
  pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET GLOBAL openal)
  pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET GLOBAL vorbisfile)
  pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET GLOBAL tinyxml2)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET GLOBAL x11)
endif()
find_package(Threads REQUIRED)
# stb_truetype and utfcpp are header-only Debian packages.
if(NOT WIN32)
  set(DRAWDRILL_STB_INCLUDE /usr/include/stb)
endif()
