# cmake -DSOURCE_DIR=<repository> -DLAYER_TABLE=<file> [-DGENERATED_DIR=<dir> -DGENERATED_COUNT=<n>]
#       -P check_layers.cmake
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
    # Nested folders that are libraries of their own are not part of this library.
    if(NOT file_owner STREQUAL library)
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
      # Beside the including file, or a system header; a generated header is checked like a
      # source header, by the folder of the library that owns it.
      if(NOT included MATCHES "/")
        continue()
      endif()
      if(NOT EXISTS ${SOURCE_DIR}/${included} AND NOT (GENERATED_DIR AND EXISTS ${GENERATED_DIR}/${included}))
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

# Every header the build generates belongs to a library (names/ or the game tables), and the build
# writes exactly the ones it lists: a header left behind by an old list would still compile.
if(GENERATED_DIR)
  file(GLOB_RECURSE generated RELATIVE ${GENERATED_DIR} ${GENERATED_DIR}/*.h)
  foreach(header IN LISTS generated)
    owner_of(${header} header_owner)
    if(NOT header_owner)
      list(APPEND failures "the generated ${header} belongs to no library")
    endif()
  endforeach()
  list(LENGTH generated generated_count)
  if(NOT generated_count EQUAL GENERATED_COUNT)
    list(APPEND failures "the build tree holds ${generated_count} generated headers, the build lists ${GENERATED_COUNT}")
  endif()
endif()

# The shell is one library in one folder per subsystem; a folder that grows past about 25 source
# files holds more than one subject and is split.
set(shell_folder_limit 25)
file(GLOB_RECURSE shell_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
set(shell_folders "")
foreach(file IN LISTS shell_files)
  get_filename_component(shell_folder ${file} DIRECTORY)
  list(APPEND shell_folders ${shell_folder})
  math(EXPR "files_in_${shell_folder}" "${files_in_${shell_folder}} + 1")
endforeach()
list(REMOVE_DUPLICATES shell_folders)

# The shell's subsystem folders, lowest first. A file of one includes the spine (app/'s root) and
# the folders below its own; what a lower folder needs of a higher one, the spine hands it (an
# interface the higher one implements, or a manager installed at start).
set(shell_folder_order drawing text sound collision objects input rooms save steam)
foreach(file IN LISTS shell_files)
  if(NOT file MATCHES "^app/([^/]+)/")
    continue()
  endif()
  set(own ${CMAKE_MATCH_1})
  list(FIND shell_folder_order ${own} own_rank)
  if(own_rank EQUAL -1)
    list(APPEND failures "app/${own} has no place in the shell's folder order")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"app/[^/\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"app/([^/\"]+)/.*$" "\\1" other "${line}")
    list(FIND shell_folder_order ${other} other_rank)
    if(other_rank GREATER own_rank)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
      list(APPEND failures "${file} includes ${included}, of a shell folder above app/${own}")
    endif()
  endforeach()
endforeach()
foreach(shell_folder IN LISTS shell_folders)
  if(files_in_${shell_folder} GREATER shell_folder_limit)
    list(APPEND failures "${shell_folder} holds ${files_in_${shell_folder}} source files, more than ${shell_folder_limit}")
  endif()
endforeach()

# A manager reaches the application and the other managers through what the application hands it
# (its context, its constructor's and setters' arguments). Only GML's built-ins, which GML calls
# with no object of their own, look the application up.
foreach(file IN LISTS shell_files)
  if(file MATCHES "^app/[^/]+/" AND NOT file MATCHES "_builtins\\.cpp$")
    file(STRINGS ${SOURCE_DIR}/${file} lookups REGEX "Application::GetInstance\\(")
    if(lookups)
      list(APPEND failures "${file} looks the application up; the application hands its managers what they need")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Layer rule broken:\n  ${text}")
endif()
list(LENGTH LIBRARIES count)
message(STATUS "${count} libraries keep to their layers")
