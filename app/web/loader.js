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

  // A portrait screen is filled; a wide one shows the game as a phone would, letterboxed. The
  // canvas has the screen's own pixels, so that nothing is stretched or soft.
  function surfaceSize() {
    var asked = /^(\d{2,4})x(\d{2,4})$/.exec(params.get('size') || '');
    var dpr = window.devicePixelRatio || 1;
    var vw = window.innerWidth, vh = window.innerHeight;
    if (asked) return { width: +asked[1], height: +asked[2] };
    var w = vw / vh <= 0.75 ? vw : Math.round(vh * 9 / 16);
    return { width: Math.round(w * dpr), height: Math.round(vh * dpr) };
  }
  var surface = surfaceSize();
  // The surface follows the screen when it turns or the window changes: the game lays itself
  // out for the new one at its next frame. Before the game runs, it starts with the new one.
  function follow() {
    var next = surfaceSize();
    if (next.width !== surface.width || next.height !== surface.height) {
      surface.width = next.width;
      surface.height = next.height;
      if (window.Module && Module.calledRun && Module._tz_resize) {
        canvas.width = surface.width;
        canvas.height = surface.height;
        Module._tz_resize(surface.width, surface.height);
      }
    }
    place();
  }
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
  window.addEventListener('resize', follow);
  window.addEventListener('orientationchange', follow);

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

  // Where the browser can neither share nor copy, the address in an element of the page itself,
  // which a finger can select, copy or open, as canvas text cannot be.
  var linkBox = document.getElementById('link');
  document.getElementById('link-close').addEventListener('click', function () {
    linkBox.style.display = 'none';
    canvas.focus();
  });
  function showLink(text, link) {
    var words = text.lastIndexOf(link) === text.length - link.length ? text.slice(0, text.length - link.length) : text;
    document.getElementById('link-text').textContent = words.trim();
    var address = document.getElementById('link-address');
    address.textContent = link;
    address.href = link;
    linkBox.style.display = 'block';
  }

  // The name a file of the game is served under (its content's hash in it, where the build
  // gave it one).
  function named(name) { return (window.tazzleFiles || {})[name] || name; }

  var sheetsAsked = {};
  // The stored skin's first page of the sheet drawn for this screen was asked for with the page
  // itself (index.html); the game asks for it by the same name and is handed this download.
  var early = window.tazzleEarly || { sheet: 'sheet-0-' + surface.height + '.webp', code: autoplay ? 'tazzle-bot' : 'tazzle' };
  var firstSheet = { url: early.sheet, bytes: fetchWithProgress(named(early.sheet), 'sheet') };
  firstSheet.bytes.catch(function () {});  // a failure is told when the game asks for it
  var firstFrame = new Promise(function (resolve) { state.onFirstFrame = resolve; });
  // Every sheet the page fetched, for the service worker to keep beside the site's files: the
  // first ones came before it was there to see them.
  var fetchedSheets = {};
  var laterSheets = [];

  // The service worker comes once the game is up, so that its own downloads never share a slow
  // network with what the first frame waits for. It keeps the site's files; the sheets this page
  // fetched are handed to it here, and it answers once they are kept: then the page opens offline.
  //
  // The other skin's pages come after this skin's are whole: a switch then shows at once, and
  // offline too, where a sheet never fetched would leave the switched game without pictures.
  function otherSkin() {
    var parts = /^sheet-([01])-(\d+)\.webp$/.exec(early.sheet);
    if (!parts) return Promise.resolve();
    var stem = 'sheet-' + (1 - Number(parts[1])) + '-' + parts[2];
    return Promise.all([stem + '.webp', stem + '-more.webp'].map(function (url) {
      if (sheetsAsked[url]) return null;
      return fetch(named(url)).then(function (r) {
        if (!r.ok) throw new Error(url + ': ' + r.status);
        return r.arrayBuffer();
      }).then(function (b) { fetchedSheets[named(url)] = new Uint8Array(b); }, function () {});
    }));
  }
  function keepForOffline() {
    if (autoplay) return;
    var whole = Promise.all(laterSheets).then(otherSkin);
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch(function () {});
    navigator.serviceWorker.ready.then(function (registration) {
      return whole.then(function () {
        var sheets = Object.keys(fetchedSheets).map(function (url) { return { url: url, bytes: fetchedSheets[url] }; });
        var channel = new MessageChannel();
        channel.port1.onmessage = function () { state.offlineReady = true; };
        registration.active.postMessage({ keep: sheets }, [channel.port2]);
      });
    }).catch(function (e) { console.warn('tazzle: the site is not kept for offline play (' + e + ')'); });
  }

  var page = {
    showLink: showLink,
    surface: surface,
    events: state.events,
    fail: fail,
    // A picture asked for `later` (the rest of the sheet) waits for the first frame, so that it
    // never shares the network with what that frame needs.
    fetchPicture: function (url, later) {
      sheetsAsked[url] = true;
      var bytes = firstSheet && firstSheet.url === url ? firstSheet.bytes
                : later ? firstFrame.then(function () { return fetchWithProgress(named(url), 'later'); })
                : fetchWithProgress(named(url), 'sheet');
      if (firstSheet && firstSheet.url === url) firstSheet = null;
      if (later) laterSheets.push(bytes.catch(function () {}));
      return bytes.then(function (bytes) {
        fetchedSheets[named(url)] = bytes;
        return new Blob([bytes], { type: 'image/webp' });
      });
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
        state.onFirstFrame();
        // The tab's icon only now: before, its bytes would share the network with the game's.
        var icon = document.getElementById('icon');
        if (icon) icon.href = 'icon-192.png';
        keepForOffline();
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

  var name = early.code;
  var code = fetchWithProgress(named(name + '.wasm'), 'code');
  var fonts = Promise.all([
    new FontFace('Tazzle', 'url(' + named('font-bold.woff2') + ') format("woff2")', { weight: 'bold' }).load(),
    new FontFace('Tazzle', 'url(' + named('font-regular.woff2') + ') format("woff2")', { weight: 'normal' }).load(),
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
      script.src = named(name + '.js');
      script.onerror = function () { fail('The game could not be loaded. Check the connection and reload the page.'); };
      document.body.appendChild(script);
    }).catch(function (e) {
      fail('The game could not be loaded (' + e.message + '). Check the connection and reload the page.');
    });
  }

  // Two tabs on one saved game would each save over the other's coins and scores: one plays,
  // the other waits until it is closed. The bot keeps its game in memory and needs no lock.
  //
  // A reload lets go of the lock for a moment too, and a waiting tab must not take the game
  // from the tab the player is looking at: the tab that plays writes down when it leaves (and,
  // in its own session, that it was the one), and a waiting tab given the lock within
  // kReloadGraceMs of that hands it back and asks again once that time is over, by which time
  // a reloaded tab has taken it back.
  var kLockName = 'tazzle-saved-game';
  var kLeftKey = 'tazzle:lock-left';
  var kReloadGraceMs = 5000;
  function leftAgo() {
    var left = null, mine = null;
    try {
      left = localStorage.getItem(kLeftKey);
      mine = sessionStorage.getItem(kLeftKey);
    } catch (e) {}
    if (left === null || left === mine) return Infinity;  // nobody left, or this very tab did
    var ago = Date.now() - Number(left);
    return ago >= 0 ? ago : Infinity;
  }
  function play() {
    state.held = false;
    message.style.display = 'none';
    document.getElementById('bar').style.display = '';
    window.addEventListener('pagehide', function () {
      var now = String(Date.now());
      try {
        localStorage.setItem(kLeftKey, now);
        sessionStorage.setItem(kLeftKey, now);
      } catch (e) {}
    });
    start();
    return new Promise(function () {});  // held for as long as the page lives
  }
  function wait() {
    navigator.locks.request(kLockName, function () {
      var ago = leftAgo();
      if (ago >= kReloadGraceMs) return play();
      setTimeout(wait, kReloadGraceMs - ago + 50);
      return null;  // handed back at once
    });
  }
  function begin() {
    if (autoplay || !navigator.locks) {
      if (!autoplay) console.warn('tazzle: this browser has no Web Locks; another tab could save over this one');
      start();
    } else {
      navigator.locks.request(kLockName, { ifAvailable: true }, function (lock) {
        if (lock) return play();
        state.held = true;
        say('Tazzle is already open in another tab or window. Play there, or close it: the game starts here once it is closed.');
        document.getElementById('bar').style.display = 'none';
        wait();
        return null;
      });
    }
  }

  // A new build that the service worker fetched behind an earlier start waits until no page uses
  // the old one, and a reload never lets go of it. So a start that finds one, before anything of
  // the game has loaded, asks it to take over when this is the only page of the site, and starts
  // again from the new build: one page never mixes two.
  function takeNewBuild() {
    if (autoplay || !('serviceWorker' in navigator) || !navigator.serviceWorker.controller) return Promise.resolve(false);
    return navigator.serviceWorker.getRegistration().then(function (registration) {
      if (!registration || !registration.waiting) return false;
      return new Promise(function (answered) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function (e) { answered(!!(e.data && e.data.takingOver)); };
        registration.waiting.postMessage({ takeOver: true }, [channel.port2]);
        setTimeout(function () { answered(false); }, 1000);
      });
    }).then(function (takingOver) {
      if (takingOver) navigator.serviceWorker.addEventListener('controllerchange', function () { location.reload(); });
      return takingOver;
    }, function () { return false; });
  }
  takeNewBuild().then(function (reloading) { if (!reloading) begin(); });
})();
