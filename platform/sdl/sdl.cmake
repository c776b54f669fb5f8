# The Linux game on SDL2: `quorvale`, and the key mapping it shares with its test.
find_package(SDL2 REQUIRED)

add_library(quorvale_sdl_keys STATIC sdl/sdl_keys.cpp)
target_include_directories(quorvale_sdl_keys PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorvale_sdl_keys PUBLIC SDL2::SDL2)
quorvale_warnings(quorvale_sdl_keys)

add_executable(quorvale sdl/sdl_main.cpp)
target_link_libraries(quorvale PRIVATE quorvale_engine quorvale_sdl_keys SDL2::SDL2)
quorvale_warnings(quorvale)
