# cmake -DHOST=erp-host -DCLI=followup-cli -DURL_FILE=file -DWORK=dir -P RunTourServer.cmake
# The same tour over the demo database loaded into a new database of the test run's PostgreSQL server,
# dropped again at the end.
include(${CMAKE_CURRENT_LIST_DIR}/TourPictures.cmake)
if(NOT EXISTS "${URL_FILE}")
  message("no PostgreSQL server in this run (server programs not installed)")
  return()
endif()
file(READ ${URL_FILE} server)
string(STRIP "${server}" server)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

string(RANDOM LENGTH 12 ALPHABET abcdefghijklmnopqrstuvwxyz0123456789 suffix)
set(db tour_${suffix})
string(REGEX REPLACE "^([a-z]+://[^/]*/)[^?]*" "\\1${db}" url "${server}")   # the same server, database ${db}
string(REGEX REPLACE "user=[^&]*&?" "" buyer_url "${url}")              # the buyer logs in as himself
string(REGEX REPLACE "[?&]$" "" buyer_url "${buyer_url}")
set(password senha-dos-compradores)   # the buyers' roles are the server's: one password for every test

function(sql statement)
  execute_process(COMMAND psql -X -q -v ON_ERROR_STOP=1 ${ARGN} -c "${statement}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "psql failed (${rc}): ${err}")
  endif()
endfunction()
function(fail text)
  execute_process(COMMAND psql -X -q -c "DROP DATABASE IF EXISTS ${db} WITH (FORCE)" ${server})
  message(FATAL_ERROR "${text}")
endfunction()

sql("CREATE DATABASE ${db}" ${server})
execute_process(COMMAND ${CMAKE_COMMAND} -E env FOLLOWUP_DEMO_PASSWORD=${password} ${CLI} demo-db --out ${url} --scale 1 --keep-today
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("demo-db on the server failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env PGPASSWORD=${password}
                        ${HOST} --db ${buyer_url} --user COMPRADOR --tour ${WORK}/pics --strict-tour
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
if(NOT rc EQUAL 0)
  fail("erp-host --tour on the server failed (${rc}): ${out}${err}")
endif()
check_pictures(${WORK}/pics)
sql("DROP DATABASE IF EXISTS ${db} WITH (FORCE)" ${server})
