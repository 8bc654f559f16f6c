# Writes the manual page of vardex-cli (OUT) and its compressed copy (OUT.gz):
#   cmake -DCLI=<vardex-cli> -DOUT=<vardex-cli.1> -P VardexManPage.cmake
execute_process(COMMAND ${CLI} manpage OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "vardex-cli manpage failed: ${rc}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
# -n: no name or time stamp inside, so the same page gives the same bytes.
execute_process(COMMAND gzip -9 -n -c ${OUT} OUTPUT_FILE ${OUT}.gz.tmp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.gz.tmp)
  message(FATAL_ERROR "gzip of ${OUT} failed: ${rc}")
endif()
file(RENAME ${OUT}.gz.tmp ${OUT}.gz)
