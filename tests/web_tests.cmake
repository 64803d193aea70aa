# The web side, run by node's test runner from web/test: glTF exports read back
# by an independent reader and checked by the glTF-Validator, and the viewer
# page in headless Chromium. The Windows build runs the validator on its own
# exports under wine, and unpacks its own viewer pages.
set(web_test_environment ${test_environment} "VESTROW_HOST=$<TARGET_FILE:vestrow-host>")
if(CMAKE_CROSSCOMPILING)
  list(APPEND web_test_environment "VESTROW_HOST_RUNNER=${PROJECT_SOURCE_DIR}/scripts/wine-run")
  set(web_tests gltf_validator viewer_packing)
else()
  add_executable(world_reference tools/export/world_reference.cpp)
  target_link_libraries(world_reference PRIVATE vestrow_tools)
  add_dependencies(world_reference vestrow_module)
  list(APPEND web_test_environment "VESTROW_WORLD_REFERENCE=$<TARGET_FILE:world_reference>")
  # Assimp's own import of a scene, to hold the export's meshes against.
  add_executable(mesh_reference tools/export/mesh_reference.cpp)
  find_package(assimp REQUIRED)
  target_link_libraries(mesh_reference PRIVATE vestrow_tools assimp::assimp)
  list(APPEND web_test_environment "VESTROW_MESH_REFERENCE=$<TARGET_FILE:mesh_reference>")
  set(web_tests gltf_world gltf_meshes gltf_jumps gltf_validator viewer studio_edit studio_refusals
                studio_cancel studio_save studio_load studio_save_rules studio_disk studio_pages studio_meshes
                label_rows viewer_packing)
endif()
foreach(name IN LISTS web_tests)
  add_test(NAME web_${name} COMMAND ${VESTROW_NODE} --test ${PROJECT_SOURCE_DIR}/web/test/${name}.test.mjs
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/web)
  set_tests_properties(web_${name} PROPERTIES ENVIRONMENT "${web_test_environment}")
endforeach()
