# The browser game, built twice from the same code: the served page (quorvale.js with a separate
# quorvale.wasm, compiled while it downloads) in QUORVALE_WEB_PAGE_DIR, and the page for a downloaded
# folder (the WebAssembly inside quorvale.js, since a page opened from file:// may not fetch) in
# QUORVALE_WEB_DOWNLOAD_DIR. Both load only the external page.js and page.css.
set(QUORVALE_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Folder the web page is built into")
set(QUORVALE_WEB_DOWNLOAD_DIR ${CMAKE_BINARY_DIR}/download CACHE PATH
    "Folder the page that plays from a downloaded folder (file://) is built into")

# The page's title is the window title of the desktop games.
file(STRINGS ${PROJECT_SOURCE_DIR}/platform/window_names.h title_line REGEX "^#define QUORVALE_WINDOW_TITLE ")
string(REGEX REPLACE "^#define QUORVALE_WINDOW_TITLE \"(.*)\"$" "\\1" QUORVALE_WINDOW_TITLE "${title_line}")
# The repository's setup.txt, built into the program as bytes: the settings of a page without the
# player's own. Written at configure time (setup.txt is a configure dependency below).
file(READ ${PROJECT_SOURCE_DIR}/setup.txt default_setup HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " default_setup "${default_setup}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/web_default_setup/web_default_setup.h
  CONTENT "// The repository's setup.txt, written by platform/web/web.cmake.\n#pragma once\n\nconst char QUORVALE_DEFAULT_SETUP[] = {${default_setup}};\n"
  @ONLY)

# The finger's dead zone follows the engine's projection (engine/engine.h).
file(STRINGS ${PROJECT_SOURCE_DIR}/engine/engine.h view_lines REGEX "^constexpr float FIELD_OF_VIEW = ")
# A list's element, not the list: file(STRINGS) keeps the line's semicolon escaped in the list.
set(view_line "")
if(view_lines)
  list(GET view_lines 0 view_line)
endif()
string(REGEX REPLACE "^constexpr float FIELD_OF_VIEW = ([0-9]+(\\.[0-9]*)?)f?;.*$" "\\1" QUORVALE_WEB_FIELD_OF_VIEW
       "${view_line}")
if(NOT QUORVALE_WEB_FIELD_OF_VIEW MATCHES "^[0-9]+(\\.[0-9]*)?$")
  message(FATAL_ERROR "engine/engine.h: cannot read FIELD_OF_VIEW from \"${view_line}\"")
endif()
# Its description (the page's and the app's) is the desktop game's summary.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/linux/quorvale.metainfo.xml.in summary_line REGEX "<summary>")
string(REGEX REPLACE "^.*<summary>(.*)</summary>.*$" "\\1." QUORVALE_WEB_DESCRIPTION "${summary_line}")

# Both pages are also an installable web app when served: its manifest, its icons (made from
# packaging/icons/quorvale.svg by scripts/make_icons.sh) and a service worker that keeps every file
# for playing offline.
set(QUORVALE_WEB_ICONS quorvale-32.png quorvale-180.png quorvale-192.png quorvale-512.png quorvale-maskable-512.png)

# The form's fields and page.js's table are the settings table as the program holds it, printed by the
# world tool built here (quorvale-world facts, under node), and page.js is minified; both pages get the
# same index.html and page.js. The templates are filled here with what configure knows, the facts left
# for web_page_files.cmake, which runs after each page's link (relinked when a template, the script or
# the world tool changes): a step with no output file of its own, since CMake takes no rule for a path
# holding a "#", which the checkout's may.
find_program(QUORVALE_NODE node REQUIRED)
find_program(QUORVALE_TERSER terser REQUIRED)
set(scratch ${CMAKE_CURRENT_BINARY_DIR}/web_page_files)
set(QUORVALE_WEB_FIELDS @QUORVALE_WEB_FIELDS@)
set(QUORVALE_WEB_SETTINGS @QUORVALE_WEB_SETTINGS@)
configure_file(web/index.html ${scratch}/index.html.in @ONLY)
configure_file(web/page.js ${scratch}/page.js.in @ONLY)

# The smallest program that keeps every feature: optimised for size, the small allocator, no errno
# strings, no setjmp, the browser's own text decoder and no file system (the settings come as text).
# The page's preRun needs addRunDependency.
set(QUORVALE_WEB_LINK_OPTIONS -Oz -sMALLOC=emmalloc -sSUPPORT_ERRNO=0 -sSUPPORT_LONGJMP=0 -sTEXTDECODER=2
    -sFILESYSTEM=0 -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0 -sEXPORTED_RUNTIME_METHODS=addRunDependency)

# program_files: the files the program is made of besides quorvale.js.
function(quorvale_web_page target folder program_files)
  add_executable(${target} web/web_main.cpp)
  target_link_libraries(${target} PRIVATE quorvale_engine quorvale_frame_pass quorvale_shell_keys)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/web_default_setup)
  quorvale_warnings(${target})
  # MODULARIZE: each Restart makes a fresh instance with its own memory, as a new process would be,
  # through the factory QuorvaleGame. No eval, so a strict Content-Security-Policy (script-src 'self'
  # 'wasm-unsafe-eval') holds.
  target_link_options(${target} PRIVATE ${QUORVALE_WEB_LINK_OPTIONS}
    -sMODULARIZE=1 -sEXPORT_NAME=QuorvaleGame -sDYNAMIC_EXECUTION=0
    -sENVIRONMENT=web ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME quorvale RUNTIME_OUTPUT_DIRECTORY ${folder})
  add_dependencies(${target} quorvale-world)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${scratch}/index.html.in ${scratch}/page.js.in
    ${CMAKE_CURRENT_SOURCE_DIR}/web/web_page_files.cmake ${CMAKE_BINARY_DIR}/tools/quorvale-world.js)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${CMAKE_COMMAND} -DQUORVALE_NODE=${QUORVALE_NODE} -DQUORVALE_TERSER=${QUORVALE_TERSER}
            -DQUORVALE_WORLD=$<TARGET_FILE:quorvale-world> -DQUORVALE_WEB_SCRATCH=${scratch}
            -DQUORVALE_WEB_WORK=${scratch}/${target} -DQUORVALE_WEB_FOLDER=${folder}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/web/web_page_files.cmake
    COMMENT "Writing index.html and page.js of ${folder}" VERBATIM)
  configure_file(web/page.css ${folder}/page.css COPYONLY)
  configure_file(web/manifest.webmanifest ${folder}/manifest.webmanifest @ONLY)
  foreach(icon IN LISTS QUORVALE_WEB_ICONS)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/icons/${icon} ${folder}/${icon} COPYONLY)
  endforeach()
  # The worker names every file the page is made of, the program's included, so it is written after the
  # program is linked and index.html and page.js are written, and the page's other files relink it when
  # they change (index.html and page.js follow their templates, above). (Not a step with an output of
  # its own: CMake allows none under a folder whose name holds '#'.)
  set(page_files index.html page.js page.css manifest.webmanifest ${QUORVALE_WEB_ICONS})
  set(files ${page_files} quorvale.js ${program_files})
  set(copied ${page_files})
  list(REMOVE_ITEM copied index.html page.js)
  list(TRANSFORM copied PREPEND ${folder}/ OUTPUT_VARIABLE inputs)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${inputs} ${CMAKE_CURRENT_SOURCE_DIR}/web/service-worker.js
    ${CMAKE_CURRENT_SOURCE_DIR}/web/web_worker.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DQUORVALE_WEB_FOLDER=${folder} "-DQUORVALE_WEB_FILES=${files}"
            -DQUORVALE_WEB_TEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/service-worker.js
            -P ${CMAKE_CURRENT_SOURCE_DIR}/web/web_worker.cmake
    COMMENT "Writing the service worker of ${folder}" VERBATIM)
endfunction()

quorvale_web_page(quorvale ${QUORVALE_WEB_PAGE_DIR} quorvale.wasm)
quorvale_web_page(quorvale_download ${QUORVALE_WEB_DOWNLOAD_DIR} "" -sSINGLE_FILE=1
  "SHELL:--pre-js \"${CMAKE_CURRENT_SOURCE_DIR}/web/single_file.js\"")
set_property(TARGET quorvale_download APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/single_file.js)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/setup.txt
  ${PROJECT_SOURCE_DIR}/engine/engine.h)
