# Writes a web page's service worker (cmake -P, after the page's files are built): the worker lists
# every file of the page with its SHA-256, and its cache is named after them, so that a release with
# any file changed gets a worker and a cache of its own.
# -DQUORVALE_WEB_FOLDER=the page's folder -DQUORVALE_WEB_FILES="index.html;page.js;..."
# -DQUORVALE_WEB_TEMPLATE=platform/web/service-worker.js; writes FOLDER/service-worker.js.
cmake_minimum_required(VERSION 3.25)
foreach(name QUORVALE_WEB_FOLDER QUORVALE_WEB_FILES QUORVALE_WEB_TEMPLATE)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "web_worker.cmake: ${name} is not set")
  endif()
endforeach()

set(files "")
set(listing "")
foreach(name IN LISTS QUORVALE_WEB_FILES)
  file(SHA256 ${QUORVALE_WEB_FOLDER}/${name} hash)
  if(files)
    string(APPEND files ",\n")
  endif()
  string(APPEND files "  '${name}': '${hash}'")
  string(APPEND listing "${name} ${hash}\n")
endforeach()
set(QUORVALE_WEB_FILES "{\n${files}\n}")
string(SHA256 build "${listing}")
string(SUBSTRING ${build} 0 16 QUORVALE_WEB_BUILD)
configure_file(${QUORVALE_WEB_TEMPLATE} ${QUORVALE_WEB_FOLDER}/service-worker.js @ONLY)
