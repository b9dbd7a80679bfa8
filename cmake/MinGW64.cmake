# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the -posix
# thread model, so std::thread and std::mutex work).
#   -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW64.cmake -DDRAWDRILL_WIN_PREFIX=<libraries>
# DRAWDRILL_WIN_PREFIX is the folder scripts/windows-deps.sh prints: the
# Windows builds of the libraries the program links.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects read this file again; hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DRAWDRILL_WIN_PREFIX)
if(NOT DRAWDRILL_WIN_PREFIX AND DEFINED ENV{DRAWDRILL_WIN_PREFIX})
  set(DRAWDRILL_WIN_PREFIX $ENV{DRAWDRILL_WIN_PREFIX})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
if(DRAWDRILL_WIN_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${DRAWDRILL_WIN_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${DRAWDRILL_WIN_PREFIX})
  # pkg-config sees only the Windows libraries, never the host's.
  set(ENV{PKG_CONFIG_LIBDIR} ${DRAWDRILL_WIN_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and tools built here run under Wine.
find_program(DRAWDRILL_WINE NAMES wine wine64)
if(DRAWDRILL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DRAWDRILL_WINE})
endif()
