// The browser game's page: loads the program (quorvale.js), starts one instance of it per game on a
// fresh canvas, keeps the picture letterboxed as the window changes shape, steers with a finger and
// with gamepads, and runs the settings form, full screen and the status line.
'use strict';
(function () {
  // The settings the last game used, as the five lines of setup.txt.
  var SETTINGS_KEY = 'quorvale.setup';
  var FIELDS = ['X_SIZE', 'Y_SIZE', 'ZOOM', 'NUMBER_ENTITIES', 'PCSpeed'];
  // The engine's view spans 45 degrees from bottom to top.
  var HALF_VIEW_TANGENT = Math.tan(Math.PI / 8);
  // The smallest dead zone around the centre, in CSS px, so that a finger resting still steers nowhere.
  var DEAD_ZONE_MIN = 12;

  var container = document.getElementById('game');
  var canvas = document.getElementById('canvas');
  var form = document.getElementById('settings');
  var fold = document.getElementById('fold');
  var statusLine = document.getElementById('status');
  var fullScreenButton = document.getElementById('fullscreen');

  var game = null; // the running instance's module
  var programLoaded = false; // quorvale.js has run: QuorvaleGame exists
  var playing = false;
  var aspect = 1; // the running instance's width over height, fixed at its start
  var zoom = 3;
  var cellSize = 0.2;
  var byFinger = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  var fingers = []; // the fingers down on the picture, in the order they came: { id, x, y }
  var padSeen = false; // a gamepad has shown itself (browsers reveal one only once a button is pressed)

  function say(text) { statusLine.textContent = text; }
  function savedSettings() {
    try { return window.localStorage.getItem(SETTINGS_KEY); } catch (error) { return null; }
  }
  function saveSettings(text) {
    try { window.localStorage.setItem(SETTINGS_KEY, text); } catch (error) { /* kept for this page only */ }
  }

  function sayPlaying() {
    if (!playing) return;
    var pad = padSeen ? ' The gamepad steers with its d-pad or left stick, and its Back button does what Escape does.' : '';
    if (byFinger) {
      say('Hold a finger on the picture on the side you want to go (above, below, left, right or between); lift it to stop.' +
        pad.replace(' does what Escape does', ' ends the game'));
    } else if (document.fullscreenElement) {
      say('Move with W A S D, or the keypad with Num Lock on; Escape leaves full screen, and Escape again ends the game.' + pad);
    } else {
      say('Move with W A S D, or the keypad with Num Lock on; Escape ends the game.' + pad);
    }
  }

  // The largest box of the game's proportions inside the container, centred: the rest stays black.
  function placeCanvas(resizeDrawing) {
    var width = container.clientWidth;
    var height = container.clientHeight;
    var boxWidth = width;
    var boxHeight = height;
    if (width > height * aspect) boxWidth = height * aspect;
    else boxHeight = width / aspect;
    // Drawn at the device's pixel size, so sharp, and on whole device pixels, so never resampled; an
    // ended game keeps its last frame, only scaled into the new box.
    var scale = window.devicePixelRatio || 1;
    var drawingWidth = Math.max(1, Math.round(boxWidth * scale));
    var drawingHeight = Math.max(1, Math.round(boxHeight * scale));
    if (resizeDrawing) {
      boxWidth = drawingWidth / scale;
      boxHeight = drawingHeight / scale;
    }
    canvas.style.width = boxWidth + 'px';
    canvas.style.height = boxHeight + 'px';
    canvas.style.left = Math.round((width - boxWidth) / 2 * scale) / scale + 'px';
    canvas.style.top = Math.round((height - boxHeight) / 2 * scale) / scale + 'px';
    if (!resizeDrawing) return;
    if (canvas.width === drawingWidth && canvas.height === drawingHeight) return;
    canvas.width = drawingWidth;
    canvas.height = drawingHeight;
    // The game's context, once it has one (asking earlier would make one with other attributes): a
    // new context takes its canvas's size as the viewport, a resized one is told.
    if (!playing) return;
    var gl = canvas.getContext('webgl');
    if (gl) gl.viewport(0, 0, drawingWidth, drawingHeight);
  }

  function onShapeChange() {
    placeCanvas(playing);
  }

  // --- Finger steering: the direction from the picture's centre to the last finger down

  function steer() {
    if (!game || !game._WebSteer) return;
    var finger = fingers[fingers.length - 1];
    if (!finger) {
      game._WebSteer(0, 0);
      return;
    }
    var box = canvas.getBoundingClientRect();
    var halfCell = cellSize / 2 * box.height / (2 * HALF_VIEW_TANGENT * zoom);
    var deadZone = Math.max(halfCell, DEAD_ZONE_MIN);
    var dx = finger.x - (box.left + box.width / 2);
    var dy = finger.y - (box.top + box.height / 2);
    game._WebSteer(dx > deadZone ? 1 : dx < -deadZone ? -1 : 0, dy > deadZone ? 1 : dy < -deadZone ? -1 : 0);
  }

  function fingerDown(id, x, y) {
    if (!byFinger) {
      byFinger = true;
      sayPlaying();
    }
    fingers = fingers.filter(function (f) { return f.id !== id; });
    fingers.push({ id: id, x: x, y: y });
    steer();
  }
  function fingerMoved(id, x, y) {
    fingers.forEach(function (f) {
      if (f.id === id) { f.x = x; f.y = y; }
    });
    steer();
  }
  function fingerUp(id) {
    var before = fingers.length;
    fingers = fingers.filter(function (f) { return f.id !== id; });
    if (fingers.length !== before) steer();
  }

  function listenTo(target) {
    target.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    if (window.PointerEvent) {
      target.addEventListener('pointerdown', function (event) {
        target.focus();
        if (event.pointerType === 'mouse') return;
        event.preventDefault();
        try { target.setPointerCapture(event.pointerId); } catch (error) { /* steered while it stays */ }
        fingerDown(event.pointerId, event.clientX, event.clientY);
      });
      target.addEventListener('pointermove', function (event) {
        if (event.pointerType !== 'mouse') fingerMoved(event.pointerId, event.clientX, event.clientY);
      });
      var up = function (event) { fingerUp(event.pointerId); };
      target.addEventListener('pointerup', up);
      target.addEventListener('pointercancel', up);
      target.addEventListener('lostpointercapture', up);
    } else {
      target.addEventListener('mousedown', function () { target.focus(); });
      var each = function (handle) {
        return function (event) {
          event.preventDefault();
          for (var i = 0; i < event.changedTouches.length; i++) {
            var touch = event.changedTouches[i];
            handle(touch.identifier, touch.clientX, touch.clientY);
          }
        };
      };
      target.addEventListener('touchstart', each(function (id, x, y) {
        target.focus();
        fingerDown(id, x, y);
      }), { passive: false });
      target.addEventListener('touchmove', each(fingerMoved), { passive: false });
      target.addEventListener('touchend', each(fingerUp), { passive: false });
      target.addEventListener('touchcancel', each(fingerUp), { passive: false });
    }
  }

  // --- Gamepads: asked for in every animation frame, before the game's frames run, since a page learns
  // of a pad's buttons and axes only by asking (and the gamepadconnected event may come late or never)

  // The standard mapping's d-pad buttons and its Back (Select, View) button, and the direction bits
  // the program takes (platform/shell.h): right 1, left 2, up 4, down 8.
  var PAD_UP = 12;
  var PAD_DOWN = 13;
  var PAD_LEFT = 14;
  var PAD_RIGHT = 15;
  var PAD_BACK = 8;
  var padsSteering = []; // by the Gamepad API's index: passed on as connected in the last frame
  var padBackHeld = []; // by index: Back was down in the last frame

  function padPressed(pad, index) {
    var button = pad.buttons && pad.buttons[index];
    return Boolean(button && button.pressed);
  }

  function padBack() {
    if (document.fullscreenElement || inFullScreen) {
      if (document.fullscreenElement) document.exitFullscreen().catch(function () { /* already left */ });
    } else if (game && game._WebBack) {
      game._WebBack();
    }
  }

  // Each connected pad passes its d-pad and left stick on, every frame, whatever its index (the
  // program gives each a slot of its own, and one beyond the last slot the first that frees); a pad
  // without the standard mapping has only its first two axes read. A pad gone since the last frame is
  // passed once as gone, so that what it held is let go. When the page loses the focus the program
  // releases the pads' keys with the others, and a direction held through it waits until it is let go.
  function pollGamepads() {
    if (!game || !game._WebPad || !playing) return;
    var pads = [];
    try {
      if (navigator.getGamepads) pads = navigator.getGamepads() || [];
    } catch (error) { /* gamepads refused to this frame: none */ }
    var count = Math.max(pads.length, padsSteering.length);
    for (var i = 0; i < count; i++) {
      var pad = pads[i];
      var connected = Boolean(pad && pad.connected !== false);
      if (connected && !padSeen) {
        padSeen = true;
        sayPlaying();
      }
      var dpad = 0;
      var right = 0;
      var down = 0;
      var back = false;
      if (connected) {
        if (pad.mapping === 'standard') {
          dpad = (padPressed(pad, PAD_RIGHT) ? 1 : 0) | (padPressed(pad, PAD_LEFT) ? 2 : 0) |
            (padPressed(pad, PAD_UP) ? 4 : 0) | (padPressed(pad, PAD_DOWN) ? 8 : 0);
          back = padPressed(pad, PAD_BACK);
        }
        var axes = pad.axes || [];
        right = Number(axes[0]) || 0;
        down = Number(axes[1]) || 0;
      }
      if (connected || padsSteering[i]) game._WebPad(i, connected ? 1 : 0, dpad, right, down);
      padsSteering[i] = connected;
      if (back && !padBackHeld[i]) padBack();
      padBackHeld[i] = back;
    }
  }

  // --- One program instance per game

  // The page's state for whoever drives it (the tests): loading, playing, ended or failed, how many
  // games have started, and how many game frames they have run (data-frames; the game keeps its own
  // pace, so an animation frame may run none, or several).
  var gamesStarted = 0;
  var gameFrames = 0;
  function setState(state) { container.dataset.state = state; }

  function failed(text) {
    playing = false;
    setState('failed');
    say(text);
  }

  function start() {
    // Restart before quorvale.js has come: the settings are saved, and the game starts with them once
    // it is here.
    if (!programLoaded) return;
    if (game && game.quorvaleRunning) {
      game._WebStop();
      var old = canvas.getContext('webgl');
      var lose = old && old.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
    }
    // An instance whose program is still on its way is left behind: it never starts (preRun below).
    // A fresh canvas, so the old instance's context and listeners go with the old one.
    var fresh = canvas.cloneNode(false);
    canvas.replaceWith(fresh);
    canvas = fresh;
    listenTo(canvas);
    fingers = [];
    padsSteering = [];
    playing = false;
    setState('loading');
    say('Loading the game...');
    // The picture fills the container at its current shape, which fixes this game's proportions.
    aspect = container.clientHeight > 0 ? container.clientWidth / container.clientHeight : 1;
    placeCanvas(true);

    var module = {
      canvas: canvas,
      // At the very start of each of the program's animation frames.
      onAnimationFrame: function () {
        if (game === module) pollGamepads();
      },
      preRun: [function (instance) {
        // A Restart came while the program was on its way: a run dependency never met keeps main
        // from running.
        if (game !== module) instance.addRunDependency('quorvale-restarted');
      }],
      onRuntimeInitialized: function () {
        module.quorvaleRunning = true;
        // Without saved settings the game reads the repository's default setup.txt, built in. Written
        // here, after the built-in files and before main: newer Emscripten runs the page's preRun
        // before it makes the built-in setup.txt, which would then fail on the file already there.
        var text = savedSettings();
        if (text !== null) module.FS.writeFile('/setup.txt', text);
      },
      onSettingsInUse: function (xSize, ySize, zoomInUse, creatures, speed, cell) {
        if (game !== module) return;
        var values = [xSize, ySize, zoomInUse, creatures, speed];
        FIELDS.forEach(function (name, i) { form.elements[name].value = values[i]; });
        saveSettings(values.join('\n') + '\n');
        zoom = zoomInUse;
        cellSize = cell;
        playing = true;
        container.dataset.games = String(++gamesStarted);
        setState('playing');
        sayPlaying();
        canvas.focus();
        keepForOffline();
      },
      onGameFrames: function (count) {
        if (game !== module) return;
        gameFrames += count;
        container.dataset.frames = String(gameFrames);
      },
      onGameEnded: function () {
        if (game !== module) return;
        playing = false;
        fingers = [];
        setState('ended');
        say('The game has ended: press Restart, or reload the page, to play again.');
      },
      onNoWebGl: function () {
        if (game === module) failed('This browser has no WebGL, which the game needs to draw.');
      },
      onAbort: function () {
        if (game === module) failed('The game could not be loaded: its program file is missing or blocked.');
      },
      print: function () {},
      printErr: function () {}
    };
    game = module;
    window.QuorvaleGame(module).catch(function () {
      if (game === module && !playing) failed('The game could not be loaded: its program file is missing or blocked.');
    });
  }

  // --- The web app: installable and playable offline when served over http(s)

  var served = location.protocol === 'https:' || location.protocol === 'http:';
  // From file:// Chromium refuses the manifest (a CORS error in the console), so it is linked only here.
  if (served) {
    var manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.appendChild(manifest);
  }
  // The worker keeps every file of the page; registered once a game runs, so that its copies do not
  // compete with the page's own first download. Without one (file://, an http page off the loopback,
  // a browser that has none) the page works as before.
  var workerAsked = false;
  function keepForOffline() {
    if (workerAsked || !served || !navigator.serviceWorker) return;
    workerAsked = true;
    navigator.serviceWorker.register('service-worker.js').then(function () {
      return navigator.serviceWorker.ready;
    }).then(function (registration) {
      if (registration.active) registration.active.postMessage('started');
    }).catch(function () { /* played online only */ });
  }

  // --- The panel

  // A restart is a fresh program instance, so the world is made as on a first start: the same
  // settings give the same world. The loader clamps what is out of range, and the form then shows
  // what it used.
  form.addEventListener('submit', function (event) {
    event.preventDefault();
    saveSettings(FIELDS.map(function (name) { return form.elements[name].value.trim(); }).join('\n') + '\n');
    start();
  });
  document.getElementById('defaults').addEventListener('click', function () {
    try { window.localStorage.removeItem(SETTINGS_KEY); } catch (error) { /* nothing saved */ }
    start();
  });

  if (document.fullscreenEnabled) {
    fullScreenButton.hidden = false;
    fullScreenButton.addEventListener('click', function () {
      var request = document.fullscreenElement ? document.exitFullscreen() : container.requestFullscreen();
      if (request && request.catch) request.catch(function () { /* refused: the page stays as it is */ });
      canvas.focus();
    });
  }
  // Whether the page has seen full screen begin and not yet end (the change event comes a frame
  // after the fact), and when it last saw it end: an Escape pressed before that left it.
  var inFullScreen = false;
  var fullScreenLeftAt = -1;
  document.addEventListener('fullscreenchange', function (event) {
    inFullScreen = Boolean(document.fullscreenElement);
    if (!inFullScreen) fullScreenLeftAt = event.timeStamp;
    fullScreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    onShapeChange();
    sayPlaying();
  });
  // In full screen the first Escape only leaves it; the game sees the next one. Chromium leaves full
  // screen by itself on a real Escape and may still hand the page that key press afterwards.
  window.addEventListener('keydown', function (event) {
    if (event.key !== 'Escape') return;
    var leaving = document.fullscreenElement || inFullScreen || event.timeStamp <= fullScreenLeftAt;
    if (!leaving) return;
    event.preventDefault();
    event.stopPropagation();
    if (document.fullscreenElement) document.exitFullscreen().catch(function () { /* already left */ });
  }, true);

  window.addEventListener('resize', onShapeChange);
  if (window.ResizeObserver) new ResizeObserver(onShapeChange).observe(container);

  // A small screen (a phone, upright or turned) starts with the panel folded.
  if (window.matchMedia && window.matchMedia('(max-width: 600px), (max-height: 420px)').matches) fold.open = false;

  if (typeof WebAssembly !== 'object') {
    failed('This browser cannot run the game: it has no WebAssembly.');
    return;
  }
  var program = document.createElement('script');
  program.src = 'quorvale.js';
  program.onload = function () {
    programLoaded = typeof window.QuorvaleGame === 'function';
    if (programLoaded) start();
    else failed('The game could not be loaded: its program file is damaged.');
  };
  program.onerror = function () {
    setState('failed');
    say('The game could not be loaded: its program file quorvale.js is missing or blocked.');
  };
  document.body.appendChild(program);
})();
