# lyr_defined_dynamic_symbols(<library> <nm> <out-var>): the sorted names of the symbols a
# shared library defines in its dynamic symbol table. For cmake -P check scripts.
function(lyr_defined_dynamic_symbols library nm out_var)
  execute_process(COMMAND ${nm} -D --defined-only ${library}
    OUTPUT_VARIABLE nm_out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${library}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${nm_out}")
  set(symbols "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" sym "${line}")
    list(APPEND symbols "${sym}")
  endforeach()
  list(SORT symbols)
  set(${out_var} "${symbols}" PARENT_SCOPE)
endfunction()
