# The viewer page's script and style: bundled from web/ by esbuild at build time
# and carried inside vestrow-host, so that `vestrow-host view` needs no Node.
# The npm packages come from web/package-lock.json through `npm ci`
# (scripts/install-deps runs it; the build runs it again when the lock is newer
# than what is installed). Sets VESTROW_VIEWER_SOURCE, the generated C++ file,
# and VESTROW_STUDIO_SOURCE, the studio's page (only the native tool serves it).
find_program(VESTROW_NODE node)
find_program(VESTROW_NPM npm)
if(NOT VESTROW_NODE OR NOT VESTROW_NPM)
  message(FATAL_ERROR "Node.js and npm build the viewer page that vestrow-host carries, and "
                      "neither was found: run scripts/install-deps")
endif()
set(web_dir ${PROJECT_SOURCE_DIR}/web)
set(web_installed ${web_dir}/node_modules/.package-lock.json)
add_custom_command(OUTPUT ${web_installed}
  COMMAND ${VESTROW_NPM} ci --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${web_dir}
  DEPENDS ${web_dir}/package-lock.json ${web_dir}/package.json
  COMMENT "Installing the viewer's npm packages (npm ci in web/)"
  VERBATIM)
file(GLOB web_sources CONFIGURE_DEPENDS ${web_dir}/src/*)
set(bundle_dir ${CMAKE_CURRENT_BINARY_DIR}/viewer)
set(bundle_files ${bundle_dir}/viewer.js ${bundle_dir}/viewer.css ${bundle_dir}/page.html
                 ${bundle_dir}/studio.js ${bundle_dir}/studio.css ${bundle_dir}/studio.html)
add_custom_command(OUTPUT ${bundle_files}
  COMMAND ${VESTROW_NODE} ${web_dir}/build.mjs ${bundle_dir}
  DEPENDS ${web_sources} ${web_installed} ${web_dir}/build.mjs
  COMMENT "Bundling the viewer page (esbuild)"
  VERBATIM)
set(VESTROW_VIEWER_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/viewer_bundle.cpp)
vestrow_embed(${VESTROW_VIEWER_SOURCE} kViewerScript=${bundle_dir}/viewer.js
              kViewerStyle=${bundle_dir}/viewer.css kViewerPage=${bundle_dir}/page.html)
set(VESTROW_STUDIO_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/studio_bundle.cpp)
vestrow_embed(${VESTROW_STUDIO_SOURCE} kStudioScript=${bundle_dir}/studio.js
              kStudioStyle=${bundle_dir}/studio.css kStudioPage=${bundle_dir}/studio.html)
