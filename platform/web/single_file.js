// Put before the program of the page for a downloaded folder (emcc --pre-js): its WebAssembly is
// inside quorvale.js as a data: URL, which Emscripten's loader would first fetch, and a strict
// Content-Security-Policy (default-src 'self', so connect-src) refuses that with an error in the
// console; without fetch in the program's scope the loader decodes it at once.
var fetch = undefined;
