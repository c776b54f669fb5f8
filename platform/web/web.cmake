# The browser game: quorvale.js and quorvale.wasm beside a page of our own, in QUORVALE_WEB_PAGE_DIR.
set(QUORVALE_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Folder the web page is built into")

add_executable(quorvale web/web_main.cpp)
target_link_libraries(quorvale PRIVATE quorvale_engine)
quorvale_warnings(quorvale)
# The repository's setup.txt is the page's default; the page overwrites it with the player's own
# settings before the game starts.
target_link_options(quorvale PRIVATE
  "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/setup.txt@/setup.txt"
  -sEXPORTED_RUNTIME_METHODS=FS
  -sENVIRONMENT=web)
set_property(TARGET quorvale APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/setup.txt)
set_target_properties(quorvale PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUORVALE_WEB_PAGE_DIR})

# The page's title is the window title of the desktop games.
file(STRINGS ${PROJECT_SOURCE_DIR}/platform/window_names.h title_line REGEX "^#define QUORVALE_WINDOW_TITLE ")
string(REGEX REPLACE "^#define QUORVALE_WINDOW_TITLE \"(.*)\"$" "\\1" QUORVALE_WINDOW_TITLE "${title_line}")
configure_file(web/index.html ${QUORVALE_WEB_PAGE_DIR}/index.html @ONLY)
