// Offline play: every file the page fetched is kept, and served from the cache when the network is not
// there. The network comes first, so a new build is picked up at the next visit with a connection.
const CACHE = 'loopburst-v1';
const CORE = ['./', 'index.html', 'page.js', 'loopburst.js', 'loopburst.wasm', 'loopburst.data',
  'gen_audio.js', 'gen_audio.wasm', 'audio-worker.js', 'manifest.webmanifest', 'music/tracks.json',
  'music/00_Title.ogg', 'music/01_Game.ogg',
  'icons/192/loopburst.png', 'icons/512/loopburst.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(CORE)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});
self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // The score server's answers are never kept: an old one served offline would say the server is there.
  if (new URL(req.url).pathname.startsWith('/v1/')) return;
  event.respondWith(fetch(req).then((res) => {
    if (res.ok) {
      const copy = res.clone();
      // The query string picks program options, not a different file.
      caches.open(CACHE).then((c) => c.put(req.url.split('?')[0], copy));
    }
    return res;
  }).catch(() => caches.match(req.url.split('?')[0]).then((hit) => hit || caches.match('./'))));
});
