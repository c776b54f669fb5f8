# The Windows ZIP: a stripped quorvale.exe with its icon, version information and manifest, the
# default setup.txt and how to play.

# The resource script takes the version and the icon's path from here. Its source properties are set
# in the game's own directory, where it is compiled.
set(QUORVALE_ICON_FILE ${CMAKE_CURRENT_SOURCE_DIR}/windows/quorvale.ico)
set(QUORVALE_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/quorvale.manifest)
configure_file(windows/quorvale.manifest.in ${QUORVALE_MANIFEST_FILE} @ONLY)
configure_file(windows/quorvale.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quorvale.rc @ONLY)
target_sources(quorvale PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quorvale.rc)
if(MSVC)
  # The MSVC linker writes a manifest of its own and merges this one into it.
  target_sources(quorvale PRIVATE ${QUORVALE_MANIFEST_FILE})
else()
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/quorvale.rc TARGET_DIRECTORY quorvale APPEND
    PROPERTY COMPILE_DEFINITIONS QUORVALE_EMBED_MANIFEST)
endif()
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/quorvale.rc TARGET_DIRECTORY quorvale APPEND
  PROPERTY OBJECT_DEPENDS ${QUORVALE_ICON_FILE} ${QUORVALE_MANIFEST_FILE})

install(TARGETS quorvale RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/setup.txt windows/HOWTOPLAY.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Quorvale)
set(CPACK_PACKAGE_FILE_NAME ${QUORVALE_WINDOWS_TOP})
