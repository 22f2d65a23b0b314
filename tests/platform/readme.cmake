# The README is the page a newcomer reads first: it stays under a page's words, and every file
# it links to is in the tree (the reference it sends readers to must be there). Fails naming the
# count or each link that leads nowhere.
#   cmake -DSOURCE=<tree> [-DMAX_WORDS=<n>] -P readme.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT MAX_WORDS)
  set(MAX_WORDS 1000)
endif()
if(NOT EXISTS "${SOURCE}/README.md")
  message(FATAL_ERROR "no README.md in '${SOURCE}'")
endif()
file(READ "${SOURCE}/README.md" text)
# Square brackets and semicolons mean something in CMake's lists: out of the way first.
string(REPLACE ";" "," text "${text}")
string(REPLACE "[" "<" text "${text}")
string(REPLACE "]" ">" text "${text}")

# Words as wc -w counts them: runs of characters other than blanks.
string(REGEX MATCHALL "[^ \t\r\n]+" words "${text}")
list(LENGTH words count)
set(faults "")
if(count GREATER_EQUAL MAX_WORDS)
  string(APPEND faults "  README.md has ${count} words, not under ${MAX_WORDS}\n")
endif()

# Links to files of the tree: "](path)" that is not an address, without its "#part".
string(REGEX MATCHALL ">\\([^)]+\\)" links "${text}")
foreach(link IN LISTS links)
  string(REGEX REPLACE "^>\\(([^)#]*).*" "\\1" path "${link}")
  if(path STREQUAL "" OR path MATCHES "^[a-z]+:")
    continue()
  endif()
  if(NOT EXISTS "${SOURCE}/${path}")
    string(APPEND faults "  README.md links to ${path}, which is not in the tree\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "the README is not a first page:\n${faults}")
endif()
message(STATUS "README.md: ${count} words, every link leads to a file of the tree")
