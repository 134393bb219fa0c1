# cmake -DHOST=erp-host -DCLI=followup-cli -DWORK=dir -P RunTour.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(pictures 01-overview.png 02-overview-results.png 03-detail.png 04-write-off.png 05-order.png
             06-report.png 07-report-preview.png 08-future-deliveries.png 09-observation.png 10-item.png
             11-item-lots.png 12-item-grade.png 13-item-distribution.png 14-distribution-entry.png
             15-pending-mail.png 16-pending-password.png 17-payment-forms.png)

execute_process(COMMAND ${CLI} demo-db --out ${WORK}/demo.db --scale 1 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "demo-db failed (${rc}): ${err}")
endif()

# Every picture is a PNG, and running the query changed what the overview shows.
function(check_pictures dir)
  foreach(p ${pictures})
    if(NOT EXISTS ${dir}/${p})
      message(FATAL_ERROR "missing ${dir}/${p}")
    endif()
    file(READ ${dir}/${p} signature LIMIT 8 HEX)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
      message(FATAL_ERROR "${p} is not a PNG")
    endif()
  endforeach()
  file(SHA256 ${dir}/01-overview.png before)
  file(SHA256 ${dir}/02-overview-results.png after)
  if(before STREQUAL after)
    message(FATAL_ERROR "the overview looks the same before and after running the query")
  endif()
endfunction()

# The guard only stops a screen that never closes from blocking the run; the tour takes seconds.
execute_process(COMMAND ${HOST} --db ${WORK}/demo.db --tour ${WORK}/pics
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "erp-host --tour failed (${rc}): ${out}${err}")
endif()
if(NOT out MATCHES "${WORK}/pics")
  message(FATAL_ERROR "erp-host did not say where the pictures are: ${out}")
endif()
check_pictures(${WORK}/pics)

# Without any display the host says so and takes the tour into the user's data folder.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                        XDG_DATA_HOME=${WORK}/data ${HOST} --db ${WORK}/demo.db
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
if(NOT rc EQUAL 0 OR NOT err MATCHES "no display")
  message(FATAL_ERROR "erp-host without a display failed (${rc}): ${out}${err}")
endif()
check_pictures(${WORK}/data/followup/erp-host/tour)

# A folder that cannot be made is one clear line and a failure, not a hang.
execute_process(COMMAND ${HOST} --db ${WORK}/demo.db --tour ${WORK}/demo.db/pics
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
if(rc EQUAL 0 OR NOT err MATCHES "erp-host: cannot create the folder")
  message(FATAL_ERROR "a folder inside a file was accepted (${rc}): ${out}${err}")
endif()
