# The pictures erp-host --tour writes, and the check that a folder holds all of them.
set(pictures 01-overview.png 02-overview-results.png 03-detail.png 04-write-off.png 05-order.png
             06-report.png 07-report-preview.png 08-future-deliveries.png 09-observation.png 10-item.png
             11-item-lots.png 12-item-grade.png 13-item-distribution.png 14-distribution-entry.png
             15-pending-mail.png 16-pending-password.png 17-payment-forms.png 18-overview-measures.png)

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
