// What every shell (Windows, SDL, the browser, and the headless context for tests) owes the engine,
// and the few helpers that are truly the same in all of them.
//
// 1. Context. Before EngineStart a shell has made an OpenGL 1.1 context current on its window (or
//    pbuffer, or canvas) with the pixel format below, and the context's first viewport is the whole
//    drawable: EngineStart never sets a viewport.
// 2. Start and shape. EngineStart runs exactly once per process (per program instance in the
//    browser), with the drawable's width over its height (ShellAspect), which sets the projection.
//    When a desktop game's window or screen changes shape, its shell gives the engine the new
//    drawable's size (EngineResize: viewport, projection and the floor's culling) before it next
//    draws, so that the player stays at the centre and the picture fills the window; the browser
//    shell keeps its first aspect and letterboxes the canvas instead. The world is made
//    there from the game's own random sequence (WorldRand), never from the C library's rand, so the
//    same settings give the same world on Windows, Linux and in the browser; a driver or library
//    may draw from rand as it likes.
// 3. Keys. The key table `keys` is kept by Windows virtual-key code (world/keys.h), and every shell
//    presses keys one way, through ShellHoldKey (platform/shell_keys.h) with the keyboard's source:
//    a key-down holds its entry, a key-up lets go of it, auto-repeat holds it again. Codes outside
//    the table are dropped; the Windows shell checks its WPARAM before it becomes ShellHoldKey's int,
//    so that no 64-bit code wraps into the table. Code 0 names no key: the SDL and browser mappings
//    give it for keys without a Windows code and skip it; Windows delivers real codes only and keeps
//    the whole range 0 to 255.
// 4. Focus. When the window loses the keyboard, every key is released (ShellReleaseAllKeys): the
//    key-up of a key let go elsewhere never reaches the game, and the player would walk on alone.
//    What a finger or a gamepad holds is released with the rest.
// 5. Ending. Escape and a request to close the window end the game: bQuit becomes true before the
//    next frame (on Windows through WM_QUIT, which WM_CLOSE and Escape post). The rules set bQuit
//    too, when the player loses; the frame that lost is still presented.
// 6. Frames. Nothing but the engine (EngineCycle, EngineRunFrames, EngineDrawAt) draws, and a shell
//    presents what it drew (a buffer swap). Every shell runs one frame pass (platform/frame_pass.h) over
//    its own clock: the rules at 60 game frames a second of wall-clock time whatever the display does
//    (platform/pacing.h), and a new picture at every refresh while the picture moves, drawn with the
//    eye between the last two game frames by the share of a frame passed (EngineStepFrames, then
//    EngineDrawAt); standing still, a picture only when frames ran. A refresh is known where the swap
//    waits for the display (judged from the swap's own time after glFinish) or from the rate the system
//    reports; with neither, one picture a batch of frames, drawn whole. A slower display gets the frames
//    due, at most 4, whose rules all run and of which only the last is drawn and presented; after a
//    gap of over a quarter of a second one frame runs and the time away is not played; a hidden or
//    minimised game runs none, and shows the same picture again once it is back. A batch ends at the
//    frame that sets bQuit, which is presented whole. The desktop shells ask for vsync (swap interval
//    1) where the driver offers it. A shell whose swap may return before the frame is drawn (SDL's
//    offscreen driver) then waits for it (glFinish), so that frames never queue up in the driver.
// 7. Interleaving. Each pass of a desktop loop handles one waiting input event, or, when none is
//    waiting, makes one frame pass; input is therefore always applied before the next frame, and a
//    key held between two game frames is in the next one, and in the first picture after it. With
//    nothing to present a desktop loop sleeps until there is or an event comes, never spinning (Linux:
//    SDL_WaitEventTimeout; Windows: MsgWaitForMultipleObjectsEx on a waitable timer), and while its
//    window is minimised it sleeps until the next event. The browser shell has no loop of its own:
//    the page's event handlers update the key table between animation frames, and each animation
//    frame makes one frame pass, presented by the browser.
// 8. Shutdown. The game shells never call EngineStop: the engine holds nothing to release, and the
//    shell releases the context and the window in the reverse order of their creation.
#pragma once

// The pixel format every shell asks for: double-buffered RGBA with 8 bits a colour channel (24
// colour bits, no alpha) and a 16-bit depth buffer.
constexpr int SHELL_CHANNEL_BITS = 8;
constexpr int SHELL_COLOUR_BITS = 3 * SHELL_CHANNEL_BITS;
constexpr int SHELL_DEPTH_BITS = 16;

// The aspect EngineStart takes; a drawable without height (a window being created or minimised at
// start) would give an infinite or undefined ratio, so it counts as square.
inline float ShellAspect(int width, int height) {
  return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}
