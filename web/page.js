// The page around the game: turns the query string into the program's options, measures the screen and
// its safe area (and again after a turn or a resize), keeps the data folder in IndexedDB, makes the sound
// effects in a worker, brings the music in once the title is up, shows the loading bar, starts the sound
// on the first touch or key, turns the phone's back button into the game's back key, asks for the phone
// to be held upright, and offers window.LoopBurst to tests and tools.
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
    const m = measureScreen();
    const args = ['--size', m.w + 'x' + m.h];
    if (m.safe) args.push('--safe-area', m.safe.join(','));
    return args;
  }

  // The screen's own pixels per CSS pixel (the drawing may get fewer: renderScaleFollowsTheFrames).
  const nativeRatio = window.devicePixelRatio || 1;

  // A touch screen (a phone or a tablet), as opposed to a desktop browser's window.
  const touchScreen = () => matchMedia('(pointer: coarse)').matches && !matchMedia('(pointer: fine)').matches;
  // A phone on its side: the game asks for it to be turned back instead of laying out for it.
  const turned = () => touchScreen() && window.innerWidth > window.innerHeight;

  // The screen the game lays itself out for, in device pixels: the viewport on a phone held upright; on
  // a desktop browser's wide window, a column of the game's own shape as tall as the window (the picture
  // is letterboxed in it); on a phone on its side, the upright shape it will have again.
  function measureScreen() {
    const ratio = nativeRatio;
    const clamp = (v) => Math.max(16, Math.min(8192, Math.round(v)));
    let cssW = window.innerWidth, cssH = window.innerHeight;
    if (turned()) [cssW, cssH] = [cssH, cssW];
    else if (cssW > cssH) cssW = Math.min(cssW, cssH * 750 / 1334);
    const w = clamp(cssW * ratio), h = clamp(cssH * ratio);
    const style = getComputedStyle(document.getElementById('safe'));
    const inset = (side) => Math.round((parseFloat(style['padding' + side]) || 0) * ratio);
    const l = inset('Left'), r = inset('Right'), t = inset('Top'), b = inset('Bottom');
    const safe = !turned() && l + r + t + b > 0 && w - l - r > 0 && h - t - b > 0
      ? [l, b, w - l - r, h - t - b] : null;
    return { w, h, safe };
  }

  // Browsers start sound only after a gesture: every audio context made by the game is resumed on the
  // first touch, click or key.
  const audioContexts = [];
  const NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext) {
    const Tracked = function (...a) {
      const ctx = new NativeAudioContext(...a);
      audioContexts.push(ctx);
      // The audio service is up: the context that started it early has done its work.
      const warmUp = window.LoopBurstAudioWarmUp;
      if (warmUp) {
        window.LoopBurstAudioWarmUp = null;
        warmUp.close().catch(() => {});
      }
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

  // The music comes as Ogg Vorbis, brought in once the title is up so that nothing of it holds the start
  // back: the browser decodes it at the game's rate, a worker makes the wave files the desktop has, and
  // they are written into the game's folder, which the game then lists again (the title's track, asked for
  // already, starts then). The title's track comes first.
  function bringMusicIn() {
    const dir = '/assets/Audio/BGM';
    const worker = new Worker('wave-worker.js');
    const pending = new Map();
    worker.onmessage = (e) => {
      const done = pending.get(e.data.name);
      pending.delete(e.data.name);
      if (done) done(e.data.bytes);
    };
    const toWave = (name, pcm) => new Promise((resolve) => {
      pending.set(name, resolve);
      const channels = [];
      for (let c = 0; c < pcm.numberOfChannels; ++c) channels.push(pcm.getChannelData(c));
      worker.postMessage({ name, rate: pcm.sampleRate, channels }, channels.map((d) => d.buffer));
    });
    const one = (name) => fetch('music/' + name + '.ogg').then((r) => r.arrayBuffer())
      .then((ogg) => new OfflineAudioContext(2, 1, 44100).decodeAudioData(ogg))
      .then((pcm) => toWave(name, pcm))
      .then((bytes) => {
        Module.FS.mkdirTree(dir);
        Module.FS.writeFile(dir + '/' + name + '.wav', bytes);
        Module._lb_web_assets_arrived();
      });
    return fetch('music/tracks.json').then((r) => r.json())
      .then((names) => names.reduce((chain, name) => chain.then(() => one(name)), Promise.resolve()))
      .catch((e) => console.warn('LoopBurst: the music could not be loaded: ' + e))
      .finally(() => worker.terminate());
  }
  // Waits for the title (or a round the page was opened on) and then brings the music in.
  function musicOnceTheTitleIsUp() {
    const up = () => ['Title', 'Game'].some((n) => Module.ccall('lb_web_has_scene', 'number', ['string'], [n]));
    const check = () => {
      if (!up()) { setTimeout(check, 250); return; }
      window.LoopBurst.musicAt = performance.now();
      window.LoopBurst.musicFrame = window.LoopBurst.frame();
      bringMusicIn().then(() => { window.LoopBurst.musicReadyAt = performance.now(); });
    };
    check();
  }

  // The page's language follows the game's: the words it shows, and the <html lang> that screen readers
  // and search engines read. Before the game runs it is guessed as the game will choose it.
  const TURN_TEXT = { en: 'Turn your phone upright to play', ja: '画面を縦にしてプレイしてください' };
  function setPageLanguage(lang) {
    const l = lang === 'ja' ? 'ja' : 'en';
    document.documentElement.lang = l;
    document.getElementById('turn-text').textContent = TURN_TEXT[l];
  }
  function guessLanguage() {
    const asked = new URLSearchParams(location.search).get('lang');
    const l = asked || (navigator.language || 'en');
    return l.toLowerCase().startsWith('ja') ? 'ja' : 'en';
  }

  // The phone's back button or gesture acts as the game's back key: the page keeps a history entry of its
  // own, and going back from it is offered to the game, which closes a panel or pauses a round and keeps
  // the player; on the title's menu nothing is asked and the browser goes back as it would.
  function backButtonAsBackKey() {
    let armed = false;
    const arm = () => {
      if (armed || !ready) return;
      history.pushState({ loopburst: 'back' }, '');
      armed = true;
    };
    // First on a touch or a key: browsers keep an entry made with the player's gesture.
    for (const type of ['pointerdown', 'keydown'])
      window.addEventListener(type, arm, { capture: true, passive: true });
    window.addEventListener('popstate', () => {
      if (!armed) return;  // an entry that is not ours
      armed = false;
      if (ready && Module._lb_web_back()) arm();
      else history.back();
    });
  }

  // Where frames come slowly (a software renderer, a weak phone), the drawing buffer gets fewer pixels per
  // CSS pixel, a step at a time, and the browser scales the picture up: the frames keep up and the page
  // stays responsive. The game keeps laying itself out for the screen's own pixels; only the drawing is
  // coarser. The game's canvas takes its size from the page's pixel ratio when the window is resized.
  // Tests and tools that compare pictures set window.LoopBurstFullResolution to keep every pixel.
  function renderScaleFollowsTheFrames() {
    if (window.LoopBurstFullResolution) return;
    const SETTLE = 10, SAMPLE = 20, SLOW_MS = 24;  // frames to skip, frames to judge by, a slow frame
    const STEP = 0.7;  // each step draws half the pixels of the one before
    let ratio = nativeRatio, last = 0, seen = 0, gaps = [];
    const watch = (t) => {
      if (last && ++seen > SETTLE) gaps.push(t - last);
      last = t;
      if (gaps.length >= SAMPLE) {
        gaps.sort((a, b) => a - b);
        const slow = gaps[gaps.length >> 1] > SLOW_MS;
        gaps = [];
        seen = 0;
        last = 0;
        if (!slow || ratio <= 1) return;
        ratio = Math.max(1, ratio * STEP);
        window.devicePixelRatio = ratio;
        window.LoopBurst.renderRatio = window.devicePixelRatio;
        window.dispatchEvent(new Event('resize'));
      }
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  }

  // After a turn or a resize the screen is measured again and the game lays itself out for it; a phone on
  // its side is asked to turn back (and a round pauses) instead.
  function followTheScreen() {
    let queued = false, wasTurned = false;
    const apply = () => {
      queued = false;
      const now = turned();
      document.documentElement.classList.toggle('turned', now);
      if (now && !wasTurned && ready) Module._lb_web_pause();
      wasTurned = now;
      if (now || !ready) return;
      const m = measureScreen();
      const s = m.safe || [0, 0, 0, 0];
      Module._lb_web_screen(m.w, m.h, s[0], s[1], s[2], s[3]);
    };
    const later = () => { if (!queued) { queued = true; requestAnimationFrame(apply); } };
    window.addEventListener('resize', later);
    window.addEventListener('orientationchange', later);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', later);
    apply();
  }

  // Once the program runs (its options read, its first frame drawn).
  function running() {
    setPageLanguage(Module.ccall('lb_web_language', 'string'));
    followTheScreen();
    musicOnceTheTitleIsUp();
    renderScaleFollowsTheFrames();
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
        if (window.LoopBurst.frame() > 0) {
          window.LoopBurst.firstFrameAt = performance.now();
          running();
        } else {
          requestAnimationFrame(watch);
        }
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
    musicAt: null,       // ms from the page's navigation to the start of the music's download
    musicFrame: null,    // the frame it started in
    musicReadyAt: null,  // ... and to the last track written into the game's folder
    renderRatio: null,   // the drawing buffer's pixels per CSS pixel once lowered for slow frames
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

  setPageLanguage(guessLanguage());
  document.documentElement.classList.toggle('turned', turned());
  backButtonAsBackKey();

  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('LoopBurst: offline play is off', e));
    });
  }
})();
