# The Windows game: WinMain, WndProc and the WGL context, built into quorvale.exe (packaging/ packs the ZIP).
# Builds with MSVC, MinGW on Windows, or the MinGW-w64 cross toolchain in cmake/.

# The shell's code as objects, so the Windows tests can drive WndProc from the same build.
add_library(quorvale_shell OBJECT windows/main.cpp windows/xinput_pads.cpp)
target_include_directories(quorvale_shell PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorvale_shell PUBLIC quorvale_engine quorvale_frame_pass quorvale_shell_keys opengl32 gdi32)
quorvale_warnings(quorvale_shell)

add_executable(quorvale WIN32)
target_link_libraries(quorvale PRIVATE quorvale_shell)
set_target_properties(quorvale PROPERTIES OUTPUT_NAME quorvale)
if(MINGW)
  # libgcc, libstdc++ and winpthread linked in, so quorvale.exe needs no DLL beside it. (With MSVC,
  # configure with -DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded for the same.)
  target_link_options(quorvale PRIVATE -static -static-libgcc -static-libstdc++)
endif()
