// Offline play and a quick start on a slow connection: every file of the page is kept in a cache made
// for this build, and every request is answered from it first; only what is not there goes to the
// network. A new build is picked up in the background: the browser sees this script change (the build
// stamps its name into it), and the new worker fetches the new build's files into a cache of its own
// while the old one still serves; the next start is the new build's, whole.
const CACHE = 'loopburst-@LB_BUILD@';
const CORE = ['./', 'index.html', 'page.js', 'loopburst.js', 'loopburst.wasm', 'loopburst.data',
  'gen_audio.js', 'gen_audio.wasm', 'audio-worker.js', 'wave-worker.js', 'manifest.webmanifest',
  'music/tracks.json', 'music/00_Title.ogg', 'music/01_Game.ogg',
  'icons/192/loopburst.png', 'icons/512/loopburst.png', 'icons/512/loopburst-maskable.png'];

self.addEventListener('install', (event) => {
  // Past the browser's own cache: the files of this build, not copies of the last one.
  event.waitUntil(caches.open(CACHE)
    .then((c) => c.addAll(CORE.map((url) => new Request(url, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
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
  // The query string picks program options, not a different file.
  const key = req.url.split('?')[0];
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(key);
    if (hit) return hit;
    try {
      const res = await fetch(req);
      if (res.ok) cache.put(key, res.clone());
      return res;
    } catch (e) {
      return (await cache.match('./')) || Response.error();
    }
  }));
});
