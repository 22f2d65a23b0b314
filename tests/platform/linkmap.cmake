# The link map: each program may link only the libraries of its list below. Reads the link lines
# CMake wrote into a Ninja build file and fails, naming every program and library at fault, when
# a program links anything else or has no link line at all.
#   cmake -DNINJA=<build dir>/build.ninja -P linkmap.cmake
cmake_minimum_required(VERSION 3.25)

set(qt Qt6Widgets Qt6Gui Qt6Core GLX OpenGL)
# The C and C++ run-time libraries any program may name.
set(runtime pthread dl m rt)

set(programs nvt_edigeo tv_cache zelhubd zelrpcc NvImCod nv_upstream)
set(allowed_nvt_edigeo norva_translator norva_session norva_fed norva_edigeo norva_objbase
    norva_platform)
set(allowed_tv_cache norva_cache_gui norva_cache norva_platform ${qt})
set(allowed_zelhubd norva_zelrpc_daemon_gui norva_zelrpc_daemon norva_zelrpc_runtime
    norva_platform ${qt})
set(allowed_zelrpcc norva_zelrpc_compiler norva_zelrpc_runtime norva_platform)
set(allowed_NvImCod norva_imcod_gui norva_imcod norva_platform ${qt})
set(allowed_nv_upstream norva_upstream norva_platform sqlite3)

if(NOT EXISTS "${NINJA}")
  message(FATAL_ERROR "no Ninja build file at '${NINJA}'")
endif()

# A link line's item as a library name: "-lsqlite3", ".../libQt6Core.so.6.4.2" and
# "cache/libnorva_cache.a" give sqlite3, Qt6Core and norva_cache; other flags give nothing.
function(library_name item out)
  set(name "")
  if(item MATCHES "^-l(.+)$")
    set(name ${CMAKE_MATCH_1})
  elseif(item STREQUAL "-pthread")
    set(name pthread)
  elseif(NOT item MATCHES "^-")
    get_filename_component(file "${item}" NAME)
    string(REGEX REPLACE "^lib" "" name "${file}")
    string(REGEX REPLACE "\\.(a|so)(\\.[0-9.]+)?$" "" name "${name}")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

file(STRINGS "${NINJA}" lines REGEX "^build [^:]+: CXX_EXECUTABLE_LINKER__|^  LINK_LIBRARIES = ")
set(faults "")
set(current "")
foreach(line IN LISTS lines)
  if(line MATCHES "^build ([^:]+): ")
    get_filename_component(current "${CMAKE_MATCH_1}" NAME)
    continue()
  endif()
  if(NOT current IN_LIST programs)
    continue()
  endif()
  list(APPEND linked ${current})
  string(REGEX REPLACE "^  LINK_LIBRARIES = " "" value "${line}")
  separate_arguments(items UNIX_COMMAND "${value}")
  foreach(item IN LISTS items)
    library_name("${item}" name)
    if(name STREQUAL "" OR name IN_LIST runtime OR name IN_LIST allowed_${current})
      continue()
    endif()
    string(APPEND faults "  ${current} links ${name}, outside its list\n")
  endforeach()
  set(current "")
endforeach()

foreach(program IN LISTS programs)
  if(NOT program IN_LIST linked)
    string(APPEND faults "  ${program} has no link line in ${NINJA}\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "programs link outside their lists:\n${faults}")
endif()
message(STATUS "every program links only the libraries of its list")
