// The browser game's page: loads the program (quorvale.js), starts one instance of it per game on a
// fresh canvas, keeps the picture letterboxed as the window changes shape, steers with a finger and
// with gamepads, and runs the settings form, full screen and the status line.
'use strict';
(function () {
  // The settings the last game used, as the lines of setup.txt.
  var SETTINGS_KEY = 'quorvale.setup';
  // The settings table (world/settings.h) in the file's order, as the world tool prints it (name,
  // label, default, range, low, high and the words for values), and the engine's vertical field of
  // view in degrees (engine/engine.h), written in by the build.
  var SETTINGS = @QUORVALE_WEB_SETTINGS@;
  var FIELDS = SETTINGS.map(function (row) { return row.name; });
  var HALF_VIEW_TANGENT = Math.tan(@QUORVALE_WEB_FIELD_OF_VIEW@ / 360 * Math.PI);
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
  var aspect = 0; // the running instance's width over height, fixed at its start; 0 before the first
  var zoom = 3;
  var cellSize = 0.2;
  var byFinger = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  var fingers = []; // the fingers down on the picture, in the order they came: { id, x, y }
  var padSeen = false; // a gamepad has shown itself (browsers reveal one only once a button is pressed)
  // The sentences the status line puts before the keys while this game plays: what the settings in
  // use make of it, and what became of the saved settings (said once, for the next game only).
  var gameNotice = '';
  var nextNotice = '';
  var toldNotKept = false;

  function say(text) { statusLine.textContent = text; }

  // Saved settings are what this page saves: a whole number for each field, each on its own line.
  // Anything else (another page's, a damaged or an oversized value) cannot be read, and the game starts
  // with the defaults instead.
  var SAVED_FORM = new RegExp('^(?:-?[0-9]+\\n){' + FIELDS.length + '}$');
  var SAVED_MOST = 65536;
  function savedSettings() {
    var text = null;
    try { text = window.localStorage.getItem(SETTINGS_KEY); } catch (error) { return null; }
    if (text === null || (text.length <= SAVED_MOST && SAVED_FORM.test(text))) return text;
    nextNotice = 'The saved settings could not be read, so this game has the default ones; nothing is saved until you restart with your own.';
    return null;
  }
  function saveSettings(text) {
    try {
      window.localStorage.setItem(SETTINGS_KEY, text);
    } catch (error) {
      if (!toldNotKept) nextNotice = 'This browser will not keep these settings for your next visit.';
      toldNotKept = true;
    }
  }

  // --- The form: each field holds a whole number, or it is refused; the line beside it gives the limits
  // of the settings table and what the game does with a value outside them, in the table's words.

  // A row's words with its numbers put in.
  function words(row, text, value) {
    return text.replace(/\{(value|low|high)\}/g, function (all, name) { return String(name === 'value' ? value : row[name]); });
  }

  function fieldLine(input, text) {
    var row = SETTINGS[FIELDS.indexOf(input.id)];
    var line = document.getElementById(input.id + '-line');
    var limits = line.dataset.limits;
    if (!/^-?[0-9]+$/.test(text)) {
      input.setAttribute('aria-invalid', 'true');
      line.className = 'limits refused';
      line.textContent = 'a whole number, for example ' + row.default;
      return false;
    }
    input.removeAttribute('aria-invalid');
    // Compared as numbers: beyond the int range the loader saturates, which changes no comparison here.
    var value = Number(text);
    var outcome = '';
    if (row.range === 'clamped') {
      if (value > row.high) outcome = 'larger values give ' + row.high;
      else if (value < row.low) outcome = (row.low === 0 ? 'negative ones give 0' : 'smaller ones give ' + row.low);
    } else if (row.range === 'visible') {
      if (value < row.low || value > row.high) outcome = 'outside ' + limits + ' the picture is black';
    } else if (value < 0 && row.negative) {
      outcome = words(row, row.negative, value);
    } else if (value === 0 && row.zero) {
      outcome = words(row, row.zero, value);
    }
    line.className = outcome ? 'limits outside' : 'limits';
    line.textContent = outcome ? limits + ': ' + outcome : limits;
    return true;
  }

  // A number field hands the page an empty value for what it cannot read as a number (letters, a sign
  // alone), which is refused as an empty field is.
  function checkField(input) {
    return fieldLine(input, input.validity && input.validity.badInput ? '' : input.value.trim());
  }

  function fillForm(text) {
    var lines = text.split('\n');
    FIELDS.forEach(function (name, i) {
      var input = form.elements[name];
      input.value = (lines[i] || '').trim();
      checkField(input);
    });
  }

  // What the settings in use make of the game when it shows nothing or cannot move, in one sentence:
  // the words of the row the game names (emptying, -1 for none).
  function emptyGame(values, emptying) {
    var row = SETTINGS[emptying];
    return row && row.empty ? words(row, row.empty, values[emptying]) : '';
  }

  function sayPlaying() {
    if (!playing) return;
    var before = gameNotice ? gameNotice + ' ' : '';
    var pad = padSeen ? ' The gamepad steers with its d-pad or left stick, and its Back button does what Escape does.' : '';
    if (byFinger) {
      say(before + 'Hold a finger on the picture on the side you want to go (above, below, left, right or between); lift it to stop.' +
        pad.replace(' does what Escape does', ' ends the game'));
    } else if (document.fullscreenElement) {
      say(before + 'Move with W A S D, or the keypad with Num Lock on; Escape leaves full screen, and Escape again ends the game.' + pad);
    } else {
      say(before + 'Move with W A S D, or the keypad with Num Lock on; Escape ends the game.' + pad);
    }
  }

  // The largest box of the game's proportions inside the container, centred: the rest stays black.
  // Until the first game gives the proportions, the canvas stays where the style sheet puts it (the
  // whole container, as the first game's box will be), so that nothing moves while the page loads.
  function placeCanvas(resizeDrawing) {
    if (!aspect) return;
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
  // the program takes (platform/shell_keys.h): right 1, left 2, up 4, down 8.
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
  // releases the pads' keys with the others; until it is back the pads steer and end nothing, and what
  // a pad holds then, held through or pressed meanwhile, Back included, waits until it is let go.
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

  // The settings the next game plays: the text Restart passed, else the saved settings, else (null) the
  // repository's setup.txt built into the program. Undefined until the first start, or a Restart
  // pressed before quorvale.js has come, chooses them.
  var nextSettings;

  function start(settings) {
    if (settings !== undefined) nextSettings = settings;
    else if (nextSettings === undefined) nextSettings = savedSettings();
    // Restart before quorvale.js has come: the game starts with these once it is here.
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
    aspect = container.clientHeight > 0 && container.clientWidth > 0 ? container.clientWidth / container.clientHeight : 1;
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
      },
      // The text the game read for its setup.txt: the page's, or without one the repository's built in.
      // The form shows it as the player typed it; the game's loader alone decides what it makes of it.
      onSettingsText: function (text) {
        if (game === module) fillForm(text);
      },
      // values: the settings in play, in the order of FIELDS; cell: a cell's size and distance: the
      // viewing distance, both in world units; emptying: the row that leaves the game empty, or -1.
      onSettingsInUse: function (values, cell, distance, emptying) {
        if (game !== module) return;
        container.dataset.settings = values.join(' ');
        gameNotice = [nextNotice, emptyGame(values, emptying)].filter(Boolean).join(' ');
        nextNotice = '';
        zoom = distance;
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
    // Without settings of its own the game reads the repository's setup.txt, built in.
    if (nextSettings !== null) module.setupText = nextSettings;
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
  // settings give the same world. The game gets the form's text itself, kept or not by the browser,
  // and its loader clamps what is out of range, as the lines beside the fields say.
  FIELDS.forEach(function (name) {
    form.elements[name].addEventListener('input', function (event) { checkField(event.target); });
  });
  form.addEventListener('submit', function (event) {
    event.preventDefault();
    var refused = FIELDS.map(function (name) { return form.elements[name]; })
      .filter(function (input) { return !checkField(input); });
    if (refused.length > 0) {
      refused[0].focus();
      return;
    }
    var text = FIELDS.map(function (name) { return form.elements[name].value.trim() + '\n'; }).join('');
    saveSettings(text);
    start(text);
  });
  document.getElementById('defaults').addEventListener('click', function () {
    try { window.localStorage.removeItem(SETTINGS_KEY); } catch (error) { /* nothing saved */ }
    start(null);
  });

  if (document.fullscreenEnabled) {
    fullScreenButton.hidden = false;
    fullScreenButton.addEventListener('click', function () {
      var request = document.fullscreenElement ? document.exitFullscreen() : container.requestFullscreen();
      if (request && request.then) {
        // Where the browser lets a page in full screen have Escape (Chromium's keyboard lock), a short
        // press comes to the page while it is still in full screen, and the page leaves it; the
        // browser leaves by itself only on a long press.
        request.then(function () {
          if (document.fullscreenElement && navigator.keyboard && navigator.keyboard.lock) {
            return navigator.keyboard.lock(['Escape']);
          }
        }).catch(function () { /* refused: the page stays as it is, or Escape stays the browser's */ });
      }
      canvas.focus();
    });
  }
  // Whether the page has seen full screen begin and not yet end (the change event comes a frame
  // after the fact), and whether the Escape that left it is still held (its repeats leave nothing).
  var inFullScreen = false;
  var escapeLeaving = false;
  document.addEventListener('fullscreenchange', function () {
    inFullScreen = Boolean(document.fullscreenElement);
    if (!inFullScreen && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    fullScreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    onShapeChange();
    sayPlaying();
  });
  // In full screen the first Escape only leaves it; the game sees the next one. Decided by what the
  // browser reports when the key comes (still in full screen, or left without the page told yet),
  // never by time stamps, which a busy machine reorders.
  window.addEventListener('keydown', function (event) {
    if (event.key !== 'Escape') return;
    var leaving = Boolean(document.fullscreenElement) || inFullScreen || escapeLeaving;
    if (!leaving) return;
    escapeLeaving = true;
    event.preventDefault();
    event.stopPropagation();
    if (document.fullscreenElement) document.exitFullscreen().catch(function () { /* already left */ });
  }, true);
  window.addEventListener('keyup', function (event) {
    if (event.key === 'Escape') escapeLeaving = false;
  }, true);
  // A key let go while the page has no focus never reports its key-up.
  window.addEventListener('blur', function () { escapeLeaving = false; });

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
