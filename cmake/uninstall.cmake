# SPDX-License-Identifier: MIT
# Undoes the last install, as its record (cmake/install_record.cmake) lists
# it: removes the files it put in place, then the folders it made once they
# are empty, deepest first, and no other folder. The record names its paths
# without DESTDIR: a staged install is removed with the same DESTDIR, and with
# another the record is refused. The record is removed with the install.
# usage: [DESTDIR=FOLDER] cmake -P cmake/uninstall.cmake build/release/install_record.txt
cmake_minimum_required(VERSION 3.25)
set(record ${CMAKE_ARGV3})
if(NOT record)
  message(FATAL_ERROR "usage: cmake -P cmake/uninstall.cmake INSTALL_RECORD")
endif()
if(NOT EXISTS ${record})
  message(FATAL_ERROR "${record}: not there; nothing is installed from this tree")
endif()
file(STRINGS ${record} lines)
list(GET lines 0 destdir)
if(NOT destdir MATCHES "^destdir ")
  message(FATAL_ERROR "${record}: not an install record")
endif()
string(SUBSTRING "${destdir}" 8 -1 destdir)
if(NOT destdir STREQUAL "$ENV{DESTDIR}")
  message(FATAL_ERROR "${record}: the last install was made with DESTDIR=${destdir}; "
                      "remove it with that DESTDIR")
endif()
set(folders)
foreach(line IN LISTS lines)
  if(line MATCHES "^file (.*)$")
    set(file "$ENV{DESTDIR}${CMAKE_MATCH_1}")
    if(EXISTS ${file} OR IS_SYMLINK ${file})
      message(STATUS "Removing: ${file}")
      file(REMOVE ${file})
    endif()
  elseif(line MATCHES "^folder (.*)$")
    list(APPEND folders "${CMAKE_MATCH_1}")
  endif()
endforeach()
# Deepest first: a folder inside another sorts after it.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  string(REGEX REPLACE "(.)/$" "\\1" folder "$ENV{DESTDIR}${folder}")
  file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}" AND NOT left)
    message(STATUS "Removing: ${folder}")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
file(REMOVE ${record})
