# The include rule, shown by compiling (cmake/include_views.cmake makes it).
# Each case is a one-line source, #include "HEADER", built with the include
# path of a real target: `sees` must compile, `refused` must stop at that
# #include for want of the file. ctest runs every case: include_rule.<case>.
set(probe_dir ${CMAKE_CURRENT_BINARY_DIR}/include-rule)

# vestrow_include_case(CONSUMER VERDICT HEADER [PART NAME]): the case as a source
# of CONSUMER, a target; with PART, as a source of the part NAME of
# VESTROW_PARTS, which sees what CONSUMER gives it and its part's view.
function(vestrow_include_case consumer verdict header)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "PART" "")
  set(label ${consumer})
  if(arg_PART)
    set(label part.${arg_PART})
  endif()
  string(MAKE_C_IDENTIFIER "${label}_${verdict}_${header}" name)
  set(source ${probe_dir}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
  # The probe is never built: it stands for a source of a target that links
  # `consumer`, and the test compiles its one line with that source's include
  # path and definitions, by the compiler alone, so that probes run side by side.
  add_library(probe_${name} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(probe_${name} PRIVATE ${consumer})
  if(arg_PART)
    string(MAKE_C_IDENTIFIER ${arg_PART} part_id)
    target_include_directories(probe_${name} PRIVATE ${VESTROW_PART_${part_id}_VIEW})
  endif()
  set(includes "$<TARGET_PROPERTY:probe_${name},INCLUDE_DIRECTORIES>")
  set(definitions "$<TARGET_PROPERTY:probe_${name},COMPILE_DEFINITIONS>")
  add_test(NAME include_rule.${label}_${verdict}_${header}
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only
                   "$<$<BOOL:${includes}>:-I$<JOIN:${includes},;-I>>"
                   "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},;-D>>" ${source}
           COMMAND_EXPAND_LISTS)
  if(verdict STREQUAL "refused")
    # gcc: "HEADER: No such file or directory"; clang: "'HEADER' file not found".
    set_tests_properties(include_rule.${label}_${verdict}_${header} PROPERTIES
                         PASS_REGULAR_EXPRESSION "${header}: No such file|'${header}' file not found")
  endif()
endfunction()

# The stand-in host: the shared records, its own folders, nothing above it and
# no folder of the module.
vestrow_include_case(hostsim sees host/host.h)
vestrow_include_case(hostsim sees common/number_fields.h)
vestrow_include_case(hostsim sees hostsim/files/stored_block.h)
vestrow_include_case(hostsim refused model/motion_instance.h)
vestrow_include_case(hostsim refused motion/angles_from_axes.h)
vestrow_include_case(hostsim refused persist/event_list_file.h)
vestrow_include_case(hostsim refused panel/controls.h)
vestrow_include_case(hostsim refused services/module_services.h)
vestrow_include_case(hostsim refused module/handler.h)
vestrow_include_case(hostsim refused tools/commands.h)
# The command: the stand-in host and its own folder.
vestrow_include_case(vestrow_tools sees tools/commands.h)
vestrow_include_case(vestrow_tools refused model/motion_instance.h)
vestrow_include_case(vestrow_tools refused motion/angles_from_axes.h)
# The tests' support, and the module's tests, which see the record alone.
vestrow_include_case(test_support sees tests/support/loaded_module.h)
vestrow_include_case(test_support refused model/motion_instance.h)
vestrow_include_case(module_test_support sees model/motion_instance.h)
vestrow_include_case(module_test_support refused motion/evaluate.h)
vestrow_include_case(module_test_support refused panel/controls.h)
# The module: the shared records and its own folders, nothing of the host side.
vestrow_include_case(vestrow_core sees motion/evaluate.h)
vestrow_include_case(vestrow_core sees common/number_fields.h)
vestrow_include_case(vestrow_core refused hostsim/scene/scene.h)
vestrow_include_case(vestrow_core refused tools/commands.h)
vestrow_include_case(vestrow_core refused tests/support/loaded_module.h)

# Inside the module and inside the stand-in host, each part against every other
# part of its side, as VESTROW_PARTS says: a header of each part it may include
# compiles, one of each of the others does not.
function(vestrow_part_header out part)
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${part})
    file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${part}/*.h)
    list(SORT headers)
    list(GET headers 0 header)
  else()
    set(header ${part}.h)
  endif()
  set(${out} ${header} PARENT_SCOPE)
endfunction()
foreach(part IN LISTS VESTROW_PART_NAMES)
  string(MAKE_C_IDENTIFIER ${part} id)
  if(part MATCHES "^hostsim/")
    set(consumer hostsim_platform)
  else()
    set(consumer shared_records)
  endif()
  foreach(other IN LISTS VESTROW_PART_NAMES)
    if(other STREQUAL part OR NOT (part MATCHES "^hostsim/") STREQUAL (other MATCHES "^hostsim/"))
      continue()
    endif()
    vestrow_part_header(header ${other})
    if(other IN_LIST VESTROW_PART_${id}_SEES)
      vestrow_include_case(${consumer} sees ${header} PART ${part})
    else()
      vestrow_include_case(${consumer} refused ${header} PART ${part})
    endif()
  endforeach()
endforeach()
# Two that a newcomer might try.
vestrow_include_case(shared_records refused panel/controls.h PART motion)
vestrow_include_case(hostsim_platform refused hostsim/panel/panel_toolkit.h PART hostsim/scene)
