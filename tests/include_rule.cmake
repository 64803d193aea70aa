# The include rule, shown by compiling (cmake/include_views.cmake makes it).
# Each case is a one-line source, #include "HEADER", built with the include
# path of a real target: `sees` must compile, `refused` must stop at that
# #include for want of the file. ctest runs every case: include_rule.<case>.
set(probe_dir ${CMAKE_CURRENT_BINARY_DIR}/include-rule)

function(vestrow_include_case consumer verdict header)
  string(MAKE_C_IDENTIFIER "${consumer}_${verdict}_${header}" name)
  set(source ${probe_dir}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
  # The probe is never built: it stands for a source of a target that links
  # `consumer`, and the test compiles its one line with that source's include
  # path and definitions, by the compiler alone, so that probes run side by side.
  add_library(probe_${name} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(probe_${name} PRIVATE ${consumer})
  set(includes "$<TARGET_PROPERTY:probe_${name},INCLUDE_DIRECTORIES>")
  set(definitions "$<TARGET_PROPERTY:probe_${name},COMPILE_DEFINITIONS>")
  add_test(NAME include_rule.${consumer}_${verdict}_${header}
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only
                   "$<$<BOOL:${includes}>:-I$<JOIN:${includes},;-I>>"
                   "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},;-D>>" ${source}
           COMMAND_EXPAND_LISTS)
  if(verdict STREQUAL "refused")
    # gcc: "HEADER: No such file or directory"; clang: "'HEADER' file not found".
    set_tests_properties(include_rule.${consumer}_${verdict}_${header} PROPERTIES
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
