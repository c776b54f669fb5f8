# The release's facts, found once per configure: the version (the project() line's), the date (the
# newest entry of the Debian changelog, which must name that version) and every artefact's file
# name. Written into the build tree as release-facts.sh (for the scripts and the tests) and
# release-facts.cmake (which the packaging reads back here), so that nothing else works them out.
set(_changelog ${PROJECT_SOURCE_DIR}/packaging/linux/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_changelog})
file(STRINGS ${_changelog} _head LIMIT_COUNT 1)
string(REPLACE "." "\\." _version_pattern "${PROJECT_VERSION}")
if(NOT _head MATCHES "^quorvale \\(${_version_pattern}\\) ")
  message(FATAL_ERROR "packaging/linux/changelog starts with '${_head}', not version ${PROJECT_VERSION} (the "
                      "project() line's): add the new release's entry at its top")
endif()

# The newest entry's trailer: " -- Name <address>  Wed, 16 Dec 2026 12:00:00 +0000".
file(STRINGS ${_changelog} _trailers REGEX "^ -- ")
set(_trailer "")
if(_trailers)
  list(GET _trailers 0 _trailer)
endif()
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT _trailer MATCHES
   ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "packaging/linux/changelog: the newest entry's date line '${_trailer}' is not "
                      "' -- Name <address>  Www, DD Mmm YYYY HH:MM:SS +ZZZZ'")
endif()
set(_fields "${CMAKE_MATCH_1};${CMAKE_MATCH_3};${CMAKE_MATCH_4};${CMAKE_MATCH_5};${CMAKE_MATCH_6};${CMAKE_MATCH_7};${CMAKE_MATCH_8};${CMAKE_MATCH_9}")
list(FIND _months "${CMAKE_MATCH_2}" _month)
if(_month LESS 0)
  message(FATAL_ERROR "packaging/linux/changelog: no month '${CMAKE_MATCH_2}' in '${_trailer}'")
endif()
math(EXPR _month "${_month} + 1")
# Without their leading zeros, as math() reads numbers.
foreach(_name day year hour minute second sign zone_hours zone_minutes)
  list(POP_FRONT _fields _field)
  string(REGEX REPLACE "^0+([0-9])" "\\1" _${_name} "${_field}")
endforeach()
# The days since 1970-01-01 of the proleptic Gregorian calendar, counted from March so that the leap
# day ends a year.
set(_y ${_year})
if(_month LESS_EQUAL 2)
  math(EXPR _y "${_year} - 1")
endif()
math(EXPR _era "${_y} / 400")
math(EXPR _year_of_era "${_y} - ${_era} * 400")
math(EXPR _day_of_year "(153 * ((${_month} + 9) % 12) + 2) / 5 + ${_day} - 1")
math(EXPR _day_of_era "${_year_of_era} * 365 + ${_year_of_era} / 4 - ${_year_of_era} / 100 + ${_day_of_year}")
math(EXPR _days "${_era} * 146097 + ${_day_of_era} - 719468")
math(EXPR _offset "${_zone_hours} * 3600 + ${_zone_minutes} * 60")
if(_sign STREQUAL "-")
  math(EXPR _offset "0 - ${_offset}")
endif()
math(EXPR _epoch "${_days} * 86400 + ${_hour} * 3600 + ${_minute} * 60 + ${_second} - ${_offset}")
# The entry's own calendar date, as its author wrote it.
string(LENGTH "${_month}" _length)
if(_length EQUAL 1)
  set(_month 0${_month})
endif()
string(LENGTH "${_day}" _length)
if(_length EQUAL 1)
  set(_day 0${_day})
endif()

# The .deb carries Debian's name for this machine's architecture, as CPack would ask dpkg for it.
find_program(QUORVALE_DPKG dpkg)
mark_as_advanced(QUORVALE_DPKG)
if(QUORVALE_DPKG)
  execute_process(COMMAND ${QUORVALE_DPKG} --print-architecture OUTPUT_VARIABLE _deb_architecture
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
elseif(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(_deb_architecture amd64)
elseif(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(aarch64|ARM64)$")
  set(_deb_architecture arm64)
else()
  string(TOLOWER "${CMAKE_HOST_SYSTEM_PROCESSOR}" _deb_architecture)
endif()
# The released Windows game is 64-bit; a 32-bit Windows build names its ZIP so.
set(_windows_architecture x64)
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(_windows_architecture x86)
endif()

set(_facts
    QUORVALE_VERSION=${PROJECT_VERSION}
    QUORVALE_RELEASE_DATE=${_year}-${_month}-${_day}
    QUORVALE_RELEASE_EPOCH=${_epoch}
    QUORVALE_DEB_ARCHITECTURE=${_deb_architecture}
    QUORVALE_DEB=quorvale_${PROJECT_VERSION}_${_deb_architecture}.deb
    QUORVALE_WINDOWS_TOP=Quorvale-${PROJECT_VERSION}-windows-${_windows_architecture}
    QUORVALE_WINDOWS_ZIP=Quorvale-${PROJECT_VERSION}-windows-${_windows_architecture}.zip
    QUORVALE_WEB_ZIP=Quorvale-${PROJECT_VERSION}-web.zip)
set(_shell "# The release's facts as this tree's configure found them (cmake/release_facts.cmake).\n")
set(_cmake "${_shell}")
foreach(_fact IN LISTS _facts)
  string(REGEX MATCH "^([A-Z_]+)=(.*)$" _ "${_fact}")
  set(_name ${CMAKE_MATCH_1})
  set(_value "${CMAKE_MATCH_2}")
  if(NOT _value MATCHES "^[A-Za-z0-9._+-]+$")
    message(FATAL_ERROR "The release's ${_name} is '${_value}': a file name needs letters, digits and . _ + -")
  endif()
  string(APPEND _shell "${_name}=${_value}\n")
  string(APPEND _cmake "set(${_name} ${_value})\n")
endforeach()
# Written only when they change, so that what depends on them is not remade for nothing.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/release-facts.sh CONTENT "${_shell}" @ONLY)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/release-facts.cmake CONTENT "${_cmake}" @ONLY)
include(${PROJECT_BINARY_DIR}/release-facts.cmake)
