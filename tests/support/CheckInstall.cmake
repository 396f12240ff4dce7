# Installs the build BUILD under a fresh PREFIX and checks that the camera producer and
# its camera library land side by side, the producer finding the library through $ORIGIN.
# Run with cmake -P.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed:\n${output}")
endif()
foreach(file LyrTL.cti libtza.so.3)
  if(NOT EXISTS ${PREFIX}/lib/gentl/${file})
    message(FATAL_ERROR "${file} is not installed in ${PREFIX}/lib/gentl")
  endif()
endforeach()
execute_process(COMMAND ${READELF} -d ${PREFIX}/lib/gentl/LyrTL.cti OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "R(UN)?PATH[^\n]*\\[\\$ORIGIN\\]")
  message(FATAL_ERROR "the installed LyrTL.cti does not search its own folder:\n${dynamic}")
endif()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "LyrTL.cti and libtza.so.3 install side by side")
