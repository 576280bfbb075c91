# SPDX-License-Identifier: MIT
# Included by the install script. Records what an install makes, for make
# uninstall (cmake/uninstall.cmake): the folders that were not there before it
# and the files it put in place. The record's first two lines name where the
# install went (DESTDIR and the prefix); its paths, like the install
# manifest's, are without DESTDIR. A package's install by cpack into its
# staging folder is not recorded, and leaves the record as it was.

# Called before anything is installed: the folders named (relative to the
# prefix, or absolute), and each parent of theirs, that are not there yet. An
# earlier install to the same place made those of its recorded folders that
# are still there.
function(velmora_record_folders record)
  get_property(role GLOBAL PROPERTY CMAKE_ROLE)
  if(role STREQUAL "CPACK")
    return()
  endif()
  set(destination "destdir $ENV{DESTDIR}" "prefix ${CMAKE_INSTALL_PREFIX}")
  set(made)
  if(EXISTS ${record})
    file(STRINGS ${record} lines)
    list(SUBLIST lines 0 2 previous)
    if(previous STREQUAL destination)
      foreach(line IN LISTS lines)
        if(line MATCHES "^folder (.*)$")
          if(IS_DIRECTORY "$ENV{DESTDIR}${CMAKE_MATCH_1}")
            list(APPEND made "${CMAKE_MATCH_1}")
          endif()
        endif()
      endforeach()
    endif()
  endif()
  foreach(folder IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${folder}")
      set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
    cmake_path(NORMAL_PATH folder)
    string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
    while(NOT EXISTS "$ENV{DESTDIR}${folder}")
      list(APPEND made "${folder}")
      get_filename_component(parent "${folder}" DIRECTORY)
      if(parent STREQUAL folder)
        break()
      endif()
      set(folder "${parent}")
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES made)
  list(JOIN destination "\n" text)
  string(APPEND text "\n")
  foreach(folder IN LISTS made)
    string(APPEND text "folder ${folder}\n")
  endforeach()
  file(WRITE ${record} "${text}")
endfunction()

# Called once everything is installed: the files installed.
function(velmora_record_files record)
  get_property(role GLOBAL PROPERTY CMAKE_ROLE)
  if(role STREQUAL "CPACK")
    return()
  endif()
  set(text)
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    string(APPEND text "file ${file}\n")
  endforeach()
  file(APPEND ${record} "${text}")
endfunction()
