# The libraries of the Windows build, from the folder scripts/windows-deps.sh
# fills (DRAWDRILL_WIN_PREFIX), under the same target names the Linux build
# gets from pkg-config, so the folders' CMakeLists.txt stay the same.
if(NOT DRAWDRILL_WIN_PREFIX OR NOT EXISTS ${DRAWDRILL_WIN_PREFIX}/.complete)
  message(FATAL_ERROR "DRAWDRILL_WIN_PREFIX must name the libraries scripts/windows-deps.sh built")
endif()
set(DRAWDRILL_WIN_PREFIX ${DRAWDRILL_WIN_PREFIX} CACHE PATH "Windows libraries (scripts/windows-deps.sh)")

# A changed recipe builds the libraries into a new folder; what an earlier
# configure found in the old one (import libraries, GoogleTest's package)
# is forgotten, or the build would go on linking the old set.
# (A cache from before this rule knows the old folder by SDL's library.)
set(_old_prefix "")
if(DEFINED CACHE{DRAWDRILL_WIN_PREFIX_USED})
  set(_old_prefix ${DRAWDRILL_WIN_PREFIX_USED})
elseif(DEFINED CACHE{DRAWDRILL_WIN_LIB_SDL2} AND DRAWDRILL_WIN_LIB_SDL2)
  get_filename_component(_old_prefix ${DRAWDRILL_WIN_LIB_SDL2} DIRECTORY)
  get_filename_component(_old_prefix ${_old_prefix} DIRECTORY)
endif()
if(_old_prefix AND NOT _old_prefix STREQUAL DRAWDRILL_WIN_PREFIX)
  get_cmake_property(_entries CACHE_VARIABLES)
  foreach(_entry IN LISTS _entries)
    get_property(_value CACHE ${_entry} PROPERTY VALUE)
    string(FIND "${_value}" "${_old_prefix}" _at)
    if(_at GREATER_EQUAL 0)
      unset(${_entry} CACHE)
    endif()
  endforeach()
endif()
set(DRAWDRILL_WIN_PREFIX_USED ${DRAWDRILL_WIN_PREFIX} CACHE INTERNAL "The library folder the cached finds come from")

# Libraries a test declares by their plain name (vorbisenc), and the
# header-only ones (utfcpp), found where Linux finds them in /usr/include.
link_directories(${DRAWDRILL_WIN_PREFIX}/lib)
include_directories(SYSTEM ${DRAWDRILL_WIN_PREFIX}/include)

# drawdrill_windows_library(NAME LIBS lib... [INCLUDES dir...] [DEFINES def...])
function(drawdrill_windows_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;DEFINES" ${ARGN})
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  set(files "")
  foreach(lib IN LISTS ARG_LIBS)
    find_library(DRAWDRILL_WIN_LIB_${lib} NAMES ${lib} PATHS ${DRAWDRILL_WIN_PREFIX}/lib
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT DRAWDRILL_WIN_LIB_${lib})
      message(FATAL_ERROR "${lib} is missing from ${DRAWDRILL_WIN_PREFIX}/lib")
    endif()
    list(APPEND files ${DRAWDRILL_WIN_LIB_${lib}})
  endforeach()
  set(includes ${DRAWDRILL_WIN_PREFIX}/include)
  foreach(dir IN LISTS ARG_INCLUDES)
    list(APPEND includes ${DRAWDRILL_WIN_PREFIX}/include/${dir})
  endforeach()
  set_target_properties(PkgConfig::${name} PROPERTIES
                        INTERFACE_LINK_LIBRARIES "${files}"
                        INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                        INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

# The program keeps its own main(): no SDL2main.
drawdrill_windows_library(SDL2 LIBS SDL2 INCLUDES SDL2 DEFINES SDL_MAIN_HANDLED)
drawdrill_windows_library(GLEW LIBS glew32)
add_library(PkgConfig::GL INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::GL PROPERTIES INTERFACE_LINK_LIBRARIES opengl32)
drawdrill_windows_library(PNG LIBS png16)
drawdrill_windows_library(ZLIB LIBS zlib)
drawdrill_windows_library(OPENAL LIBS OpenAL32)
drawdrill_windows_library(VORBISFILE LIBS vorbisfile vorbis ogg)
drawdrill_windows_library(TINYXML2 LIBS tinyxml2)
set(DRAWDRILL_STB_INCLUDE ${DRAWDRILL_WIN_PREFIX}/include/stb)
