// The page's service worker: it keeps the page's files, so that after one visit the page starts
// and plays with no network at all. Each build has a cache of its own name; a new build's
// worker fills its cache, takes over and drops the old one, so the next load is the new build.
'use strict';

const Cache = 'rubavec-@PAGE_BUILD@';
// The page is kept once, as the folder's address; the large icons are the installed app's,
// which the browser keeps itself.
const Files = [
  './', 'page.js', 'program.js', 'rubavec.js', 'rubavec.wasm', 'FONTCS.EGA', 'RUBAVEC.HLP',
  'manifest.webmanifest', 'icons/rubavec-32.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Cache)
    .then((cache) => cache.addAll(Files.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('rubavec-') && name !== Cache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's own files come from the cache (the page, by any of its addresses, with any query);
// anything else, a key script beside the page for instance, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  const kept = request.mode === 'navigate' ? './' : request;
  event.respondWith(caches.open(Cache)
    .then((cache) => cache.match(kept, { ignoreSearch: true }))
    .then((response) => response || fetch(request)));
});
