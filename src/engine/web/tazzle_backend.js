// The browser half of the web backend: WebGL for the sprites (a batch of textured quads), a 2D
// canvas for the text, WebAudio for the synthesised sounds, pointer and page events for the
// input, local storage for the preferences. The C++ half (WebBackend and friends) calls these
// functions; they call back only through the exported tz_* entry points.
mergeInto(LibraryManager.library, {
  $TZ: {
    gl: null,
    canvas: null,
    vbo: null,
    ibo: null,
    indexQuads: 0,
    uSize: null,
    textures: {},      // sheet id -> {tex, ready, name}
    texts: {},         // text id -> WebGL texture
    white: null,
    pending: 0,        // sheets still loading: frames wait for them
    lastDraw: null,    // the last frame's arguments, to draw it again for a capture
    textCanvas: null,
    textCtx: null,
    fontFamily: '"Tazzle", "Comfortaa", "DejaVu Sans", sans-serif',
    audio: null,
    master: null,
    buffers: {},       // buffer id -> AudioBuffer
    voices: {},        // voice id -> {id, node, gain, buffer, loop, startedAt, offset, paused}; gone once ended

    surface: function () {
      var page = Module.tazzlePage || {};
      return page.surface || { width: 540, height: 960 };
    },

    compile: function (gl, type, source) {
      var shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
        console.error('tazzle: shader: ' + gl.getShaderInfoLog(shader));
      }
      return shader;
    },

    ensureIndices: function (quads) {
      var gl = TZ.gl;
      if (quads <= TZ.indexQuads) return;
      var n = Math.max(quads, TZ.indexQuads * 2, 1024);
      // 16-bit indices reach 16384 quads; more than that in one frame is split by the caller.
      n = Math.min(n, 16384);
      var idx = new Uint16Array(n * 6);
      for (var q = 0; q < n; q++) {
        var v = q * 4, i = q * 6;
        idx[i] = v; idx[i + 1] = v + 1; idx[i + 2] = v + 2;
        idx[i + 3] = v; idx[i + 4] = v + 2; idx[i + 5] = v + 3;
      }
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, TZ.ibo);
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, idx, gl.STATIC_DRAW);
      TZ.indexQuads = n;
    },

    upload: function (tex, source, mipmaps) {
      var gl = TZ.gl;
      gl.bindTexture(gl.TEXTURE_2D, tex);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      if (mipmaps && TZ.webgl2) {
        // The sheets are drawn for the biggest phones; a small window shows them at a third of
        // that. Two levels keep that smooth without the far levels mixing neighbouring sprites.
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAX_LEVEL, 2);
        gl.generateMipmap(gl.TEXTURE_2D);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
      } else {
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      }
    },

    // A picture asked for `later` does not hold the frames: its sprites are left out until it
    // has come (the rest of a sheet, behind the first screen).
    loadPicture: function (id, name, later) {
      var entry = TZ.textures[id];
      if (!later) TZ.pending++;
      var page = Module.tazzlePage || {};
      var fetchPicture = page.fetchPicture || function (url) {
        return fetch(url).then(function (r) {
          if (!r.ok) throw new Error(url + ': ' + r.status);
          return r.blob();
        });
      };
      fetchPicture(name, later)
        .then(function (blob) {
          // Drawn premultiplied, as the blending expects: a picture's own option decides, since
          // WebGL's unpack flags do not apply to it.
          return createImageBitmap(blob, { premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none' });
        })
        .then(function (bitmap) {
          // Only the latest sheet asked for under this id is shown.
          if (entry.name !== name) return;
          if (!entry.tex) entry.tex = TZ.gl.createTexture();
          TZ.upload(entry.tex, bitmap, true);
          if (bitmap.close) bitmap.close();
          entry.ready = true;
        })
        .catch(function (e) {
          console.error('tazzle: could not load ' + name + ': ' + e);
          if (page.fail) page.fail('The game\'s pictures could not be loaded (' + name + '). Reload the page to try again.');
        })
        .then(function () {
          if (!later) TZ.pending--;
        });
    },

    // A PNG of a picture, made on a worker so that a phone-sized picture (a second of work
    // here) never holds a frame; on this thread, in the browser's own time, where there is none.
    encoder: null,
    encodings: {},     // job id -> {done, failed}
    nextEncoding: 1,
    encodePng: function (bitmap) {
      if (TZ.encoder === null) {
        TZ.encoder = false;
        if (typeof Worker === 'function' && typeof OffscreenCanvas === 'function') {
          var source = 'onmessage = ' + TZ.pngWorker.toString() + ';';
          try {
            TZ.encoder = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
            TZ.encoder.onmessage = function (e) {
              var job = TZ.encodings[e.data.id];
              delete TZ.encodings[e.data.id];
              if (!job) return;
              if (e.data.bytes) job.done(new Uint8Array(e.data.bytes)); else job.failed(new Error(e.data.error));
            };
          } catch (e) {
            TZ.encoder = false;
          }
        }
      }
      if (TZ.encoder) {
        return new Promise(function (done, failed) {
          var id = TZ.nextEncoding++;
          TZ.encodings[id] = { done: done, failed: failed };
          TZ.encoder.postMessage({ id: id, bitmap: bitmap }, [bitmap]);
        });
      }
      var canvas = document.createElement('canvas');
      canvas.width = bitmap.width;
      canvas.height = bitmap.height;
      canvas.getContext('2d', { alpha: false }).drawImage(bitmap, 0, 0);
      if (bitmap.close) bitmap.close();
      return new Promise(function (done, failed) {
        canvas.toBlob(function (blob) {
          if (!blob) { failed(new Error('no picture')); return; }
          blob.arrayBuffer().then(function (b) { done(new Uint8Array(b)); }, failed);
        }, 'image/png');
      });
    },

    // The encoder's own code (it runs on the worker, from its source text): the picture's
    // colours alone, 24-bit RGB as the desktop writes it, compressed by the browser; where the
    // worker has no CompressionStream, the browser's own PNG (with an alpha channel, all opaque).
    pngWorker: function (e) {
      var id = e.data.id, b = e.data.bitmap, w = b.width, h = b.height;
      var canvas = new OffscreenCanvas(w, h);
      var ctx = canvas.getContext('2d', { alpha: false });
      ctx.drawImage(b, 0, 0);
      b.close();
      var crcs = [];
      for (var n = 0; n < 256; n++) {
        var c = n;
        for (var k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        crcs[n] = c >>> 0;
      }
      function chunk(type, data) {
        var out = new Uint8Array(12 + data.length), view = new DataView(out.buffer);
        view.setUint32(0, data.length);
        for (var i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
        out.set(data, 8);
        var crc = 0xffffffff;
        for (var j = 4; j < 8 + data.length; j++) crc = crcs[(crc ^ out[j]) & 255] ^ (crc >>> 8);
        view.setUint32(8 + data.length, (crc ^ 0xffffffff) >>> 0);
        return out;
      }
      function rgbPng() {
        var rgba = ctx.getImageData(0, 0, w, h).data;
        var rows = new Uint8Array((w * 3 + 1) * h);
        for (var y = 0, o = 0, p = 0; y < h; y++) {
          rows[o++] = 0;  // no filter
          for (var x = 0; x < w; x++, p += 4) {
            rows[o++] = rgba[p];
            rows[o++] = rgba[p + 1];
            rows[o++] = rgba[p + 2];
          }
        }
        var packed = new Blob([rows]).stream().pipeThrough(new CompressionStream('deflate'));
        return new Response(packed).arrayBuffer().then(function (z) {
          var head = new Uint8Array(13), view = new DataView(head.buffer);
          view.setUint32(0, w);
          view.setUint32(4, h);
          head[8] = 8;  // bits a channel
          head[9] = 2;  // RGB
          var parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', head),
                       chunk('IDAT', new Uint8Array(z)), chunk('IEND', new Uint8Array(0))];
          return new Blob(parts).arrayBuffer();
        });
      }
      var made = typeof CompressionStream === 'function' ? rgbPng()
        : canvas.convertToBlob({ type: 'image/png' }).then(function (blob) { return blob.arrayBuffer(); });
      made.then(function (bytes) { postMessage({ id: id, bytes: bytes }, [bytes]); },
                function (err) { postMessage({ id: id, error: String(err) }); });
    },

    // The share's text without a share sheet: the address on the clipboard, by the one way
    // that answers at once (the newer clipboard API answers later, when the game has moved on).
    copyText: function (text) {
      var area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      area.style.left = '0';
      area.style.top = '0';
      document.body.appendChild(area);
      var copied = false;
      try {
        area.select();
        area.setSelectionRange(0, text.length);
        copied = document.execCommand('copy');
      } catch (e) {
        copied = false;
      }
      document.body.removeChild(area);
      if (TZ.canvas) TZ.canvas.focus();
      return copied;
    },

    voiceStart: function (v, offset) {
      var ctx = TZ.audio;
      var node = ctx.createBufferSource();
      node.buffer = v.buffer;
      node.loop = v.loop;
      node.connect(v.gain);
      // A voice that played to its end is let go at once: nothing else would ask after it.
      node.onended = function () {
        if (v.node !== node || v.paused) return;
        v.gain.disconnect();
        if (TZ.voices[v.id] === v) delete TZ.voices[v.id];
      };
      node.start(0, offset);
      v.node = node;
      v.startedAt = ctx.currentTime - offset;
    },
  },

  tz_gfx_init__deps: ['$TZ'],
  tz_gfx_init: function (outSize) {
    var page = Module.tazzlePage || {};
    var canvas = Module.canvas || document.getElementById('canvas');
    var size = TZ.surface();
    canvas.width = size.width;
    canvas.height = size.height;
    TZ.canvas = canvas;
    var attrs = { alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: true,
                  preserveDrawingBuffer: false, powerPreference: 'high-performance' };
    var gl = canvas.getContext('webgl2', attrs);
    TZ.webgl2 = !!gl;
    if (!gl) gl = canvas.getContext('webgl', attrs);
    if (!gl) {
      if (page.fail) page.fail('This browser cannot draw the game: WebGL is off or missing.');
      return 0;
    }
    TZ.gl = gl;
    var vs = TZ.compile(gl, gl.VERTEX_SHADER,
      'attribute vec2 aPos; attribute vec2 aUv; attribute vec4 aColor; uniform vec2 uSize;' +
      'varying vec2 vUv; varying vec4 vColor;' +
      'void main() { vUv = aUv; vColor = aColor;' +
      '  gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0); }');
    var fs = TZ.compile(gl, gl.FRAGMENT_SHADER,
      'precision mediump float; uniform sampler2D uTex; varying vec2 vUv; varying vec4 vColor;' +
      'void main() { gl_FragColor = texture2D(uTex, vUv) * vColor; }');
    var program = gl.createProgram();
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.bindAttribLocation(program, 0, 'aPos');
    gl.bindAttribLocation(program, 1, 'aUv');
    gl.bindAttribLocation(program, 2, 'aColor');
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
      console.error('tazzle: program: ' + gl.getProgramInfoLog(program));
      return 0;
    }
    gl.useProgram(program);
    TZ.uSize = gl.getUniformLocation(program, 'uSize');
    gl.uniform1i(gl.getUniformLocation(program, 'uTex'), 0);
    TZ.vbo = gl.createBuffer();
    TZ.ibo = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, TZ.vbo);
    gl.enableVertexAttribArray(0);
    gl.enableVertexAttribArray(1);
    gl.enableVertexAttribArray(2);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 32, 0);
    gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 32, 8);
    gl.vertexAttribPointer(2, 4, gl.FLOAT, false, 32, 16);
    TZ.ensureIndices(1024);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.disable(gl.DEPTH_TEST);
    gl.disable(gl.CULL_FACE);
    TZ.white = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, TZ.white);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([255, 255, 255, 255]));
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    TZ.textCanvas = document.createElement('canvas');
    TZ.textCtx = TZ.textCanvas.getContext('2d', { willReadFrequently: false });
    canvas.addEventListener('webglcontextlost', function (e) {
      e.preventDefault();
      if (page.fail) page.fail('The browser took the game\'s drawing away. Reload the page to go on; your game is saved.');
    });
    HEAP32[outSize >> 2] = size.width;
    HEAP32[(outSize >> 2) + 1] = size.height;
    return 1;
  },

  tz_gfx_renderer__deps: ['$TZ'],
  tz_gfx_renderer: function () {
    var gl = TZ.gl;
    if (!gl) return 0;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var text = (TZ.webgl2 ? 'WebGL2 ' : 'WebGL1 ') + (info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER));
    Module.tazzleRenderer = text;
    return 1;
  },

  tz_sheet_picture__deps: ['$TZ'],
  tz_sheet_picture: function (id, namePtr, later) {
    var name = UTF8ToString(namePtr);
    var entry = TZ.textures[id] || (TZ.textures[id] = { tex: null, ready: false, name: '' });
    if (entry.name === name && entry.ready) return;
    entry.name = name;
    TZ.loadPicture(id, name, !!later);
  },

  tz_sheet_pixels__deps: ['$TZ'],
  tz_sheet_pixels: function (id, rgba, width, height) {
    var gl = TZ.gl;
    var entry = TZ.textures[id] || (TZ.textures[id] = { tex: null, ready: false, name: '' });
    entry.name = '';
    if (!entry.tex) entry.tex = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, entry.tex);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE,
                  HEAPU8.subarray(rgba, rgba + width * height * 4));
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    entry.ready = true;
  },

  tz_sheets_pending__deps: ['$TZ'],
  tz_sheets_pending: function () { return TZ.pending; },

  // Lays the lines out and draws them in white, with the outline (when there is one) as a
  // second picture below the first. Writes [width, layerHeight, inset, blockWidth, blockHeight,
  // layers] in pixels to out (floats): the glyphs' block starts `inset` in from the top left.
  tz_text_define__deps: ['$TZ'],
  tz_text_define: function (id, textPtr, sizePx, bold, outlinePx, fitWidth, align, out) {
    var ctx = TZ.textCtx;
    var lines = UTF8ToString(textPtr).split('\n');
    var weight = bold ? 'bold ' : '';
    var px = Math.max(1, Math.round(sizePx));
    function measure(size) {
      ctx.font = weight + size + 'px ' + TZ.fontFamily;
      var widest = 0;
      for (var i = 0; i < lines.length; i++) widest = Math.max(widest, Math.ceil(ctx.measureText(lines[i]).width));
      return widest;
    }
    var widest = measure(px);
    if (fitWidth >= 0) {
      // The largest whole size at which every line fits the box.
      var box = Math.floor(fitWidth);
      while (px > 1 && widest > box) {
        var guess = Math.floor(px * box / Math.max(1, widest));
        px = Math.max(1, Math.min(px - 1, guess));
        widest = measure(px);
      }
    }
    ctx.font = weight + px + 'px ' + TZ.fontFamily;
    var m = ctx.measureText('Hg');
    var ascent = Math.ceil(m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : px * 0.9);
    var descent = Math.ceil(m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : px * 0.25);
    var lineHeight = ascent + descent;
    var blockH = lines.length * lineHeight;
    var inset = 2 + outlinePx;
    var w = Math.max(1, widest + 2 * inset);
    var layerH = Math.max(1, blockH + 2 * inset);
    var layers = outlinePx > 0 ? 2 : 1;
    var canvas = TZ.textCanvas;
    canvas.width = w;
    canvas.height = layerH * layers;
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.font = weight + px + 'px ' + TZ.fontFamily;
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    ctx.fillStyle = '#fff';
    ctx.strokeStyle = '#fff';
    ctx.lineJoin = 'round';
    ctx.lineWidth = outlinePx * 2;
    for (var layer = 0; layer < layers; layer++) {
      for (var i = 0; i < lines.length; i++) {
        if (!lines[i]) continue;
        var lw = ctx.measureText(lines[i]).width;
        var x = inset + (align === 1 ? (widest - lw) / 2 : align === 2 ? widest - lw : 0);
        var y = layer * layerH + inset + i * lineHeight + ascent;
        // The outline is the stroke and the glyphs inside it, so no gap shows under a fading label.
        if (layer === 1) ctx.strokeText(lines[i], x, y);
        ctx.fillText(lines[i], x, y);
      }
    }
    var tex = TZ.texts[id];
    if (!tex) tex = TZ.texts[id] = TZ.gl.createTexture();
    TZ.upload(tex, canvas, false);
    var o = out >> 2;
    HEAPF32[o] = w;
    HEAPF32[o + 1] = layerH;
    HEAPF32[o + 2] = inset;
    HEAPF32[o + 3] = widest;
    HEAPF32[o + 4] = blockH;
    HEAPF32[o + 5] = layers;
  },

  tz_text_forget__deps: ['$TZ'],
  tz_text_forget: function (id) {
    var tex = TZ.texts[id];
    if (tex) TZ.gl.deleteTexture(tex);
    delete TZ.texts[id];
  },

  // verts: 32 floats a quad (4 vertices of x, y, u, v, r, g, b, a); batches: int triples of
  // kind (0 sheet, 1 text, 2 plain colour), id, quad count.
  tz_present__deps: ['$TZ'],
  tz_present: function (verts, quads, batches, batchCount, r, g, b) {
    var gl = TZ.gl;
    if (!gl || gl.isContextLost()) return 0;
    if (TZ.pending > 0) return 0;
    TZ.lastDraw = [verts, quads, batches, batchCount, r, g, b];
    gl.viewport(0, 0, TZ.canvas.width, TZ.canvas.height);
    gl.uniform2f(TZ.uSize, TZ.canvas.width, TZ.canvas.height);
    gl.clearColor(r, g, b, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.bindBuffer(gl.ARRAY_BUFFER, TZ.vbo);
    gl.bufferData(gl.ARRAY_BUFFER, HEAPF32.subarray(verts >> 2, (verts >> 2) + quads * 32), gl.STREAM_DRAW);
    TZ.ensureIndices(Math.min(quads, 16384));
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, TZ.ibo);
    gl.activeTexture(gl.TEXTURE0);
    var first = 0;
    var bound = null;
    for (var i = 0; i < batchCount; i++) {
      var kind = HEAP32[(batches >> 2) + i * 3];
      var id = HEAP32[(batches >> 2) + i * 3 + 1];
      var count = HEAP32[(batches >> 2) + i * 3 + 2];
      var tex = kind === 0 ? (TZ.textures[id] && TZ.textures[id].ready ? TZ.textures[id].tex : null)
              : kind === 1 ? TZ.texts[id] : TZ.white;
      if (tex) {
        if (tex !== bound) {
          gl.bindTexture(gl.TEXTURE_2D, tex);
          bound = tex;
        }
        // Quads past the 16-bit index range are drawn from a shifted vertex start.
        var done = 0;
        while (done < count) {
          var n = Math.min(count - done, 16384);
          var start = first + done;
          gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 32, start * 128);
          gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 32, start * 128 + 8);
          gl.vertexAttribPointer(2, 4, gl.FLOAT, false, 32, start * 128 + 16);
          gl.drawElements(gl.TRIANGLES, n * 6, gl.UNSIGNED_SHORT, 0);
          done += n;
        }
      }
      first += count;
    }
    var page = Module.tazzlePage;
    if (page && page.drawn) page.drawn();
    return 1;
  },

  // The last frame drawn again and read back, top row first, into out (width * height * 4).
  tz_capture__deps: ['$TZ', 'tz_present'],
  tz_capture: function (out) {
    var gl = TZ.gl;
    if (!gl || !TZ.lastDraw) return 0;
    var a = TZ.lastDraw;
    if (!_tz_present(a[0], a[1], a[2], a[3], a[4], a[5], a[6])) return 0;
    var w = TZ.canvas.width, h = TZ.canvas.height;
    var rows = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, rows);
    var stride = w * 4;
    for (var y = 0; y < h; y++) {
      HEAPU8.set(rows.subarray((h - 1 - y) * stride, (h - y) * stride), out + y * stride);
    }
    return 1;
  },

  // Takes the last frame now (the drawing buffer lasts only until this task ends), and makes
  // the PNG later: 1 when it is under way and tz_capture_png_done will follow, 0 when it cannot.
  tz_capture_png__deps: ['$TZ', 'tz_present', '$FS'],
  tz_capture_png: function (id, pathPtr) {
    var gl = TZ.gl;
    if (!gl || !TZ.lastDraw || typeof createImageBitmap !== 'function') return 0;
    var path = UTF8ToString(pathPtr);
    var a = TZ.lastDraw;
    if (!_tz_present(a[0], a[1], a[2], a[3], a[4], a[5], a[6])) return 0;
    var taken;
    try {
      taken = createImageBitmap(TZ.canvas);
    } catch (e) {
      return 0;
    }
    var status = 1;
    taken.then(function (bitmap) {
      status = 2;
      return TZ.encodePng(bitmap);
    }).then(function (bytes) {
      FS.writeFile(path, bytes);
      status = 0;
    }).catch(function (e) {
      console.warn('tazzle: the picture of the screen: ' + e);
    }).then(function () {
      Module._tz_capture_png_done(id, status);
    });
    return 1;
  },

  // ---- sound ----------------------------------------------------------------------------------

  tz_audio_init__deps: ['$TZ'],
  tz_audio_init: function () {
    var AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return 0;
    try {
      TZ.audio = new AudioContext({ latencyHint: 'interactive', sampleRate: 44100 });
    } catch (e) {
      try { TZ.audio = new AudioContext(); } catch (e2) { return 0; }
    }
    TZ.master = TZ.audio.destination;
    // Browsers start sound only after a gesture on the page.
    var resume = function () {
      if (TZ.audio.state !== 'running') TZ.audio.resume();
    };
    ['pointerdown', 'touchend', 'keydown'].forEach(function (name) {
      window.addEventListener(name, resume, { capture: true, passive: true });
    });
    return 1;
  },

  tz_audio_buffer__deps: ['$TZ'],
  tz_audio_buffer: function (id, samples, count) {
    if (!TZ.audio || count <= 0) return;
    var buffer = TZ.audio.createBuffer(1, count, 44100);
    var data = HEAPF32.subarray(samples >> 2, (samples >> 2) + count);
    if (buffer.copyToChannel) buffer.copyToChannel(data, 0); else buffer.getChannelData(0).set(data);
    TZ.buffers[id] = buffer;
  },

  tz_audio_drop__deps: ['$TZ'],
  tz_audio_drop: function (id) { delete TZ.buffers[id]; },

  tz_audio_play__deps: ['$TZ'],
  tz_audio_play: function (voice, bufferId, volume, loop) {
    var ctx = TZ.audio;
    var buffer = TZ.buffers[bufferId];
    if (!ctx || !buffer) return 0;
    // A short sound asked for before the first gesture would all play at once later on.
    if (ctx.state !== 'running' && !loop) return 0;
    var gain = ctx.createGain();
    gain.gain.value = volume;
    gain.connect(TZ.master);
    var v = { id: voice, node: null, gain: gain, buffer: buffer, loop: !!loop, startedAt: 0, offset: 0, paused: false };
    TZ.voices[voice] = v;
    TZ.voiceStart(v, 0);
    return 1;
  },

  tz_audio_stop__deps: ['$TZ'],
  tz_audio_stop: function (voice) {
    var v = TZ.voices[voice];
    if (!v) return;
    v.paused = false;
    if (v.node) { try { v.node.stop(); } catch (e) {} v.node.disconnect(); v.node = null; }
    v.gain.disconnect();
    delete TZ.voices[voice];
  },

  tz_audio_pause__deps: ['$TZ'],
  tz_audio_pause: function (voice) {
    var v = TZ.voices[voice];
    if (!v || v.paused) return;
    var played = TZ.audio.currentTime - v.startedAt;
    v.offset = v.loop ? played % v.buffer.duration : Math.min(played, v.buffer.duration);
    v.paused = true;
    if (v.node) { try { v.node.stop(); } catch (e) {} v.node.disconnect(); v.node = null; }
  },

  tz_audio_resume__deps: ['$TZ'],
  tz_audio_resume: function (voice) {
    var v = TZ.voices[voice];
    if (!v || !v.paused) return;
    v.paused = false;
    TZ.voiceStart(v, v.offset);
  },

  tz_audio_volume__deps: ['$TZ'],
  tz_audio_volume: function (voice, volume) {
    var v = TZ.voices[voice];
    if (v) v.gain.gain.value = volume;
  },

  tz_audio_playing__deps: ['$TZ'],
  tz_audio_playing: function (voice) { return TZ.voices[voice] ? 1 : 0; },

  // ---- input and the page -----------------------------------------------------------------------

  // Pointer and touch events become the one pointer; the page's hiding is the game going to
  // the background. Everything reaches the game through tz_input.
  tz_input_init__deps: ['$TZ'],
  tz_input_init: function () {
    var canvas = TZ.canvas;
    var active = null;  // the pointer that is down, when one is
    function at(e) {
      var rect = canvas.getBoundingClientRect();
      return [(e.clientX - rect.left) * canvas.width / rect.width, (e.clientY - rect.top) * canvas.height / rect.height];
    }
    function send(kind, e) {
      var p = at(e);
      Module._tz_input(kind, p[0], p[1], 0);
    }
    canvas.addEventListener('pointerdown', function (e) {
      if (active !== null || !e.isPrimary) return;
      active = e.pointerId;
      if (canvas.setPointerCapture) { try { canvas.setPointerCapture(e.pointerId); } catch (err) {} }
      send(0, e);
      e.preventDefault();
    });
    canvas.addEventListener('pointermove', function (e) {
      if (e.pointerId !== active) return;
      send(1, e);
      e.preventDefault();
    });
    var up = function (e) {
      if (e.pointerId !== active) return;
      active = null;
      send(2, e);
      e.preventDefault();
    };
    canvas.addEventListener('pointerup', up);
    canvas.addEventListener('pointercancel', up);
    // No scrolling, zooming or menus from the finger on the game.
    ['touchstart', 'touchmove', 'contextmenu', 'gesturestart'].forEach(function (name) {
      canvas.addEventListener(name, function (e) { e.preventDefault(); }, { passive: false });
    });
    window.addEventListener('keydown', function (e) {
      if (e.key === 'Escape' || e.key === 'Backspace') { Module._tz_input(3, 0, 0, 1); e.preventDefault(); }
      else if (e.key === ' ') { Module._tz_input(3, 0, 0, 3); e.preventDefault(); }
      else if (e.key === 'Enter') { Module._tz_input(3, 0, 0, 4); e.preventDefault(); }
      else if (e.key === 'a' || e.key === 'A') Module._tz_input(3, 0, 0, 2);
    });
    // Saved on both: a phone may kill a hidden page without a pagehide.
    document.addEventListener('visibilitychange', function () {
      var hidden = document.visibilityState === 'hidden';
      // A hidden page's music would go on playing over whatever the phone shows next.
      if (TZ.audio) {
        if (hidden) TZ.audio.suspend(); else TZ.audio.resume();
      }
      Module._tz_input(hidden ? 4 : 5, 0, 0, 0);
    });
    window.addEventListener('pagehide', function () { Module._tz_input(4, 0, 0, 0); });
    window.addEventListener('pageshow', function (e) {
      if (e.persisted) Module._tz_input(5, 0, 0, 0);
    });
  },

  // ---- clock ------------------------------------------------------------------------------------

  tz_unix_seconds: function () { return Math.floor(Date.now() / 1000); },
  tz_utc_offset: function () { return -new Date().getTimezoneOffset() * 60; },

  // ---- the preferences in local storage -----------------------------------------------------------

  // 0 and *out set to a new string (the caller frees it); 1 nothing there; 2 storage refused.
  tz_storage_get: function (keyPtr, out) {
    var value;
    try {
      value = window.localStorage.getItem(UTF8ToString(keyPtr));
    } catch (e) {
      HEAP32[out >> 2] = 0;
      return 2;
    }
    if (value === null) { HEAP32[out >> 2] = 0; return 1; }
    var n = lengthBytesUTF8(value) + 1;
    var p = _malloc(n);
    stringToUTF8(value, p, n);
    HEAP32[out >> 2] = p;
    return 0;
  },

  // 0 stored; 1 full (quota); 2 storage refused.
  tz_storage_set: function (keyPtr, valuePtr) {
    try {
      window.localStorage.setItem(UTF8ToString(keyPtr), UTF8ToString(valuePtr));
      return 0;
    } catch (e) {
      return e && (e.name === 'QuotaExceededError' || e.code === 22) ? 1 : 2;
    }
  },

  tz_storage_remove: function (keyPtr) {
    try { window.localStorage.removeItem(UTF8ToString(keyPtr)); } catch (e) {}
  },

  // ---- platform services ------------------------------------------------------------------------

  tz_online: function () { return navigator.onLine === false ? 0 : 1; },

  // The page's theme colour follows the skin: a phone's browser bar and an installed app's
  // title take it.
  tz_theme_colour: function (rgb) {
    var meta = document.querySelector('meta[name="theme-color"]');
    if (meta) meta.setAttribute('content', '#' + ('00000' + (rgb >>> 0).toString(16)).slice(-6));
  },

  tz_open_url: function (urlPtr) {
    var url = UTF8ToString(urlPtr);
    if (!/^https:\/\//.test(url)) return 0;
    var w = window.open(url, '_blank');
    if (!w) return 0;
    try { w.opener = null; } catch (e) {}
    return 1;
  },

  // This page without its settings (?seed=...) or place (#...): what others open to play.
  tz_page_address: function () {
    var url = location.origin + location.pathname;
    if (!/^https?:\/\//.test(url)) return 0;
    var n = lengthBytesUTF8(url) + 1;
    var p = _malloc(n);
    stringToUTF8(url, p, n);
    return p;
  },

  // 1 when a share sheet was asked for, or the page shows the link itself; 2 when the link was
  // copied; 0 when this browser can do neither. The text keeps the type the game gives it; the
  // picture is a picture, whatever the text is.
  tz_share__deps: ['$FS', '$TZ'],
  tz_share: function (textPtr, titlePtr, pathPtr, mimePtr, linkPtr) {
    var text = UTF8ToString(textPtr);
    var link = UTF8ToString(linkPtr);
    if (!navigator.share) {
      if (link && TZ.copyText(link)) return 2;
      var page = Module.tazzlePage;
      if (link && page && page.showLink) { page.showLink(text, link); return 1; }
      return 0;
    }
    var data = { text: text, title: UTF8ToString(titlePtr) };
    var path = UTF8ToString(pathPtr);
    try {
      if (path && typeof File === 'function') {
        var bytes = FS.readFile(path);
        var type = /\.png$/i.test(path) ? 'image/png' : UTF8ToString(mimePtr);
        var file = new File([bytes], path.split('/').pop(), { type: type });
        if (!navigator.canShare || navigator.canShare({ files: [file] })) data.files = [file];
      }
    } catch (e) {}
    navigator.share(data).catch(function (e) {
      if (e && e.name === 'AbortError') return;  // the player closed the sheet
      // Refused (the tap that asked for it too long ago, say): the address is not lost for it.
      console.warn('tazzle: share: ' + e);
      var page = Module.tazzlePage;
      if (link && page && page.showLink) page.showLink(text, link);
    });
    return 1;
  },

  tz_log_event: function (jsonPtr) {
    var page = Module.tazzlePage;
    var line = UTF8ToString(jsonPtr);
    if (page && page.events) {
      page.events.push(line);
      if (page.events.length > 200) page.events.splice(0, 100);
    }
  },
});
