// The web GL layer's WebGL 1 side: the context of the page's canvas, one shader that passes the
// layer's clip coordinates and colours through, and one vertex buffer refilled every frame.
mergeInto(LibraryManager.library, {
  $QuorvaleWebGl: {gl: null},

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
    return 1;
  },

  QuorvaleWebGlClear__deps: ['$QuorvaleWebGl'],
  QuorvaleWebGlClear: function(red, green, blue, alpha, depth, mask) {
    var gl = QuorvaleWebGl.gl;
    if (!gl) return;
    gl.clearColor(red, green, blue, alpha);
    gl.clearDepth(depth);
    gl.clear(mask);
  },

  QuorvaleWebGlDepth__deps: ['$QuorvaleWebGl'],
  QuorvaleWebGlDepth: function(enabled, func) {
    var gl = QuorvaleWebGl.gl;
    if (!gl) return;
    if (enabled) gl.enable(gl.DEPTH_TEST); else gl.disable(gl.DEPTH_TEST);
    gl.depthFunc(func);
  },

  QuorvaleWebGlViewport__deps: ['$QuorvaleWebGl'],
  QuorvaleWebGlViewport: function(x, y, width, height) {
    var gl = QuorvaleWebGl.gl;
    if (!gl) return;
    gl.viewport(x, y, width, height);
  },

  QuorvaleWebGlDraw__deps: ['$QuorvaleWebGl'],
  QuorvaleWebGlDraw: function(vertices, floatCount, vertexCount) {
    var gl = QuorvaleWebGl.gl;
    if (!gl) return;
    gl.bufferData(gl.ARRAY_BUFFER, HEAPF32.subarray(vertices >> 2, (vertices >> 2) + floatCount), gl.STREAM_DRAW);
    gl.drawArrays(gl.TRIANGLES, 0, vertexCount);
  }
});
