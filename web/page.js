// The page around the game: turns the query string into the program's options, measures the screen and
// its safe area, keeps the data folder in IndexedDB, makes the sound effects in a worker and decodes the
// music, shows the loading bar,
// starts the sound on the first touch or key, and offers window.LoopBurst to tests and tools.
'use strict';
(function () {
  const TRACE_FILE = '/trace.jsonl';
  const DATA_DIR = '/libsdl';  // SDL_GetPrefPath's root in a browser
  const fill = document.getElementById('fill');
  const statusText = document.getElementById('status');
  const loading = document.getElementById('loading');

  // A round log to watch, fetched before the program starts: ?replay=ADDRESS, where ADDRESS is the log's
  // address on this origin or a data: address holding it (so a log can travel inside a link).
  const REPLAY_FILE = '/replay.log';
  function replayLogAddress(value) {
    return /^(data:|\/|\.\/|https?:)/.test(value || '') ? value : null;
  }
  function loadReplayLog() {
    const address = replayLogAddress(new URLSearchParams(location.search).get('replay'));
    if (!address) return;
    Module.addRunDependency('replay');
    fetch(address)
      .then((r) => {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.arrayBuffer();
      })
      .then((bytes) => Module.FS.writeFile(REPLAY_FILE, new Uint8Array(bytes)))
      .catch((e) => console.warn('LoopBurst: the round log could not be fetched: ' + e))
      .finally(() => Module.removeRunDependency('replay'));
  }

  // ?scene=Game&seed=3&bot&trace&fixed -> --scene Game --seed 3 --bot --trace /trace.jsonl --fixed-step
  function programArguments(search) {
    const args = [];
    let size = false;
    for (const [key, value] of new URLSearchParams(search)) {
      if (key === 'fixed') args.push('--fixed-step');
      // ?replay=ROUND (a number): a round of the online boards, which the game fetches itself.
      else if (key === 'replay' && /^[0-9]+$/.test(value)) continue;
      else if (key === 'trace') args.push('--trace', value || TRACE_FILE);
      else if (key === 'replay' && replayLogAddress(value)) args.push('--replay', REPLAY_FILE);
      else {
        if (key === 'size') size = true;
        args.push('--' + key);
        if (value !== '') args.push(value);
      }
    }
    if (!size) args.push(...screenArguments());
    return args;
  }

  // The drawing buffer is the viewport in device pixels; the safe area comes from the CSS insets, as a
  // rectangle with its origin at the bottom-left.
  function screenArguments() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(16, Math.min(8192, Math.round(window.innerWidth * ratio)));
    const h = Math.max(16, Math.min(8192, Math.round(window.innerHeight * ratio)));
    const style = getComputedStyle(document.getElementById('safe'));
    const inset = (side) => Math.round((parseFloat(style['padding' + side]) || 0) * ratio);
    const l = inset('Left'), r = inset('Right'), t = inset('Top'), b = inset('Bottom');
    const args = ['--size', w + 'x' + h];
    if (l + r + t + b > 0 && w - l - r > 0 && h - t - b > 0)
      args.push('--safe-area', [l, b, w - l - r, h - t - b].join(','));
    return args;
  }

  // Browsers start sound only after a gesture: every audio context made by the game is resumed on the
  // first touch, click or key. Each asks for Web Audio's lowest latency, so a tap is answered at once.
  const audioContexts = [];
  const NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext) {
    const Tracked = function (options) {
      const ctx = new NativeAudioContext({ latencyHint: 'interactive', ...options });
      audioContexts.push(ctx);
      // The game moves its gains a frame at a time (fades, the music ducking under a match); a gain set
      // outright would step the sound, so each glides to its new value over a few milliseconds, as a
      // desktop mixer ramps it over its period.
      const createGain = ctx.createGain.bind(ctx);
      ctx.createGain = () => {
        const node = createGain(), param = node.gain;
        let value = param.value;
        Object.defineProperty(param, 'value', {
          get: () => value,
          set: (v) => { value = v; param.setTargetAtTime(v, ctx.currentTime, 0.003); },
        });
        return node;
      };
      return ctx;
    };
    Tracked.prototype = NativeAudioContext.prototype;
    window.AudioContext = Tracked;
    window.webkitAudioContext = Tracked;
  }
  function resumeAudio() {
    for (const ctx of audioContexts) if (ctx.state === 'suspended') ctx.resume();
  }
  for (const type of ['pointerdown', 'touchend', 'mousedown', 'keydown'])
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });

  // No pinch-zoom, double-tap zoom or pull-to-refresh while playing.
  const stop = (e) => { if (e.cancelable) e.preventDefault(); };
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('gesturestart', stop, { passive: false });
  document.addEventListener('dblclick', stop, { passive: false });

  function setProgress(done, total, text) {
    fill.style.width = (total > 0 ? Math.round(100 * done / total) : 0) + '%';
    if (text) statusText.textContent = text;
  }

  // One copy of the data folder to IndexedDB at a time; a write during a copy asks for one more.
  let syncing = false, again = false;
  function persistData() {
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('LoopBurst: the data folder could not be stored', err);
      if (again) { again = false; persistData(); }
    });
  }

  function makeClips(folder) {
    Module.addRunDependency('clips-' + folder);
    const worker = new Worker('audio-worker.js?' + folder);
    worker.onmessage = (e) => {
      const dir = '/assets/Audio/' + folder;
      Module.FS.mkdirTree(dir);
      for (const f of e.data.files) Module.FS.writeFile(dir + '/' + f.name, f.bytes);
      if (e.data.code !== 0) console.warn('LoopBurst: the ' + folder + ' clips could not be made');
      worker.terminate();
      Module.removeRunDependency('clips-' + folder);
    };
    worker.onerror = (e) => {
      console.warn('LoopBurst: the clip maker failed: ' + e.message);
      Module.removeRunDependency('clips-' + folder);
    };
  }

  // The music comes as Ogg Vorbis; the browser decodes it at the game's rate and it is written back into
  // the game's folder as the wave files the desktop has.
  function waveFile(buffer) {
    const channels = buffer.numberOfChannels, frames = buffer.length, rate = buffer.sampleRate;
    const bytes = new ArrayBuffer(44 + frames * channels * 2);
    const v = new DataView(bytes);
    const text = (at, s) => { for (let i = 0; i < s.length; ++i) v.setUint8(at + i, s.charCodeAt(i)); };
    text(0, 'RIFF'); v.setUint32(4, 36 + frames * channels * 2, true); text(8, 'WAVE');
    text(12, 'fmt '); v.setUint32(16, 16, true); v.setUint16(20, 1, true); v.setUint16(22, channels, true);
    v.setUint32(24, rate, true); v.setUint32(28, rate * channels * 2, true); v.setUint16(32, channels * 2, true);
    v.setUint16(34, 16, true); text(36, 'data'); v.setUint32(40, frames * channels * 2, true);
    const data = [];
    for (let c = 0; c < channels; ++c) data.push(buffer.getChannelData(c));
    let at = 44;
    for (let i = 0; i < frames; ++i)
      for (let c = 0; c < channels; ++c, at += 2)
        v.setInt16(at, Math.round(Math.max(-1, Math.min(1, data[c][i])) * 32767), true);
    return new Uint8Array(bytes);
  }
  function loadMusic() {
    Module.addRunDependency('music');
    const dir = '/assets/Audio/BGM';
    fetch('music/tracks.json').then((r) => r.json()).then((names) => Promise.all(names.map((name) =>
      fetch('music/' + name + '.ogg').then((r) => r.arrayBuffer())
        .then((ogg) => new OfflineAudioContext(2, 1, 44100).decodeAudioData(ogg))
        .then((pcm) => {
          Module.FS.mkdirTree(dir);
          Module.FS.writeFile(dir + '/' + name + '.wav', waveFile(pcm));
        }))))
      .catch((e) => console.warn('LoopBurst: the music could not be loaded: ' + e))
      .finally(() => Module.removeRunDependency('music'));
  }

  const started = performance.now();
  let ready = false;  // the program's functions exist only once its WebAssembly is running
  let totalDependencies = 0;
  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: programArguments(location.search),
    persistData,
    preRun: [() => {
      const FS = Module.FS;
      Module.ENV.LOOPBURST_ASSETS = '/assets';  // the asset package and the sound made or decoded here
      FS.mkdir(DATA_DIR);
      FS.mount(FS.filesystems.IDBFS, {}, DATA_DIR);
      Module.addRunDependency('data');
      FS.syncfs(true, (err) => {
        if (err) console.warn('LoopBurst: the stored data folder could not be read', err);
        Module.removeRunDependency('data');
      });
      makeClips('SE');
      loadMusic();
      loadReplayLog();
    }],
    monitorRunDependencies(left) {
      totalDependencies = Math.max(totalDependencies, left);
      setProgress(totalDependencies - left, totalDependencies, left ? 'Loading\u2026' : 'LoopBurst');
    },
    setStatus(text) {
      // "Downloading data... (done/total)" from the asset package loader.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) setProgress(Number(m[1]), Number(m[2]), 'Loading\u2026');
    },
    onRuntimeInitialized() {
      ready = true;
      loading.style.display = 'none';
      window.LoopBurst.startedAfter = performance.now() - started;
      // The first frame is drawn in the first animation frame after main; noted for the start-up budget.
      const watch = () => {
        if (window.LoopBurst.frame() > 0) window.LoopBurst.firstFrameAt = performance.now();
        else requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    },
    onRunEnded(code) { window.LoopBurst.exitCode = code; },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };

  window.LoopBurst = {
    exitCode: null,
    startedAfter: null,  // ms from this script to the program's start
    firstFrameAt: null,  // ms from the page's navigation to the first drawn frame
    // The JSON Lines trace written so far ("" without &trace).
    trace() {
      try { return Module.FS.readFile(TRACE_FILE, { encoding: 'utf8' }); } catch (e) { return ''; }
    },
    // The number of frames run so far.
    frame() { return ready ? Module._lb_web_frame() : 0; },
    // Times the game's frames against bare clear-and-present frames on the same canvas, both paced by
    // the browser's animation frames (so both pay for the page's compositing): `rounds` turns of `count`
    // frames each, alternating; resolves to the median milliseconds per frame of each.
    async benchFrames(count = 30, rounds = 5) {
      const nextFrame = () => new Promise((r) => requestAnimationFrame(r));
      const span = async (step) => {
        let t0 = await nextFrame();
        const start = t0;
        for (let i = 0; i < count; ++i) { step(); t0 = await nextFrame(); }
        return (t0 - start) / count;
      };
      const game = [], bare = [];
      for (let r = 0; r < rounds; ++r) {
        game.push(await span(() => {}));
        Module._lb_web_hold_frames(1);
        try { bare.push(await span(() => Module._lb_web_bare_frame())); } finally { Module._lb_web_hold_frames(0); }
      }
      const median = (a) => [...a].sort((x, y) => x - y)[a.length >> 1];
      return { gameMs: median(game), bareMs: median(bare), game, bare };
    },
    // Where the first active control called `name` is, in CSS pixels from the top-left: {x, y, width,
    // height}, or null.
    rect(name) {
      if (!ready) return null;
      const out = Module._malloc(16);
      try {
        if (!Module.ccall('lb_web_rect', 'number', ['string', 'number'], [name, out])) return null;
        const f = Module.HEAPF32.subarray(out >> 2, (out >> 2) + 4);
        return { x: f[0], y: f[1], width: f[2], height: f[3] };
      } finally {
        Module._free(out);
      }
    },
  };

  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('LoopBurst: offline play is off', e));
    });
  }
})();
