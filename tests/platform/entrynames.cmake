# An entry header declares what its callers use: reads the names an entry header declares at its
# top level (classes, structs, enums, aliases, functions) and fails, naming each, when a name is
# used by no file outside its library's folder. Names the header's own inline and template code
# needs (the callers instantiate that code) are listed below with the reason, and are checked to
# be used by the header indeed.
#   cmake -DSOURCE=<tree> -DHEADER=<entry header> -P entrynames.cmake
cmake_minimum_required(VERSION 3.25)

# Needed by the header's own templates and inline functions, which callers instantiate: the
# sequences' base and its wire helpers, the peer text of the socket's inline peerText(), the
# list's out-of-range notices.
set(needed_inside SvcSequence SvcIsSequence SvcWireMinimum SvcHostPort ListReportOutOfBounds
    ListReportInsertOutOfBounds)

# The folders read for uses; the tests' data (generated code among them) count as callers.
set(folders platform edigeo objbase fed session translator cache zelrpc imcod tests bench fuzz
    examples)

if(NOT IS_DIRECTORY "${SOURCE}" OR NOT EXISTS "${SOURCE}/${HEADER}")
  message(FATAL_ERROR "no header '${HEADER}' in '${SOURCE}'")
endif()
get_filename_component(library "${HEADER}" DIRECTORY)

# The top-level names of the header: each line outside every brace pair that starts a class,
# struct, enum, alias or function declaration.
file(STRINGS "${SOURCE}/${HEADER}" lines)
set(depth 0)
set(declared "")
set(name_re "[A-Za-z_][A-Za-z0-9_]*")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "//.*" "" code "${line}")
  if(depth EQUAL 0)
    set(name "")
    if(code MATCHES "^(template <[^>]*> )?(class|struct|enum) (${name_re})")
      set(name "${CMAKE_MATCH_3}")
    elseif(code MATCHES "^using (${name_re}) =")
      set(name "${CMAKE_MATCH_1}")
    elseif(code MATCHES "^[A-Za-z_][A-Za-z0-9_:<>,&* ]*[ &*](${name_re})\\(")
      set(name "${CMAKE_MATCH_1}")
      if(name MATCHES "^operator")
        set(name "")
      endif()
    endif()
    if(name AND NOT name IN_LIST declared)
      list(APPEND declared ${name})
    endif()
  endif()
  string(REGEX MATCHALL "{" opened "${code}")
  string(REGEX MATCHALL "}" closed "${code}")
  list(LENGTH opened o)
  list(LENGTH closed c)
  math(EXPR depth "${depth} + ${o} - ${c}")
endforeach()

file(READ "${SOURCE}/${HEADER}" header)
set(unused "")
set(pending "")
foreach(name IN LISTS declared)
  if(name IN_LIST needed_inside)
    # Declared once and used again by the header's own code.
    string(REGEX MATCHALL "[^A-Za-z0-9_]${name}[^A-Za-z0-9_]" mentions "${header}")
    list(LENGTH mentions count)
    if(count LESS 2)
      list(APPEND unused "${name} (listed as needed by the header's own code, which does not use it)")
    endif()
  else()
    list(APPEND pending ${name})
  endif()
endforeach()

# Each source outside the library is searched alone, for the names not yet seen: gathering the
# tree into one text first copies that text at each file added.
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.cpp"
       "${SOURCE}/${folder}/*.y" "${SOURCE}/${folder}/*.l")
  foreach(file IN LISTS files)
    if(NOT pending)
      break()
    endif()
    file(RELATIVE_PATH relative "${SOURCE}" "${file}")
    if(relative MATCHES "^${library}/")
      continue()
    endif()
    file(READ "${file}" text)
    set(text " ${text} ")
    set(seen "")
    foreach(name IN LISTS pending)
      string(FIND "${text}" "${name}" at)
      if(NOT at EQUAL -1 AND text MATCHES "[^A-Za-z0-9_]${name}[^A-Za-z0-9_]")
        list(APPEND seen ${name})
      endif()
    endforeach()
    if(seen)
      list(REMOVE_ITEM pending ${seen})
    endif()
  endforeach()
endforeach()
list(APPEND unused ${pending})

list(LENGTH declared total)
if(unused)
  list(JOIN unused "\n  " said)
  message(FATAL_ERROR "${HEADER} declares names that nothing outside ${library} uses:\n  ${said}")
endif()
message(STATUS "${HEADER}: the ${total} names it declares are used outside ${library}")
