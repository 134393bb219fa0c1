# A library's headers are found by their path from the source root ("followup/data/WriteOff.h"), but only
# by the library itself and the targets that link it: each library gets its own include root in the build
# tree holding links to its folders (or single headers). Including a header of a library one does not link
# then fails to compile instead of passing by accident.
#
#   library_headers(<target> <PUBLIC|PRIVATE> <path from the source root>...)
function(library_headers target scope)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(path ${ARGN})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${path})
      message(FATAL_ERROR "library_headers(${target}): no ${path} in the source tree")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${path})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
