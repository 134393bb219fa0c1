# One throwaway PostgreSQL server per test run (scripts/pg-server), started before and stopped after the
# tests that need it. Such tests call followup_postgres_tests(target): they get the fixture, the label
# "postgres" and FOLLOWUP_TEST_PG_URL_FILE, the file holding the server's URL. Without the server
# programs no URL is written and those tests skip.
set(FOLLOWUP_PG_URL_FILE ${CMAKE_BINARY_DIR}/pg-server.url)
add_test(NAME postgres_server_start COMMAND ${CMAKE_SOURCE_DIR}/scripts/pg-server start ${FOLLOWUP_PG_URL_FILE})
set_tests_properties(postgres_server_start PROPERTIES FIXTURES_SETUP postgres_server LABELS postgres TIMEOUT 180)
add_test(NAME postgres_server_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/pg-server stop ${FOLLOWUP_PG_URL_FILE})
set_tests_properties(postgres_server_stop PROPERTIES FIXTURES_CLEANUP postgres_server LABELS postgres)

function(followup_postgres_tests target)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES
    FIXTURES_REQUIRED postgres_server
    LABELS postgres
    ENVIRONMENT "FOLLOWUP_TEST_PG_URL_FILE=${FOLLOWUP_PG_URL_FILE}")
endfunction()

# The module's own tests a second time, on the server: the same binary, its tests named "pg.<test>", the
# fixtures copying their databases to the server (FOLLOWUP_TEST_SERVER_URL_FILE). `filter` is a gtest
# filter of the suites that run there.
function(followup_tests_on_server target filter)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_PREFIX "pg." TEST_FILTER "${filter}"
    TEST_LIST ${target}_SERVER_TESTS PROPERTIES
    FIXTURES_REQUIRED postgres_server
    LABELS postgres
    ENVIRONMENT "FOLLOWUP_TEST_SERVER_URL_FILE=${FOLLOWUP_PG_URL_FILE}")
endfunction()
