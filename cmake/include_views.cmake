# Which folders a target may include from. Each view is a folder of the build
# tree holding links to some of the source folders, and a target has views, not
# the source tree, on its include path: an #include of a folder outside its
# views does not compile. The module's library sees host/, common/ and its own
# folders; the stand-in host and the command see host/, common/, hostsim/ and
# tools/, and no folder of the module, which they reach only through its binary.
# tests/include_rule.cmake shows, by compiling, that the rule holds.
set(VESTROW_VIEWS ${CMAKE_BINARY_DIR}/include-views)

# vestrow_view(NAME FOLDER...): the view NAME of the source folders given;
# its path in VESTROW_VIEW_<NAME>.
function(vestrow_view name)
  set(view ${VESTROW_VIEWS}/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(folder IN LISTS ARGN)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  set(VESTROW_VIEW_${name} ${view} PARENT_SCOPE)
endfunction()

# The records both sides share, and the reading rules of stored numbers.
vestrow_view(shared host common)
# The module's own folders, top to bottom.
vestrow_view(module module services panel persist motion model)
# The stand-in host, and the command above it.
vestrow_view(hostsim hostsim)
vestrow_view(tools tools)
# The tests' and the benchmarks' own folders.
vestrow_view(tests tests)
vestrow_view(bench bench)
# The module's instance record alone, for the tests and benchmarks of the
# module that set and read instances of the loaded vestrow.p directly.
vestrow_view(record model)
