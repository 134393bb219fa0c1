# cmake -DHOST=erp-host -DCLI=followup-cli -DWORK=dir -P RunTour.cmake
include(${CMAKE_CURRENT_LIST_DIR}/TourPictures.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CLI} demo-db --out ${WORK}/demo.db --scale 1 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "demo-db failed (${rc}): ${err}")
endif()

# The guard only stops a screen that never closes from blocking the run; the tour takes seconds.
execute_process(COMMAND ${HOST} --db ${WORK}/demo.db --tour ${WORK}/pics --strict-tour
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
