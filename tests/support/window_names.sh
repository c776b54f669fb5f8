# The game window's title and Win32 class name, for the test scripts (platform/window_names.h for the code).
# shellcheck shell=bash disable=SC2034
QUORVALE_WINDOW_TITLE='Quorvale Game Engine'
QUORVALE_WINDOW_CLASS='Engine'
