// The offline copy of the game. The build writes its own hash into kCache, so each new build
// is a new worker: it fetches the new files while the old ones keep serving, then takes over
// and drops the old copy; the page offers a restart.
'use strict';
const kCache = 'beltdrop-@BUILD@';
const kFiles = ['./', 'index.html', 'page.js', 'beltdrop.js', 'beltdrop.wasm', 'beltdrop.data',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(kCache)
    .then(function (cache) {
      return cache.addAll(kFiles.map(function (file) { return new Request(file, { cache: 'reload' }); }));
    })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys()
    .then(function (names) {
      return Promise.all(names.filter(function (name) { return name.startsWith('beltdrop-') && name !== kCache; })
        .map(function (name) { return caches.delete(name); }));
    })
    .then(function () { return self.clients.claim(); }));
});

// The game's own files come from the copy (the address's ?ads= and ?scene= do not matter to
// them); anything else goes to the network.
self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
