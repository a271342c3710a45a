# cmake -DSOURCE_DIR=<repository> -DLAYER_TABLE=<file> -P check_layers.cmake
# Fails when a library links a library of a higher layer or, through others, itself, or when one
# of its files includes a header of a library it does not stand on (its own folder and the
# libraries it links, directly or through them). LAYER_TABLE (written at configure time) names
# each library's folder, rank in the layer order and directly linked libraries.
cmake_minimum_required(VERSION 3.25)
include(${LAYER_TABLE})

set(failures "")

# Every library it stands on, through the libraries it links.
function(stands_on library out)
  set(seen "")
  set(pending ${${library}_DEPS})
  while(pending)
    list(POP_FRONT pending next)
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND pending ${${next}_DEPS})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The library whose folder holds a path: the longest folder that is a prefix of it.
function(owner_of path out)
  set(best "")
  set(best_length 0)
  foreach(library IN LISTS LIBRARIES)
    set(folder ${${library}_FOLDER})
    string(LENGTH "${folder}" length)
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${library})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

foreach(library IN LISTS LIBRARIES)
  set(folder ${${library}_FOLDER})
  foreach(dep IN LISTS ${library}_DEPS)
    if(${dep}_RANK GREATER ${library}_RANK)
      list(APPEND failures "${library} (${folder}) links ${dep} (${${dep}_FOLDER}), a layer above it")
    endif()
  endforeach()

  stands_on(${library} below)
  # A cycle needs a library repeated on every link line that holds it.
  if(library IN_LIST below)
    list(APPEND failures "${library} (${folder}) stands on itself through the libraries it links")
  endif()
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    owner_of(${file} file_owner)
    # Nested folders that are libraries of their own, and the program's entry file, are not
    # part of this library.
    if(NOT file_owner STREQUAL library OR file STREQUAL "app/vellmark.cpp")
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
      # Beside the including file, or generated into the build tree.
      if(NOT included MATCHES "/" OR NOT EXISTS ${SOURCE_DIR}/${included})
        continue()
      endif()
      owner_of(${included} included_owner)
      if(included_owner STREQUAL library OR included_owner IN_LIST below)
        continue()
      endif()
      if(NOT included_owner)
        list(APPEND failures "${file} includes ${included}, which belongs to no library")
      elseif(${included_owner}_RANK GREATER ${library}_RANK)
        list(APPEND failures "${file} includes ${included} of ${${included_owner}_FOLDER}, a layer above ${folder}")
      else()
        list(APPEND failures "${file} includes ${included} of ${${included_owner}_FOLDER}, which ${library} does not link")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Layer rule broken:\n  ${text}")
endif()
list(LENGTH LIBRARIES count)
message(STATUS "${count} libraries keep to their layers")
