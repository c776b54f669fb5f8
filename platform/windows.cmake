# The Windows game: WinMain, WndProc and the WGL context, built into quorvale.exe and packed as a ZIP.
# Builds with MSVC, MinGW on Windows, or the MinGW-w64 cross toolchain in cmake/.

# The shell's code as objects, so the Windows tests can drive WndProc from the same build.
add_library(quorvale_shell OBJECT main.cpp)
target_include_directories(quorvale_shell PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorvale_shell PUBLIC quorvale_engine opengl32 gdi32)
quorvale_warnings(quorvale_shell)

add_executable(quorvale WIN32)
target_link_libraries(quorvale PRIVATE quorvale_shell)
set_target_properties(quorvale PROPERTIES OUTPUT_NAME quorvale)
if(MSVC)
  # One standalone executable: the C and C++ runtimes linked in, no redistributable needed. Every
  # library in the game must use the same runtime.
  set_property(TARGET quorvale_world quorvale_engine quorvale_shell quorvale
               PROPERTY MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
elseif(MINGW)
  # libgcc, libstdc++ and winpthread linked in, so quorvale.exe needs no DLL beside it.
  target_link_options(quorvale PRIVATE -static -static-libgcc -static-libstdc++)
endif()

# The player's package: the game, the default settings and how to play.
install(TARGETS quorvale RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/setup.txt windows/HOWTOPLAY.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Quorvale)
set(CPACK_PACKAGE_VENDOR Quorvale)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A small top-down arcade game")
set(CPACK_PACKAGE_FILE_NAME "Quorvale-${PROJECT_VERSION}-windows-x64")
include(CPack)
