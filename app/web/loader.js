// Starts the game in the page: takes the one lock of this page's saved game, loads the code,
// the font and the pictures behind a progress bar, sizes the canvas to the screen, and hands
// the page's settings to the game.
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  var flag = function (name) { var v = params.get(name); return v !== null && v !== '0' && v !== 'false'; };
  var autoplay = flag('autoplay');
  var canvas = document.getElementById('canvas');
  var cover = document.getElementById('cover');
  var fill = document.getElementById('fill');
  var message = document.getElementById('message');
  var summaryBox = document.getElementById('summary');

  // What tests and measurements read; times are milliseconds from the start of the page's load.
  var state = window.tazzle = {
    firstFrameMs: null, firstInputMs: null, summary: null, failed: null,
    held: false, renderer: null, events: [],
    callbackTimes: function () {
      if (!window.Module || !Module._tz_callback_times) return null;
      var p = Module._malloc(32);
      Module._tz_callback_times(p);
      var v = Array.from(Module.HEAPF64.subarray(p >> 3, (p >> 3) + 4));
      Module._free(p);
      return { count: v[0], p50: v[1], p99: v[2], max: v[3] };
    },
  };

  function say(text) {
    message.textContent = text;
    message.style.display = 'block';
  }
  function fail(text) {
    state.failed = text;
    cover.classList.remove('gone');
    document.getElementById('bar').style.display = 'none';
    say(text);
  }

  // A portrait screen is filled; a wide one shows the game as a phone would, letterboxed.
  function surfaceSize() {
    var asked = /^(\d{2,4})x(\d{2,4})$/.exec(params.get('size') || '');
    var dpr = window.devicePixelRatio || 1;
    var vw = window.innerWidth, vh = window.innerHeight;
    if (asked) return { width: +asked[1], height: +asked[2] };
    var w = vw / vh <= 0.75 ? vw : Math.round(vh * 9 / 16);
    return { width: Math.round(w * dpr), height: Math.round(vh * dpr) };
  }
  var surface = surfaceSize();
  function place() {
    var vw = window.innerWidth, vh = window.innerHeight;
    var scale = Math.min(vw / surface.width, vh / surface.height);
    var w = surface.width * scale, h = surface.height * scale;
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = (vw - w) / 2 + 'px';
    canvas.style.top = (vh - h) / 2 + 'px';
  }
  place();
  window.addEventListener('resize', place);

  // Progress: the code, then the stored skin's sheet; the font is small.
  var parts = { code: 0, sheet: 0 };
  function progress() {
    fill.style.width = Math.round(100 * (0.65 * parts.code + 0.35 * parts.sheet)) + '%';
  }
  function fetchWithProgress(url, part) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      var total = +response.headers.get('Content-Length') || 0;
      // A compressed response counts its compressed bytes; the body gives the plain ones.
      var compressed = !!response.headers.get('Content-Encoding');
      if (!response.body || !response.body.getReader) return response.arrayBuffer().then(function (b) { return new Uint8Array(b); });
      var reader = response.body.getReader();
      var chunks = [], received = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var out = new Uint8Array(received), at = 0;
            chunks.forEach(function (c) { out.set(c, at); at += c.length; });
            parts[part] = 1;
            progress();
            return out;
          }
          chunks.push(r.value);
          received += r.value.length;
          parts[part] = total && !compressed ? Math.min(1, received / total) : 1 - Math.exp(-received / 1.5e6);
          progress();
          return pump();
        });
      }
      return pump();
    });
  }

  var sheetsAsked = {};
  var page = {
    surface: surface,
    events: state.events,
    fail: fail,
    fetchPicture: function (url) {
      sheetsAsked[url] = true;
      return fetchWithProgress(url, 'sheet').then(function (bytes) { return new Blob([bytes], { type: 'image/webp' }); });
    },
    notice: function (what) {
      var space = what.indexOf(' ');
      var kind = space < 0 ? what : what.slice(0, space);
      var rest = space < 0 ? '' : what.slice(space + 1);
      if (kind === 'first-frame') {
        state.firstFrameMs = performance.now();
        state.renderer = Module.tazzleRenderer || null;
        // A sheet that did not come leaves the game without its pictures: the message stays.
        if (state.failed) return;
        cover.classList.add('gone');
        canvas.focus();
        // The other skin's sheet, ready for a switch.
        setTimeout(function () {
          ['sheet-0.webp', 'sheet-1.webp'].forEach(function (u) { if (!sheetsAsked[u]) fetch(u).catch(function () {}); });
        }, 1000);
      } else if (kind === 'first-input') {
        state.firstInputMs = performance.now();
      } else if (kind === 'summary') {
        state.summary = rest;
        summaryBox.textContent = rest;
        summaryBox.style.display = 'block';
      } else if (kind === 'failed') {
        fail(rest);
      }
    },
  };

  var args = [];
  if (params.get('seed') !== null) args.push('--seed', params.get('seed'));
  if (autoplay) args.push('--autoplay');
  if (flag('fast')) args.push('--fast');
  if (params.get('games') !== null) args.push('--games', params.get('games'));
  if (flag('newplayer')) args.push('--new-player');
  if (flag('dev')) args.push('--dev');
  if (params.get('ads') !== null) args.push('--ads', params.get('ads'));
  if (params.get('network') !== null) args.push('--network', params.get('network'));

  var name = autoplay ? 'tazzle-bot' : 'tazzle';
  var code = fetchWithProgress(name + '.wasm', 'code');
  var fonts = Promise.all([
    new FontFace('Tazzle', 'url(font-bold.ttf)', { weight: 'bold' }).load(),
    new FontFace('Tazzle', 'url(font-regular.ttf)', { weight: 'normal' }).load(),
  ]).then(function (faces) {
    faces.forEach(function (f) { document.fonts.add(f); });
  }).catch(function (e) {
    console.warn('tazzle: the game\'s font did not load (' + e + '); the browser\'s own is used');
  });

  function start() {
    return Promise.all([code, fonts]).then(function (all) {
      window.Module = {
        canvas: canvas,
        arguments: args,
        wasmBinary: all[0],
        tazzlePage: page,
        print: function (t) { console.log(t); },
        printErr: function (t) { console.warn(t); },
        onAbort: function (what) { fail('The game stopped on an error (' + what + '). Reload the page; your saved game is kept.'); },
      };
      var script = document.createElement('script');
      script.src = name + '.js';
      script.onerror = function () { fail('The game could not be loaded. Check the connection and reload the page.'); };
      document.body.appendChild(script);
    }).catch(function (e) {
      fail('The game could not be loaded (' + e.message + '). Check the connection and reload the page.');
    });
  }

  // Two tabs on one saved game would each save over the other's coins and scores: one plays,
  // the other waits until it is closed. The bot keeps its game in memory and needs no lock.
  if (autoplay || !navigator.locks) {
    if (!autoplay) console.warn('tazzle: this browser has no Web Locks; another tab could save over this one');
    start();
  } else {
    navigator.locks.request('tazzle-saved-game', { ifAvailable: true }, function (lock) {
      if (lock) {
        start();
        return new Promise(function () {});  // held for as long as the page lives
      }
      state.held = true;
      say('Tazzle is already open in another tab or window. Play there, or close it: the game starts here as soon as it is closed.');
      document.getElementById('bar').style.display = 'none';
      navigator.locks.request('tazzle-saved-game', function () {
        state.held = false;
        message.style.display = 'none';
        document.getElementById('bar').style.display = '';
        start();
        return new Promise(function () {});
      });
      return null;
    });
  }
})();
