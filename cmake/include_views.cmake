# Which folders a target may include from. Each view is a folder of the build
# tree holding links to some of the source folders, and a target has views, not
# the source tree, on its include path: an #include of a folder outside its
# views does not compile. The module's library sees host/, common/ and its own
# folders; the stand-in host and the command see host/, common/, hostsim/ and
# tools/, and no folder of the module, which they reach only through its binary.
# Inside the module and inside the stand-in host, each part (a folder, or a
# header with its source) sees only the parts below it: VESTROW_PARTS is the
# one table of those edges, each source of a part compiles with that part's
# view, and tests/include_rule.cmake shows, by compiling, that the rules hold.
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

# What each part may include besides itself and the records both sides share
# (host/, common/): "PART: PART...". A part is a source folder, or a header at
# a folder's top with its source (hostsim/diagnostics). Every source of the
# module and of the stand-in host belongs to one part; a new folder joins this
# table before it builds.
set(VESTROW_PARTS
  # The module: module/ on top; panel/; persist/ and motion/; services/ and
  # model/ at the bottom.
  "module: panel persist motion services model"
  "panel: persist motion services model"
  "persist: services model"
  "motion: services model"
  "services:"
  "model:"
  # The stand-in host: text/, diagnostics and io/ at the bottom; scene/; link/
  # (answers from the scene); evaluation/ (runs handlers through link/);
  # files/, panel/ and stand_in_host on those.
  "hostsim/text:"
  "hostsim/diagnostics: hostsim/text"
  "hostsim/io: hostsim/diagnostics hostsim/text"
  "hostsim/scene: hostsim/io hostsim/diagnostics hostsim/text"
  "hostsim/link: hostsim/scene hostsim/io hostsim/diagnostics hostsim/text"
  "hostsim/evaluation: hostsim/link hostsim/scene hostsim/io hostsim/diagnostics hostsim/text"
  "hostsim/files: hostsim/evaluation hostsim/link hostsim/scene hostsim/io hostsim/diagnostics hostsim/text"
  "hostsim/panel: hostsim/evaluation hostsim/link hostsim/scene hostsim/io hostsim/diagnostics hostsim/text"
  "hostsim/stand_in_host: hostsim/evaluation hostsim/link hostsim/scene hostsim/io hostsim/diagnostics hostsim/text")

# Each part's view: links to the part and to those it may include, by their
# paths (include-views/part/hostsim_link/hostsim/scene -> hostsim/scene).
# Sets VESTROW_PART_NAMES, and for each part P (as a C identifier, I)
# VESTROW_PART_<I>_VIEW and VESTROW_PART_<I>_SEES.
set(VESTROW_PART_NAMES)
foreach(row IN LISTS VESTROW_PARTS)
  string(REGEX MATCH "^([^:]+):(.*)$" matched "${row}")
  set(part ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" sees)
  string(REGEX REPLACE " +" ";" sees "${sees}")
  string(MAKE_C_IDENTIFIER ${part} id)
  set(view ${VESTROW_VIEWS}/part/${id})
  file(REMOVE_RECURSE ${view})
  foreach(linked IN LISTS part sees)
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${linked})
      set(target ${linked})
    else()
      set(target ${linked}.h)
    endif()
    get_filename_component(parent ${view}/${target} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${target} ${view}/${target} SYMBOLIC)
  endforeach()
  list(APPEND VESTROW_PART_NAMES ${part})
  set(VESTROW_PART_${id}_VIEW ${view})
  set(VESTROW_PART_${id}_SEES ${sees})
endforeach()

# vestrow_part_of(OUT FILE): the part of the table a source or header (its path
# in the source tree) belongs to, else "".
function(vestrow_part_of out file)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
  get_filename_component(folder ${relative} DIRECTORY)
  string(REGEX REPLACE "\\.[^./]*$" "" stem ${relative})
  set(found "")
  foreach(part IN LISTS VESTROW_PART_NAMES)
    if(part STREQUAL folder OR part STREQUAL stem)
      set(found ${part})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# vestrow_hold_parts(TARGET): each source of TARGET compiles with the view of
# its part alone (the target itself has none of the module's or the stand-in
# host's folders on its include path). Called where TARGET is made.
function(vestrow_hold_parts target)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    vestrow_part_of(part ${source})
    if(part STREQUAL "")
      message(FATAL_ERROR "${source} belongs to no part of VESTROW_PARTS (cmake/include_views.cmake)")
    endif()
    string(MAKE_C_IDENTIFIER ${part} id)
    set_source_files_properties(${source} PROPERTIES INCLUDE_DIRECTORIES ${VESTROW_PART_${id}_VIEW})
  endforeach()
endfunction()

# The shared records on their own, for every target that includes them.
add_library(shared_records INTERFACE)
target_include_directories(shared_records INTERFACE ${VESTROW_VIEW_shared})
