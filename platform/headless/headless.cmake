# The headless EGL context shared by the GL tests, the benchmark and the replay tool; without EGL they
# are left out (each says so), and the game builds all the same.
find_package(OpenGL QUIET COMPONENTS OpenGL EGL)
if(OpenGL_EGL_FOUND AND OpenGL_OpenGL_FOUND)
  add_library(quorvale_headless STATIC headless/headless_context.cpp)
  target_include_directories(quorvale_headless PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(quorvale_headless PUBLIC OpenGL::EGL OpenGL::OpenGL)
  quorvale_warnings(quorvale_headless)
endif()
