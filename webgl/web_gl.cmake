# The web GL layer: the OpenGL 1.1 the engine calls, over WebGL 1. Its include folder holds the GL/gl.h
# that engine/gl.h picks up in this build, and it stands in as OpenGL::GL for the engine.
add_library(quorvale_web_gl STATIC ${CMAKE_CURRENT_LIST_DIR}/web_gl.cpp)
target_include_directories(quorvale_web_gl PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include ${PROJECT_SOURCE_DIR})
target_link_options(quorvale_web_gl INTERFACE "SHELL:--js-library \"${CMAKE_CURRENT_LIST_DIR}/web_gl.js\"")
set_property(TARGET quorvale_web_gl APPEND PROPERTY INTERFACE_LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/web_gl.js)
quorvale_warnings(quorvale_web_gl)
add_library(OpenGL::GL ALIAS quorvale_web_gl)
