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
# The form's fields are the settings table's rows (world/settings.h), the names they use resolved from
# world/world.h: each field's name, label and shown limits, and its data-range, data-low, data-high and
# data-default, from which page.js says what the game does with a value outside them; page.js gets the
# names in the table's order, as the lines of setup.txt it writes.
file(STRINGS ${PROJECT_SOURCE_DIR}/world/settings.h setting_rows REGEX "^ *{\"[A-Za-z_]+\", ")
file(STRINGS ${PROJECT_SOURCE_DIR}/world/world.h world_constants REGEX "^constexpr int [A-Z_]+ = -?[0-9]+;")
foreach(constant IN LISTS world_constants)
  string(REGEX REPLACE "^constexpr int ([A-Z_]+) = (-?[0-9]+);.*$" "\\1;\\2" pair "${constant}")
  list(GET pair 0 constant_name)
  list(GET pair 1 world_${constant_name})
endforeach()
set(fields_html "")
set(QUORVALE_WEB_FIELD_NAMES "")
foreach(row IN LISTS setting_rows)
  string(REGEX REPLACE
         "^ *{\"([A-Za-z_]+)\", *\"([^\"<>&;]+)\", *([^,]+), *RANGE_([A-Z]+), *([^,]+), *([^,]+),.*}.*$"
         "\\1;\\2;\\3;\\4;\\5;\\6" fields "${row}")
  list(LENGTH fields count)
  if(NOT count EQUAL 6)
    message(FATAL_ERROR "world/settings.h: cannot read the settings row \"${row}\"")
  endif()
  list(GET fields 0 name)
  list(GET fields 1 label)
  set(values "")
  foreach(i 2 4 5)
    list(GET fields ${i} value)
    string(STRIP "${value}" value)
    if(DEFINED world_${value})
      set(value ${world_${value}})
    endif()
    if(NOT value MATCHES "^-?[0-9]+$")
      message(FATAL_ERROR "world/settings.h: the row of ${name} holds ${value}, not a number")
    endif()
    list(APPEND values ${value})
  endforeach()
  list(GET values 0 default)
  list(GET values 1 low)
  list(GET values 2 high)
  list(GET fields 3 range)
  string(TOLOWER "${range}" range)
  if(range STREQUAL "none")
    set(limits "${default} is usual")
  else()
    set(limits "${low} to ${high}")
  endif()
  list(APPEND fields_html
    "      <label for=\"${name}\">${label}</label><input id=\"${name}\" name=\"${name}\" type=\"number\" step=\"1\" inputmode=\"numeric\"
        aria-describedby=\"${name}-line\" data-range=\"${range}\" data-low=\"${low}\" data-high=\"${high}\" data-default=\"${default}\">
      <span class=\"limits\" id=\"${name}-line\">${limits}</span>")
  list(APPEND QUORVALE_WEB_FIELD_NAMES "'${name}'")
endforeach()
if(NOT setting_rows)
  message(FATAL_ERROR "world/settings.h: no settings rows found")
endif()
list(JOIN fields_html "\n" QUORVALE_WEB_FIELDS)
list(JOIN QUORVALE_WEB_FIELD_NAMES ", " QUORVALE_WEB_FIELD_NAMES)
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

# program_files: the files the program is made of besides quorvale.js.
function(quorvale_web_page target folder program_files)
  add_executable(${target} web/web_main.cpp)
  target_link_libraries(${target} PRIVATE quorvale_engine quorvale_frame_pass quorvale_shell_keys)
  quorvale_warnings(${target})
  # The repository's setup.txt is the page's default; the page overwrites it with the player's own
  # settings before the game starts. MODULARIZE: each Restart makes a fresh instance with its own
  # memory, as a new process would be, through the factory QuorvaleGame. No eval, so a strict
  # Content-Security-Policy (script-src 'self' 'wasm-unsafe-eval') holds. The quotes keep a path with
  # a space one argument.
  target_link_options(${target} PRIVATE
    "SHELL:--embed-file \"${PROJECT_SOURCE_DIR}/setup.txt@/setup.txt\""
    -sEXPORTED_RUNTIME_METHODS=FS
    -sMODULARIZE=1 -sEXPORT_NAME=QuorvaleGame -sDYNAMIC_EXECUTION=0
    -sENVIRONMENT=web ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/setup.txt)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME quorvale RUNTIME_OUTPUT_DIRECTORY ${folder})
  configure_file(web/index.html ${folder}/index.html @ONLY)
  configure_file(web/page.js ${folder}/page.js @ONLY)
  configure_file(web/page.css ${folder}/page.css COPYONLY)
  configure_file(web/manifest.webmanifest ${folder}/manifest.webmanifest @ONLY)
  foreach(icon IN LISTS QUORVALE_WEB_ICONS)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/icons/${icon} ${folder}/${icon} COPYONLY)
  endforeach()
  # The worker names every file the page is made of, the program's included, so it is written after the
  # program is linked, and the page's other files relink it when they change. (Not a step with an
  # output of its own: CMake allows none under a folder whose name holds '#'.)
  set(page_files index.html page.js page.css manifest.webmanifest ${QUORVALE_WEB_ICONS})
  set(files ${page_files} quorvale.js ${program_files})
  list(TRANSFORM page_files PREPEND ${folder}/ OUTPUT_VARIABLE inputs)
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
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/world/settings.h
  ${PROJECT_SOURCE_DIR}/world/world.h ${PROJECT_SOURCE_DIR}/engine/engine.h)
