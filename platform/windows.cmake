# The Windows game: WinMain, WndProc and the WGL context.
