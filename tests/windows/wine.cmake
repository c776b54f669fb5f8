# The Windows build under Wine, from the Linux build: the tree in QUORVALE_WINDOWS_BUILD_DIR is
# rebuilt first (fixture wine_build), so an edit to the Windows shell is tested, not an old .exe.
# Each scenario is its own test; the lock runs them one at a time, whole, since two Wine prefixes being
# prepared at once on a 2-core machine run past their deadlines.
set(windows_build ${QUORVALE_WINDOWS_BUILD_DIR})
set(windows_tests ${CMAKE_CURRENT_LIST_DIR})

quorvale_test(wine_build LABEL wine BUDGET 900
  COMMAND ${CMAKE_COMMAND} --build ${windows_build}
  PROPERTIES FIXTURES_SETUP wine_build)

set(play_env
  QUORVALE_EXE=${windows_build}/platform/quorvale.exe
  QUORVALE_WORLD_EXE=${windows_build}/tools/quorvale-world.exe
  QUORVALE_WNDPROC_TEST_EXE=${windows_build}/tests/windows/wndproc_test.exe
  QUORVALE_ENGINE_WINDOW_EXE=${windows_build}/tests/windows/engine_window.exe
  QUORVALE_PADS_TEST_EXE=${windows_build}/tests/windows/xinput_pads_test.exe
  QUORVALE_XINPUT_STAND_IN=${windows_build}/tests/windows/xinput1_4.dll
  QUORVALE_X11_PROBE=$<TARGET_FILE:x11_probe>
  QUORVALE_SLOW_SWAP=$<TARGET_FILE:slow_swap>)
# Each with the budget, and alone if so, declared beside it in the script.
quorvale_scenarios(scenarios ${windows_tests}/wine_play.sh)
foreach(scenario ${scenarios})
  quorvale_test(wine_${scenario} LABEL wine ${scenarios_${scenario}} ENVIRONMENT ${play_env}
    COMMAND bash ${windows_tests}/wine_play.sh ${scenario}
    PROPERTIES FIXTURES_REQUIRED wine_build RESOURCE_LOCK wine)
endforeach()

# On an X server without GLX the game reports the missing pixel format in a message box and exits with 1.
quorvale_scenarios(no_glx ${windows_tests}/wine_no_glx.sh)
quorvale_test(wine_no_glx LABEL wine ${no_glx_no_glx} ENVIRONMENT ${play_env}
  COMMAND bash ${windows_tests}/wine_no_glx.sh no_glx
  PROPERTIES FIXTURES_REQUIRED wine_build RESOURCE_LOCK wine)

# The game needs no DLL beyond those every Windows system has (tests/release checks the ZIP).
quorvale_test(windows_imports LABEL wine BUDGET 120
  COMMAND bash ${windows_tests}/check_imports.sh ${windows_build}/platform/quorvale.exe
  PROPERTIES FIXTURES_REQUIRED wine_build)

# The Windows world printer under Wine prints the world the Linux one does, settings by settings.
quorvale_scenarios(same_world ${PROJECT_SOURCE_DIR}/tests/world/same_world.sh)
quorvale_test(wine_same_world LABEL wine ${same_world_wine}
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/world/same_world.sh wine $<TARGET_FILE:quorvale-world>
          ${windows_build}/tools/quorvale-world.exe
  PROPERTIES FIXTURES_REQUIRED wine_build RESOURCE_LOCK wine)
