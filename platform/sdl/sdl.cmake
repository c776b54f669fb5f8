# The Linux game on SDL2: `quorvale`, and the key mapping and event handling it shares with its tests.
find_package(SDL2 REQUIRED)

add_library(quorvale_sdl_keys STATIC sdl/sdl_keys.cpp)
target_include_directories(quorvale_sdl_keys PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorvale_sdl_keys PUBLIC SDL2::SDL2)
quorvale_warnings(quorvale_sdl_keys)

# The event handling, apart from the window and the loop so that a test can feed it events.
add_library(quorvale_sdl_events STATIC sdl/sdl_events.cpp)
target_link_libraries(quorvale_sdl_events PUBLIC quorvale_sdl_keys quorvale_shell_keys quorvale_world)
quorvale_warnings(quorvale_sdl_events)

add_executable(quorvale sdl/sdl_main.cpp)
target_link_libraries(quorvale PRIVATE quorvale_engine quorvale_frame_pass quorvale_sdl_events SDL2::SDL2)
quorvale_warnings(quorvale)
