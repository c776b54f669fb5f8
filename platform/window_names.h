// The game window's title and Win32 class name, shared by the shells and the tools that look for the window.
#pragma once

// Macros rather than constants so that the Windows shell can wrap them in TEXT().
#define QUORVALE_WINDOW_TITLE "Quorvale Game Engine"
#define QUORVALE_WINDOW_CLASS "Engine"
