# Checks the built library: its soname is libtza.so.3 and it exports exactly the
# functions its two headers declare. Run with cmake -P, given LIB, HEADERS, NM and
# OBJDUMP.
execute_process(COMMAND ${OBJDUMP} -p ${LIB} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIB}")
endif()
if(NOT dump MATCHES "SONAME +libtza\\.so\\.3\n")
  message(FATAL_ERROR "soname of ${LIB} is not libtza.so.3")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/DynamicSymbols.cmake)
lyr_defined_dynamic_symbols(${LIB} ${NM} exported)

set(declared "")
foreach(header IN LISTS HEADERS)
  file(READ ${header} text)
  string(REGEX MATCHALL "TZA_API [^;(]* \\**(TZA[A-Za-z]+|TzaSim[A-Za-z]+)\\(" decls "${text}")
  foreach(d IN LISTS decls)
    string(REGEX REPLACE ".* \\**([A-Za-z]+)\\($" "\\1" name "${d}")
    list(APPEND declared "${name}")
  endforeach()
endforeach()
list(SORT declared)

if(NOT exported STREQUAL declared)
  message(FATAL_ERROR "exported symbols differ from the declared functions:\nexported: ${exported}\ndeclared: ${declared}")
endif()
list(LENGTH declared n)
message(STATUS "libtza.so.3 exports exactly its ${n} declared functions")
