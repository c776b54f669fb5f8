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

function(quorvale_web_page target folder)
  add_executable(${target} web/web_main.cpp)
  target_link_libraries(${target} PRIVATE quorvale_engine)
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
  configure_file(web/page.js ${folder}/page.js COPYONLY)
  configure_file(web/page.css ${folder}/page.css COPYONLY)
endfunction()

quorvale_web_page(quorvale ${QUORVALE_WEB_PAGE_DIR})
quorvale_web_page(quorvale_download ${QUORVALE_WEB_DOWNLOAD_DIR} -sSINGLE_FILE=1)
