# The Linux install: the launcher as the `quorvale` command, the game beside it in libexec, the
# default settings, the desktop entry, icons, AppStream metainfo and man page, and the Debian package.
# The default prefix is the Debian package's, /usr, so that the paths written into the desktop entry
# and the man page are the packaged ones; pass -DCMAKE_INSTALL_PREFIX=/usr/local for a local install.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()
include(GNUInstallDirs)

set(QUORVALE_INSTALL_BINDIR games CACHE STRING
  "Where the quorvale command goes, under the prefix: games (Debian's place for games) or bin")
set_property(CACHE QUORVALE_INSTALL_BINDIR PROPERTY STRINGS games bin)
set(QUORVALE_INSTALL_GAMEDIR ${CMAKE_INSTALL_LIBEXECDIR}/quorvale)
set(QUORVALE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/quorvale)
set(QUORVALE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quorvale)

# The launcher finds the game and the default settings relative to itself, so a staged or moved
# install works as well as the installed one.
file(RELATIVE_PATH QUORVALE_LAUNCHER_TO_GAME /${QUORVALE_INSTALL_BINDIR} /${QUORVALE_INSTALL_GAMEDIR}/quorvale)
file(RELATIVE_PATH QUORVALE_LAUNCHER_TO_DATA /${QUORVALE_INSTALL_BINDIR} /${QUORVALE_INSTALL_DATADIR})
cmake_path(ABSOLUTE_PATH QUORVALE_INSTALL_BINDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE
  QUORVALE_FULL_BINDIR)
cmake_path(ABSOLUTE_PATH QUORVALE_INSTALL_DATADIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE
  QUORVALE_FULL_DATADIR)

set(staged ${CMAKE_CURRENT_BINARY_DIR}/linux)
configure_file(linux/quorvale.in ${staged}/quorvale @ONLY)
configure_file(linux/quorvale.desktop.in ${staged}/${QUORVALE_APP_ID}.desktop @ONLY)
configure_file(linux/quorvale.metainfo.xml.in ${staged}/${QUORVALE_APP_ID}.metainfo.xml @ONLY)
configure_file(linux/quorvale.6.in ${staged}/quorvale.6 @ONLY)

# Debian's copyright file: the project's LICENSE in the machine-readable format.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(STRIP "${license_text}" license_text)
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "\n" "\n " license_text "${license_text}")
configure_file(linux/copyright.in ${staged}/copyright @ONLY)

# Debian wants the man page and the changelog compressed, without a time stamp. Compressed while
# configuring, as the man page is written: a build step's output cannot sit under a folder whose name
# holds '#', and these change only with files that make CMake configure again.
find_program(QUORVALE_GZIP gzip REQUIRED)
foreach(pair "${staged}/quorvale.6;quorvale.6.gz" "${CMAKE_CURRENT_SOURCE_DIR}/linux/changelog;changelog.gz")
  list(GET pair 0 plain)
  list(GET pair 1 packed)
  execute_process(COMMAND ${QUORVALE_GZIP} -9nc ${plain} OUTPUT_FILE ${staged}/${packed} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${plain}: ${failed}")
  endif()
endforeach()

install(PROGRAMS ${staged}/quorvale DESTINATION ${QUORVALE_INSTALL_BINDIR})
install(TARGETS quorvale RUNTIME DESTINATION ${QUORVALE_INSTALL_GAMEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/setup.txt linux/HOWTOPLAY.txt DESTINATION ${QUORVALE_INSTALL_DATADIR})
install(FILES ${staged}/${QUORVALE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${staged}/${QUORVALE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES icons/quorvale-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${QUORVALE_APP_ID}.png)
endforeach()
install(FILES icons/quorvale.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${QUORVALE_APP_ID}.svg)
install(FILES ${staged}/quorvale.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${staged}/copyright ${staged}/changelog.gz DESTINATION ${QUORVALE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvale)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME ${QUORVALE_DEB})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUORVALE_DEB_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVALE_DEVELOPERS} <quorvale@users.noreply.github.com>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the linked libraries; SDL opens libGL itself when it makes the OpenGL context.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libgl1)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PACKAGE_DESCRIPTION "Quorvale is a small single-player arcade game seen from above. You
steer a square marker over a grid of floor and wall cells. Eat the weak
creatures (brown) to grow stronger and fight the strong ones (green):
meet a green creature that is stronger than you and the game is over;
defeat every one and the board turns light blue.
.
The game runs full screen, drawn with OpenGL. Each player's settings
(the size of the world, the viewing distance, the number of creatures
and the speed) live in ~/.config/quorvale/setup.txt.")
