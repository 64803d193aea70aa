# vestrow_embed(SOURCE NAME=FILE...): SOURCE, a C++ file made at build time,
# holds each FILE's text as the string constant tools::NAME (cmake/embed.cmake
# writes it), and is made again when a FILE changes.
function(vestrow_embed source)
  set(names)
  set(files)
  foreach(pair IN LISTS ARGN)
    string(REGEX MATCH "^([A-Za-z_][A-Za-z0-9_]*)=(.+)$" matched "${pair}")
    if(NOT matched)
      message(FATAL_ERROR "vestrow_embed: \"${pair}\" is not NAME=FILE")
    endif()
    list(APPEND names ${CMAKE_MATCH_1})
    list(APPEND files ${CMAKE_MATCH_2})
  endforeach()
  list(JOIN names "|" names_argument)
  list(JOIN files "|" files_argument)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DOUT=${source} "-DNAMES=${names_argument}" "-DFILES=${files_argument}"
            -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    VERBATIM)
endfunction()
