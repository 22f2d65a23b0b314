# The include map: a file outside a library includes its entry header, nothing else of it. Reads
# every quoted include of the source tree's folders below and fails, naming each file and header
# at fault, when a file includes a header of a library's folder other than that library's entry
# headers, unless the file is of the library itself or of its own tests, benchmarks or fuzz
# targets (they may look inside). An entry header is the library's contract, not an umbrella: it
# fails too when an entry header includes a header of its own library other than an entry header.
#   cmake -DSOURCE=<tree> -P includemap.cmake
cmake_minimum_required(VERSION 3.25)

# Per library: its folder, its entry headers (a second one only where the library has a second
# audience; none for a program's windows, which only their program and tests include), and the
# places of its own tests, benchmarks and fuzz targets. A folder inside another is a library of
# its own: the outer one's files are outside it.
set(libraries platform platform/upstream edigeo objbase fed session translator cache cache/gui
    zelrpc/runtime zelrpc/daemon zelrpc/daemon/gui zelrpc/compiler imcod imcod/gui)
set(entry_platform platform/platform.h)
set(own_platform tests/platform)
# The upstream stand-in's second audience is the cache server, which speaks its protocol.
set(entry_platform/upstream platform/upstream/upstream.h platform/upstream/wirecodes.h)
set(own_platform/upstream tests/platform)
set(entry_edigeo edigeo/edigeo.h)
set(own_edigeo tests/edigeo bench/edigeo_vec.cpp)
set(entry_objbase objbase/db.h)
set(own_objbase tests/objbase bench/objbase_kernel.cpp fuzz/base_fuzz.cpp)
set(entry_fed fed/fed.h)
set(own_fed tests/session bench/fed_read.cpp fuzz/fed_fuzz.cpp)
set(entry_session session/session.h)
set(own_session tests/session bench/par_load.cpp fuzz/par_fuzz.cpp)
set(entry_translator translator/translator.h)
set(own_translator tests/translator bench/translator.cpp)
set(entry_cache cache/cache.h)
set(own_cache tests/cache bench/cache_idmap.cpp bench/cache_load.cpp fuzz/qcp_fuzz.cpp
    fuzz/dispatch_fuzz.cpp fuzz/words_fuzz.cpp)
set(entry_cache/gui "")
set(own_cache/gui tests/cache)
set(entry_zelrpc/runtime zelrpc/runtime/zelrpc.h)
set(own_zelrpc/runtime tests/zelrpc bench/rpc fuzz/words_fuzz.cpp)
set(entry_zelrpc/daemon zelrpc/daemon/hub.h)
set(own_zelrpc/daemon tests/zelrpc fuzz/words_fuzz.cpp)
set(entry_zelrpc/daemon/gui "")
set(own_zelrpc/daemon/gui tests/zelrpc)
set(entry_zelrpc/compiler zelrpc/compiler/driver.h)
set(own_zelrpc/compiler tests/zelrpc fuzz/idl_fuzz.cpp)
set(entry_imcod imcod/imcod.h)
set(own_imcod tests/imcod bench/imcod_tiles.cpp fuzz/tiff_fuzz.cpp)
set(entry_imcod/gui "")
set(own_imcod/gui tests/imcod)

# The folders read; the tests' data are fixtures, not code of the tree.
set(folders ${libraries} tests bench fuzz examples)

if(NOT IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "no source tree at '${SOURCE}'")
endif()

# The library whose folder holds a path (the innermost), or "" for none.
function(owner path out)
  set(found "")
  set(length 0)
  foreach(library IN LISTS libraries)
    string(LENGTH "${library}" n)
    if(path MATCHES "^${library}/" AND n GREATER length)
      set(found ${library})
      set(length ${n})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# True when the file is one of the library's own tests, benchmarks or fuzz targets.
function(own_test library file out)
  set(result FALSE)
  foreach(place IN LISTS own_${library})
    if(file STREQUAL place OR file MATCHES "^${place}/")
      set(result TRUE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

set(files "")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${SOURCE}/${folder}")
    file(GLOB_RECURSE found RELATIVE "${SOURCE}"
         "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.cpp" "${SOURCE}/${folder}/*.c"
         "${SOURCE}/${folder}/*.y" "${SOURCE}/${folder}/*.l")
    list(APPEND files ${found})
  endif()
endforeach()
list(REMOVE_DUPLICATES files)
list(FILTER files EXCLUDE REGEX "^tests/data/")
if(NOT files)
  message(FATAL_ERROR "no source file under '${SOURCE}'")
endif()

set(faults "")
foreach(file IN LISTS files)
  owner("${file}" home)
  file(STRINGS "${SOURCE}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    owner("${header}" library)
    if(library STREQUAL "" OR library STREQUAL home OR header IN_LIST entry_${library})
      continue()
    endif()
    own_test(${library} "${file}" own)
    if(own)
      continue()
    endif()
    string(APPEND faults "  ${file} includes ${header}, inside ${library}\n")
  endforeach()
endforeach()

# An entry header declares what its callers use itself; the library's other headers include it.
set(umbrellas "")
foreach(library IN LISTS libraries)
  foreach(entry IN LISTS entry_${library})
    if(NOT EXISTS "${SOURCE}/${entry}")
      continue()
    endif()
    file(STRINGS "${SOURCE}/${entry}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
      owner("${header}" inside)
      if(inside STREQUAL library AND NOT header IN_LIST entry_${library})
        string(APPEND umbrellas "  ${entry} includes ${header}, inside ${library}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults OR umbrellas)
  set(report "")
  if(faults)
    string(APPEND report "files include more of a library than its entry header:\n${faults}")
  endif()
  if(umbrellas)
    string(APPEND report "entry headers gather their library's other headers:\n${umbrellas}")
  endif()
  message(FATAL_ERROR "${report}")
endif()
list(LENGTH files count)
message(STATUS "${count} files include of each library only its entry header; no entry header is an umbrella")
