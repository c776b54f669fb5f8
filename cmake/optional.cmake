# The options for what a contributor may lack the libraries of (tests, benchmarks, the replay tool):
# AUTO, ON or OFF. A plain option cannot tell an ON given on the command line from its default, so the
# default is AUTO: build what the machine has the libraries for and say in one line what was left out
# and which Debian package brings it. ON asks for it: a missing library stops the configure, naming
# its package. OFF leaves it out without a word.

# quorvale_option(NAME DOC): declares NAME (default AUTO) and reads it back as AUTO, ON or OFF, so that
# -DNAME=YES or =0 mean what CMake's booleans mean and a mistyped value is not taken for either.
macro(quorvale_option name doc)
  set(${name} AUTO CACHE STRING "${doc}: AUTO (what the libraries found allow), ON (all, or fail) or OFF")
  set_property(CACHE ${name} PROPERTY STRINGS AUTO ON OFF)
  string(TOUPPER "${${name}}" quorvale_option_value)
  if(quorvale_option_value STREQUAL "AUTO")
    set(${name} AUTO)
  elseif(quorvale_option_value MATCHES "^(ON|YES|TRUE|Y|1)$")
    set(${name} ON)
  elseif(quorvale_option_value MATCHES "^(OFF|NO|FALSE|N|0|)$")
    set(${name} OFF)
  else()
    message(FATAL_ERROR "${name} is '${${name}}': it takes AUTO, ON or OFF")
  endif()
  unset(quorvale_option_value)
endmacro()

# quorvale_requires(VAR OPTION WHAT [FOUND LIBRARY PACKAGE]...): sets VAR to whether WHAT is built,
# given OPTION and, for each library WHAT needs, FOUND (the variable that says whether it was found, or
# a target of ours that exists only when it was), its name LIBRARY and the Debian PACKAGE that brings it.
function(quorvale_requires var option what)
  set(${var} NO PARENT_SCOPE)
  if(${option} STREQUAL OFF)
    return()
  endif()
  set(libraries)
  set(packages)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args found library package)
    if(NOT TARGET ${found} AND NOT ${found})
      list(APPEND libraries ${library})
      list(APPEND packages ${package})
    endif()
  endwhile()
  if(NOT libraries)
    set(${var} YES PARENT_SCOPE)
    return()
  endif()
  list(JOIN libraries ", " libraries)
  list(LENGTH packages count)
  list(JOIN packages " " packages)
  if(count EQUAL 1)
    set(packages "Debian package ${packages}")
  else()
    set(packages "Debian packages ${packages}")
  endif()
  if(${option} STREQUAL ON)
    message(FATAL_ERROR "Cannot build ${what}: ${libraries} not found (${packages})")
  endif()
  message(NOTICE "Left out ${what}: ${libraries} not found (${packages})")
endfunction()
