# The headless EGL context shared by the GL tests, the benchmark and the replay tool.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
add_library(quorvale_headless STATIC headless/headless_context.cpp)
target_include_directories(quorvale_headless PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorvale_headless PUBLIC OpenGL::EGL OpenGL::OpenGL)
quorvale_warnings(quorvale_headless)
