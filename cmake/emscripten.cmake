# The browser build's toolchain: Debian's Emscripten, with the environment its programs need. emcc
# runs under the system's Python (not another python3 first on PATH), and its JavaScript tools load
# Debian's node modules (acorn). The configure runs emcc, so the environment is set for it here; every
# build step gets the same through the launchers, so any tree of this toolchain builds with a plain
# `cmake --build`.
set(QUORVALE_EMSCRIPTEN_ENVIRONMENT NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3)
foreach(assignment IN LISTS QUORVALE_EMSCRIPTEN_ENVIRONMENT)
  string(REGEX MATCH "^([A-Z_]+)=(.*)$" _ "${assignment}")
  set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
endforeach()
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
list(JOIN QUORVALE_EMSCRIPTEN_ENVIRONMENT " " assignments)
foreach(rule COMPILE LINK CUSTOM)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_${rule} "\"${CMAKE_COMMAND}\" -E env ${assignments}")
endforeach()
