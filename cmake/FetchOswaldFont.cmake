# Fetches the drill's typeface, Oswald Bold (SIL Open Font License), once into
# the build tree and installs it with its licence into the program folder.
# Debian does not package it; the npm package below carries it. The download
# happens only while the packed archive is missing from WORK_DIR, so a rebuild
# needs no network. The font file is checked against a pinned SHA-256 before
# it is installed.
#
#   cmake -DWORK_DIR=<build>/_downloads/oswald -DFONT_DIR=<program>/res/Fonts -P FetchOswaldFont.cmake

set(package "@expo-google-fonts/oswald")
set(version "0.4.2")
set(archive "${WORK_DIR}/expo-google-fonts-oswald-${version}.tgz")
set(member "package/700Bold/Oswald_700Bold.ttf")
set(licence_member "package/LICENSE_FONT")
set(expected_sha256 "21843a0ccca2e97030da1330961646510ed6e9b8bb39620974c1195b9803034a")

if(NOT WORK_DIR OR NOT FONT_DIR)
  message(FATAL_ERROR "FetchOswaldFont: WORK_DIR and FONT_DIR must be given")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}" "${FONT_DIR}")

if(NOT EXISTS "${archive}")
  find_program(NPM npm)
  if(NOT NPM)
    message(FATAL_ERROR "FetchOswaldFont: npm is needed once to fetch ${package}@${version} (apt-get install npm)")
  endif()
  execute_process(COMMAND "${NPM}" pack "${package}@${version}" --silent
                  WORKING_DIRECTORY "${WORK_DIR}"
                  RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0 OR NOT EXISTS "${archive}")
    file(REMOVE "${archive}")
    message(FATAL_ERROR "FetchOswaldFont: npm pack ${package}@${version} failed (${result})")
  endif()
endif()

file(REMOVE_RECURSE "${WORK_DIR}/package")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xzf "${archive}" "${member}" "${licence_member}"
                WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK_DIR}/${member}")
  message(FATAL_ERROR "FetchOswaldFont: ${archive} does not hold ${member}")
endif()

file(SHA256 "${WORK_DIR}/${member}" actual_sha256)
if(NOT actual_sha256 STREQUAL expected_sha256)
  # A changed archive is not trusted; fetch it again after checking why.
  file(REMOVE "${archive}")
  message(FATAL_ERROR "FetchOswaldFont: ${member} has SHA-256 ${actual_sha256}, expected ${expected_sha256}")
endif()

if(EXISTS "${WORK_DIR}/${licence_member}")
  file(COPY_FILE "${WORK_DIR}/${licence_member}" "${FONT_DIR}/Oswald-OFL.txt")
else()
  message(FATAL_ERROR "FetchOswaldFont: the package carries no font licence")
endif()
# The font goes last: its presence tells the build the step is complete.
file(COPY_FILE "${WORK_DIR}/${member}" "${FONT_DIR}/Oswald-Bold.ttf")
