// Keeps one build of the site for offline play. Each build has its own cache, named by the hash
// of all its files, filled whole before this worker takes over; the page in use keeps the worker
// (and so the build) it started with, and a new build waits until no page uses the old one, so
// one page never mixes two builds. The build writes BUILD and FILES above this line.
const CACHE = `tazzle-${BUILD}`;

self.addEventListener('install', (event) => {
  // Asked past the browser's HTTP cache, so that a file kept there from another build cannot
  // slip into this build's set.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('tazzle-') && name !== CACHE).map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    // The page is one file whatever its query (?seed=, ?autoplay=).
    const kept = await cache.match(request.mode === 'navigate' ? 'index.html' : request, { ignoreSearch: true });
    return kept || fetch(request);
  }));
});
