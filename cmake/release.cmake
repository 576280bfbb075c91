# SPDX-License-Identifier: MIT
# The release is described once: its version is the project's, and the top
# entry of the Debian changelog must name the same one. That entry's date is
# the release's date, for the manual page.
#   VELMORA_RELEASE_DATE  the date of that entry, as YYYY-MM-DD
# Also run alone by a test:
#   cmake -DPROJECT_NAME=NAME -DPROJECT_VERSION=VERSION -P cmake/release.cmake
get_filename_component(changelog ${CMAKE_CURRENT_LIST_DIR}/../packaging/debian/changelog ABSOLUTE)
if(CMAKE_PROJECT_NAME)
  # An edit of the changelog configures the project again, and so is checked.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
endif()
file(READ ${changelog} changelog_text)

if(NOT changelog_text MATCHES "^${PROJECT_NAME} \\(([^)]+)\\)")
  message(FATAL_ERROR "packaging/debian/changelog: no version in its first line")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "version ${PROJECT_VERSION} in CMakeLists.txt but ${CMAKE_MATCH_1} "
                      "in packaging/debian/changelog")
endif()

# The entry ends with its trailer line: " -- NAME <ADDRESS>  Fri, 18 Dec 2026 ...".
if(NOT changelog_text MATCHES
   "\n -- [^\n]*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/debian/changelog: no trailer line in its top entry")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
if(month LESS 0)
  message(FATAL_ERROR "packaging/debian/changelog: no month ${CMAKE_MATCH_2}")
endif()
math(EXPR month "${month} + 1")
foreach(part month day)
  math(EXPR ${part} "${${part}}")  # "05" and "5" alike
  if(${part} LESS 10)
    set(${part} 0${${part}})
  endif()
endforeach()
set(VELMORA_RELEASE_DATE ${year}-${month}-${day})
