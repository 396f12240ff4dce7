# add_gentl_producer(<target> OUTPUT_NAME <name> SOURCES <files...> [LIBRARIES <libs...>])
#
# Builds a GenTL producer: a loadable module named <name>.cti made of the framework
# (gentl_core), the 64 exported GenTL functions and the producer's own sources. The
# version script keeps the dynamic symbol table down to exactly those 64 functions.
function(add_gentl_producer target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;LIBRARIES" ${ARGN})
  # The exports come first: their static initialisers (start-up, configuration) must run
  # before any of the producer's own.
  add_library(${target} MODULE $<TARGET_OBJECTS:gentl_exports> ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE gentl_core ${ARG_LIBRARIES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".cti"
    OUTPUT_NAME "${ARG_OUTPUT_NAME}"
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN"
    LINK_DEPENDS "${GENTL_EXPORTS_MAP}")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${GENTL_EXPORTS_MAP}")
  if(NOT LYR_SANITIZER)
    # Sanitizer runtimes live in the executable, so unresolved symbols are only an
    # error in the plain build.
    target_link_options(${target} PRIVATE "LINKER:-z,defs")
  endif()
endfunction()
