# The program's version from git: the text `git describe --tags --always
# --dirty` gives ("v1.2-5-gabc1234", or the commit alone without a tag), and
# four numbers for the Windows version resource and manifest: the tag's
# major and minor (0.0 without one), the commits since it (since the start
# without one), 0. A tree without git is version 0.0.0.0, "unknown".
#   DRAWDRILL_VERSION_TEXT, DRAWDRILL_VERSION_DOTTED, DRAWDRILL_VERSION_COMMAS
set(DRAWDRILL_VERSION_TEXT unknown)
set(_major 0)
set(_minor 0)
set(_count 0)
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --always --dirty
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE _describe
                  RESULT_VARIABLE _status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_status EQUAL 0 AND _describe)
    set(DRAWDRILL_VERSION_TEXT ${_describe})
    if(_describe MATCHES "^v?([0-9]+)\\.([0-9]+)")
      set(_major ${CMAKE_MATCH_1})
      set(_minor ${CMAKE_MATCH_2})
      if(_describe MATCHES "-([0-9]+)-g[0-9a-f]+")
        set(_count ${CMAKE_MATCH_1})
      endif()
    else()
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE _count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    # A new commit configures again, so the version follows it.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --symbolic-full-name HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE _branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    foreach(_ref HEAD ${_branch})
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path ${_ref}
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE _path
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(_path AND EXISTS ${_path})
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_path})
      endif()
    endforeach()
  endif()
endif()
if(NOT _count MATCHES "^[0-9]+$")
  set(_count 0)
endif()
# A resource's version numbers are 16 bits each.
if(_count GREATER 65535)
  set(_count 65535)
endif()
set(DRAWDRILL_VERSION_DOTTED ${_major}.${_minor}.${_count}.0)
set(DRAWDRILL_VERSION_COMMAS ${_major},${_minor},${_count},0)
# A build from a tree with changes that are not committed says so.
set(DRAWDRILL_VERSION_FLAGS 0)
if(DRAWDRILL_VERSION_TEXT MATCHES "-dirty$")
  set(DRAWDRILL_VERSION_FLAGS VS_FF_PRIVATEBUILD)
endif()
