// Makes the game's clips with the desktop's own generator (tools/gen_audio.cpp, built with emcc) and
// hands back the wave files of one folder: "SE" or "BGM", as named after the '?' of this script.
importScripts('gen_audio.js');
const folder = self.location.search.slice(1);
GenAudio().then((m) => {
  const code = m.callMain(['/out', folder]);
  const dir = '/out/Audio/' + folder;
  const files = [];
  if (code === 0) {
    for (const name of m.FS.readdir(dir)) {
      if (name.endsWith('.wav')) files.push({ name, bytes: m.FS.readFile(dir + '/' + name) });
    }
  }
  self.postMessage({ folder, code, files }, files.map((f) => f.bytes.buffer));
});
