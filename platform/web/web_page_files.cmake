# Writes a web page's index.html and page.js (cmake -P, after the page's program is linked): the
# settings table as the program holds it, printed by the world tool under node, becomes the form's
# fields in index.html and the table in page.js, which terser then minifies. The page's files are
# rewritten only when they change.
# -DQUORVALE_NODE=node -DQUORVALE_TERSER=terser -DQUORVALE_WORLD=quorvale-world.js
# -DQUORVALE_WEB_SCRATCH=the folder of the configured index.html.in and page.js.in
# -DQUORVALE_WEB_WORK=a folder of this page's own for the steps -DQUORVALE_WEB_FOLDER=the page's folder
cmake_minimum_required(VERSION 3.25)
foreach(name QUORVALE_NODE QUORVALE_TERSER QUORVALE_WORLD QUORVALE_WEB_SCRATCH QUORVALE_WEB_WORK QUORVALE_WEB_FOLDER)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "web_page_files.cmake: ${name} is not set")
  endif()
endforeach()

execute_process(COMMAND ${QUORVALE_NODE} ${QUORVALE_WORLD} facts OUTPUT_VARIABLE facts RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "web_page_files.cmake: ${QUORVALE_WORLD} facts failed (${result})")
endif()
string(JSON QUORVALE_WEB_SETTINGS GET "${facts}" settings)
string(JSON count LENGTH "${facts}" settings)

# Text and attribute values as HTML holds them.
function(html_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A field for each row: its label, its input and the line beside it, which first says the row's limits
# (data-limits, which page.js puts before what it says of a value).
set(fields "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  foreach(key name label default range low high)
    string(JSON ${key} GET "${facts}" settings ${i} ${key})
  endforeach()
  if(range STREQUAL "none")
    set(limits "${default} is usual")
  else()
    set(limits "${low} to ${high}")
  endif()
  html_escape(name "${name}")
  html_escape(label "${label}")
  html_escape(limits "${limits}")
  list(APPEND fields
    "      <label for=\"${name}\">${label}</label><input id=\"${name}\" name=\"${name}\" type=\"number\" step=\"1\" inputmode=\"numeric\"
        aria-describedby=\"${name}-line\">
      <span class=\"limits\" id=\"${name}-line\" data-limits=\"${limits}\">${limits}</span>")
endforeach()
list(JOIN fields "\n" QUORVALE_WEB_FIELDS)

set(work ${QUORVALE_WEB_WORK})
configure_file(${QUORVALE_WEB_SCRATCH}/index.html.in ${work}/index.html @ONLY)
configure_file(${QUORVALE_WEB_SCRATCH}/page.js.in ${work}/page.full.js @ONLY)
execute_process(COMMAND ${QUORVALE_TERSER} ${work}/page.full.js --compress --mangle --output ${work}/page.min.js
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "web_page_files.cmake: terser could not minify page.js: ${error}")
endif()
file(COPY_FILE ${work}/index.html ${QUORVALE_WEB_FOLDER}/index.html ONLY_IF_DIFFERENT)
file(COPY_FILE ${work}/page.min.js ${QUORVALE_WEB_FOLDER}/page.js ONLY_IF_DIFFERENT)
