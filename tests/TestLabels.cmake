# Labels the tests a test folder discovered; ctest includes this after the folder's discovery files (see
# CMakeLists.txt beside it), where each GoogleTest executable left its test names in <target>_TESTS and
# its server run in <target>_SERVER_TESTS. Labels add up:
#   unit      needs no window and no server: `ctest -L unit` is the quick check
#   screen    drives windows (offscreen)
#   postgres  needs the run's PostgreSQL server (given where such tests are registered)
#   slow      the long suites (command-line processes, concurrent writers, demo databases, server copies):
#             in a full run on a shared two-core machine, 13% of the tests took 44% of the time
# `ctest -LE postgres` runs everything but the server tests.

# Executables made only of screen tests, and screen suites inside the others.
set(_followup_screen_targets ui_tests framework_tests errors_tests test_report_screens test_host postgres_screen_tests
    postgres_order_screen_tests)
set(_followup_screen_suites
    "^(pg\\.)?([A-Za-z]*Screens?|[A-Za-z]*Dialog|Composer|DetailOpening|PaymentForms|HabilitaControles|Detail|Overview|PendingMail|Deliveries)\\.")
set(_followup_slow_tests
    "^(pg\\.)?(Cli|ConcurrentWriters|OrderRights|ReportCli|SendPendingCli|DeliveryCommands|DatabaseFiles|DemoDataTest)\\.|^(pg\\.)?Outbox\\.twoSenders|^pg\\.(PendingMail|Deliveries|DetailStatement|DetailScreen)\\.|^Pg(WriteOff|DemoData|FollowUpFigures|Tls)\\.")

get_cmake_property(_followup_vars VARIABLES)
foreach(_followup_list IN LISTS _followup_vars)
  if(NOT _followup_list MATCHES "^(.+)_(SERVER_)?TESTS$")
    continue()
  endif()
  # ctest reads this with the old policies: no IN_LIST.
  list(FIND _followup_screen_targets "${CMAKE_MATCH_1}" _followup_screen_target)
  foreach(_followup_test IN LISTS ${_followup_list})
    set(_followup_labels "")
    if(_followup_screen_target GREATER -1 OR _followup_test MATCHES "${_followup_screen_suites}")
      list(APPEND _followup_labels screen)
    elseif(NOT _followup_list MATCHES "^postgres|_SERVER_TESTS$")
      list(APPEND _followup_labels unit)
    endif()
    if(_followup_test MATCHES "${_followup_slow_tests}")
      list(APPEND _followup_labels slow)
    endif()
    if(_followup_labels)
      set_tests_properties("${_followup_test}" PROPERTIES LABELS "${_followup_labels}")
    endif()
  endforeach()
  unset(${_followup_list})
endforeach()
