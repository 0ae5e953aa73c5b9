# run(<command> <args>...) for the test scripts: fails the script with the
# command's output when it fails; leaves its standard output in last_output
# and both of its streams in last_messages.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
  set(last_messages "${out}${err}" PARENT_SCOPE)
endfunction()
