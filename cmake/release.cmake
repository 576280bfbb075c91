# SPDX-License-Identifier: MIT
# The release is described once: its version is the project's, and the top
# entry of the Debian changelog must name the same one. That entry's date is
# the release's date, for the manual page.
#   VELMORA_RELEASE_DATE  the date of that entry, as YYYY-MM-DD
set(changelog ${CMAKE_SOURCE_DIR}/packaging/debian/changelog)
# An edit of the changelog configures the project again, and so is checked.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_lines)

list(GET changelog_lines 0 changelog_head)
if(NOT changelog_head MATCHES "^${PROJECT_NAME} \\(([^)]+)\\)")
  message(FATAL_ERROR "packaging/debian/changelog: no version in its first line")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "version ${PROJECT_VERSION} in CMakeLists.txt but ${CMAKE_MATCH_1} "
                      "in packaging/debian/changelog")
endif()

# The entry ends with its trailer line: " -- NAME <ADDRESS>  Fri, 18 Dec 2026 ...".
set(VELMORA_RELEASE_DATE)
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    if(month LESS 10)
      set(month 0${month})
    endif()
    if(day LESS 10)
      string(REGEX REPLACE "^0?" "0" day ${day})
    endif()
    set(VELMORA_RELEASE_DATE ${year}-${month}-${day})
    break()
  endif()
endforeach()
if(NOT VELMORA_RELEASE_DATE)
  message(FATAL_ERROR "packaging/debian/changelog: no trailer line in its top entry")
endif()
