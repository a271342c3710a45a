# cmake -DSOURCE_DIR=<repository> -P check_game_code.cmake
# The rules of game code that the link and include check cannot see. In every game module's
# folder (game/<module>/, not the program's own game/vellmark.cpp):
#   - no header of the GL back end, the SDL platform or the framework, and no GL, EGL or SDL
#     header: game code reaches the engine through the runtime and the shell;
#   - no mutable C++ static or file-scope object: game state lives in GML variables, or saves and
#     replay hashes miss it. A definition that only wires the program together (filled once at
#     start, never part of the game's state) says so with "// wiring:" on its line.
# The demo's checks (game/demo) keep their own bookkeeping in statics on purpose: it is the
# checks' state, not the game's, and must stay out of the saves and hashes the checks compare.
cmake_minimum_required(VERSION 3.25)

set(failures "")
set(forbidden_includes "^engine/rendering/gl/|^engine/platform/sdl/|^engine/framework/|^SDL|^GL/|^EGL/|^epoxy/")
set(stateful_exempt "^game/demo/")

# Whether a line (a declaration at namespace scope, or one after "static") defines an object
# rather than declares or defines a function: an initialiser before any parenthesis, or a
# statement that does not end in a parameter list.
function(defines_object line out)
  set(result FALSE)
  string(FIND "${line}" "=" equals)
  string(FIND "${line}" "(" paren)
  string(FIND "${line}" "operator" operator)
  string(FIND "${line}" "//" comment)
  if(comment EQUAL -1)
    set(code "${line}")
  else()
    string(SUBSTRING "${line}" 0 ${comment} code)
  endif()
  string(STRIP "${code}" code)
  if(NOT operator EQUAL -1)
    set(result FALSE)
  elseif(NOT equals EQUAL -1 AND (paren EQUAL -1 OR equals LESS paren))
    set(result TRUE)
  elseif(code MATCHES ";$")
    string(REGEX REPLACE ";$" "" body "${code}")
    if(NOT body MATCHES "(\\)|const|override|noexcept|= *default|= *delete)$")
      set(result TRUE)
    endif()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/game/*/*.h ${SOURCE_DIR}/game/*/*.cpp)
foreach(file IN LISTS files)
  # One list element per line: the characters that mean something to a CMake list are masked
  # while the text is split and given back to each line.
  file(READ ${SOURCE_DIR}/${file} text)
  string(REPLACE ";" "@semicolon@" text "${text}")
  string(REPLACE "[" "@open@" text "${text}")
  string(REPLACE "]" "@close@" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REPLACE "@semicolon@" ";" line "${line}")
    string(REPLACE "@open@" "[" line "${line}")
    string(REPLACE "@close@" "]" line "${line}")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">]")
      set(included "${CMAKE_MATCH_1}")
      if(included MATCHES "${forbidden_includes}")
        list(APPEND failures "${file}:${number} includes ${included}: game code reaches the engine through the runtime and the shell")
      endif()
      continue()
    endif()
    if(file MATCHES "${stateful_exempt}" OR line MATCHES "// wiring:")
      continue()
    endif()
    set(candidate "")
    if(line MATCHES "^[ \t]*static[ \t]+(.*)$")
      set(declared "${CMAKE_MATCH_1}")
      # A static with a const or constexpr type holds no state.
      if(NOT declared MATCHES "^(const|constexpr|inline[ \t]+const|inline[ \t]+constexpr|thread_local[ \t]+const)[ \t]")
        set(candidate "${declared}")
      endif()
    elseif(line MATCHES "^[A-Za-z_]" AND NOT line MATCHES
           "^(const|constexpr|inline|using|typedef|namespace|struct|class|enum|union|template|extern|friend|static_assert|public|private|protected|case|default|return|alignas)[ \t:(<]")
      # Namespaces are not indented: a line at the margin is at namespace scope.
      set(candidate "${line}")
    endif()
    if(candidate)
      defines_object("${candidate}" object)
      if(object)
        string(STRIP "${line}" shown)
        string(REPLACE ";" "" shown "${shown}")
        list(APPEND failures "${file}:${number} defines mutable state outside GML variables: ${shown}")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Game code rule broken:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files of game code keep to its rules")
