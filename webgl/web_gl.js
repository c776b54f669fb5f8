// The web GL layer's WebGL 1 side: the context of the page's canvas, one shader that passes the
// layer's clip coordinates and colours through, and one vertex buffer refilled for each draw.
mergeInto(LibraryManager.library, {
  // The context, the drawing size at the last frame sent and the state the last draws left.
  $QuorvaleWebGl: {gl: null, width: -1, height: -1, depthTest: 0, depthFunc: 0x0201, viewport: ''},

  QuorvaleWebGlCreate__deps: ['$QuorvaleWebGl'],
  QuorvaleWebGlCreate: function() {
    var canvas = Module['canvas'];
    // No alpha, as the desktop pixel format has none: the cleared canvas is opaque black. The
    // drawing buffer is kept after each frame, so the last frame stays when the game ends.
    var gl = canvas ? canvas.getContext('webgl', {
      alpha: false, depth: true, stencil: false, antialias: false, preserveDrawingBuffer: true
    }) : null;
    if (!gl) return 0;

    function compile(type, source) {
      var shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
      return shader;
    }
    var program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER,
      'attribute vec4 clip; attribute vec3 colour; varying vec3 shade;' +
      'void main() { gl_Position = clip; shade = colour; }'));
    // High precision where the browser has it, so that a colour reaches the frame buffer as the
    // desktop driver writes it.
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER,
      '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n' +
      'varying vec3 shade; void main() { gl_FragColor = vec4(shade, 1.0); }'));
    gl.bindAttribLocation(program, 0, 'clip');
    gl.bindAttribLocation(program, 1, 'colour');
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
    gl.useProgram(program);

    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    var stride = 7 * 4;
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 4, gl.FLOAT, false, stride, 0);
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 3, gl.FLOAT, false, stride, 4 * 4);
    QuorvaleWebGl.gl = gl;
    QuorvaleWebGl.width = QuorvaleWebGl.height = -1;
    QuorvaleWebGl.depthTest = 0;
    QuorvaleWebGl.depthFunc = gl.LESS;
    QuorvaleWebGl.viewport = '';
    return 1;
  },

  // Replays a frame's list of commands (webgl/web_gl.cpp says their form), setting the depth state and
  // the viewport only where a draw needs them other than they are.
  QuorvaleWebGlSend__deps: ['$QuorvaleWebGl'],
  QuorvaleWebGlSend: function(commands, floatCount) {
    var gl = QuorvaleWebGl.gl;
    if (!gl) return;
    var list = HEAPF32.subarray(commands >> 2, (commands >> 2) + floatCount);
    var state = QuorvaleWebGl;
    state.width = gl.drawingBufferWidth;
    state.height = gl.drawingBufferHeight;
    for (var at = 0; at < list.length;) {
      if (list[at] === 1) {
        gl.clearColor(list[at + 1], list[at + 2], list[at + 3], list[at + 4]);
        gl.clearDepth(list[at + 5]);
        gl.clear(list[at + 6]);
        at += 7;
        continue;
      }
      var depthTest = list[at + 1];
      var depthFunc = list[at + 2];
      if (depthTest !== state.depthTest) {
        if (depthTest) gl.enable(gl.DEPTH_TEST); else gl.disable(gl.DEPTH_TEST);
        state.depthTest = depthTest;
      }
      if (depthFunc !== state.depthFunc) {
        gl.depthFunc(depthFunc);
        state.depthFunc = depthFunc;
      }
      var viewport = [list[at + 3], list[at + 4], list[at + 5], list[at + 6]].join();
      if (list[at + 5] >= 0 && viewport !== state.viewport) {
        gl.viewport(list[at + 3], list[at + 4], list[at + 5], list[at + 6]);
        state.viewport = viewport;
      }
      var vertexCount = list[at + 7];
      at += 8;
      gl.bufferData(gl.ARRAY_BUFFER, list.subarray(at, at + vertexCount * 7), gl.STREAM_DRAW);
      gl.drawArrays(gl.TRIANGLES, 0, vertexCount);
      at += vertexCount * 7;
    }
  },

  // Whether the canvas's drawing size changed since the last frame sent, which cleared its buffer.
  QuorvaleWebGlResized__deps: ['$QuorvaleWebGl'],
  QuorvaleWebGlResized: function() {
    var gl = QuorvaleWebGl.gl;
    return gl && (gl.drawingBufferWidth !== QuorvaleWebGl.width || gl.drawingBufferHeight !== QuorvaleWebGl.height) ? 1 : 0;
  }
});
