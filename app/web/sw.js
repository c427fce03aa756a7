// Keeps one build of the site for offline play. Each build has its own cache, named by the hash
// of all its files, filled with the site's files before this worker takes over; the page in use
// keeps the worker (and so the build) it started with, and a new build waits until no page uses
// the old one or the only page asks it at its start, so one page never mixes two builds. The sheets are kept as they are fetched (the
// page hands over those it fetched before this worker was there), since a phone needs those of
// one screen size alone. The build writes BUILD, FILES and SHEETS above this line.
const CACHE = `tazzle-${BUILD}`;
const SHEET_SET = new Set(SHEETS);
const sheetOf = (url) => {
  const u = new URL(url);
  const name = u.pathname.slice(u.pathname.lastIndexOf('/') + 1);
  return u.origin === self.location.origin && SHEET_SET.has(name) ? name : null;
};

self.addEventListener('install', (event) => {
  // Asked past the browser's HTTP cache, as the page and the manifest are not hashed. The
  // sheets an older build kept and this one shares come along, so that the next start opens
  // offline as the last one did.
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })));
    // A sheet's name carries its content's hash: one this build shares with an older one is
    // the same picture, taken from the older cache without the network.
    for (const name of await caches.keys()) {
      if (!name.startsWith('tazzle-') || name === CACHE) continue;
      const older = await caches.open(name);
      for (const request of await older.keys()) {
        if (!sheetOf(request.url)) continue;
        const response = await older.match(request);
        if (response) await cache.put(request, response);
      }
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('tazzle-') && name !== CACHE).map((name) => caches.delete(name)))));
});

// A waiting new build takes over when the one page of the site asks it to at its start, before
// it has loaded anything of the game; with other pages open it waits on, for them.
// The sheets a page fetched before this worker controlled it are handed over as bytes; the
// answer on the port says they are kept.
self.addEventListener('message', (event) => {
  if (event.data && event.data.takeOver === true) {
    event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then(async (pages) => {
      const alone = pages.length <= 1;
      if (alone) await self.skipWaiting();
      if (event.ports[0]) event.ports[0].postMessage({ takingOver: alone });
    }));
    return;
  }
  const sheets = (event.data && Array.isArray(event.data.keep) ? event.data.keep : [])
    .filter((s) => s && typeof s.url === 'string' && sheetOf(new URL(s.url, self.location.href).href) && s.bytes instanceof Uint8Array);
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(sheets.map((s) =>
    cache.put(new URL(s.url, self.location.href).href, new Response(s.bytes, { headers: { 'Content-Type': 'image/webp' } })))))
    .then(() => { if (event.ports[0]) event.ports[0].postMessage({ kept: sheets.length }); }));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    // The page is one file whatever its query (?seed=, ?autoplay=).
    const kept = await cache.match(request.mode === 'navigate' ? 'index.html' : request, { ignoreSearch: true });
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok && sheetOf(request.url)) await cache.put(request, response.clone());
    return response;
  }));
});
