// The page around the game: turns the query string into the program's options, measures the screen and
// its safe area (and again after a turn or a resize), keeps the data folder (localStorage and IndexedDB),
// makes the sound effects in a worker, brings the music in once the title is up, shows the loading bar,
// starts the sound on the first touch or key, silences it and tells the game when the page is hidden,
// frozen or closed, keeps the trace in a bounded buffer, turns the phone's back button into the game's
// back key, asks for the phone to be held upright, and offers window.LoopBurst to tests and tools.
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
      if (key === 'trace-limit') continue;  // the page's own (traceOptions)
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

  // &trace[=FILE] and &trace-limit=BYTES: the trace's file and how much of it the page keeps.
  const TRACE_LIMIT = 4 << 20;
  function traceOptions(search) {
    const q = new URLSearchParams(search);
    if (!q.has('trace')) return null;
    const limit = Math.floor(Number(q.get('trace-limit')));
    return { path: q.get('trace') || TRACE_FILE, limit: limit >= 4096 ? limit : TRACE_LIMIT };
  }
  const traceFile = traceOptions(location.search);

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
  // first touch, click or key (unless the page is away or the game has its sound stopped). Each asks for
  // Web Audio's lowest latency, so a tap is answered at once.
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
    if (pageAway || (ready && !Module._lb_web_sound_wanted())) return;
    for (const ctx of audioContexts) if (ctx.state === 'suspended') ctx.resume();
  }
  for (const type of ['pointerdown', 'touchend', 'mousedown', 'keydown'])
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });

  // No pinch-zoom, double-tap zoom or pull-to-refresh while playing.
  const stop = (e) => { if (e.cancelable) e.preventDefault(); };
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('gesturestart', stop, { passive: false });
  document.addEventListener('dblclick', stop, { passive: false });

  // The page out of sight (another tab or app in front, the screen off), frozen by the browser, or being
  // closed: every audio context stops at once, the data folder is flushed, and the game is told now,
  // outside its frames, which the browser no longer runs; a round in play then pauses as it does when a
  // window loses focus. Back in sight, the sound comes back where the game's own state has it.
  let pageAway = false;
  function leavePage(why) {
    for (const ctx of audioContexts) if (ctx.state === 'running') ctx.suspend();
    flushDataFolder();
    pageAway = true;
    // Told each time (hidden, then frozen, say); the game counts one loss of focus.
    if (ready) Module.ccall('lb_web_page_away', 'number', ['number', 'string'], [1, why]);
  }
  function returnToPage(why) {
    if (!pageAway || document.visibilityState === 'hidden') return;
    pageAway = false;
    if (ready && !Module.ccall('lb_web_page_away', 'number', ['number', 'string'], [0, why])) return;
    for (const ctx of audioContexts) if (ctx.state === 'suspended') ctx.resume();
  }
  function watchPageLife() {
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') leavePage('hidden');
      else returnToPage('visible');
    });
    document.addEventListener('freeze', () => leavePage('frozen'));
    document.addEventListener('resume', () => returnToPage('resumed'));
    window.addEventListener('pagehide', () => leavePage('closed'));
    window.addEventListener('pageshow', (e) => { if (e.persisted) returnToPage('restored'); });
  }
  watchPageLife();

  // The trace goes to a device of the page's, a buffer of at most `limit` bytes: when a write would pass
  // it, the oldest whole lines go (down to three quarters of it), and the trace then starts with a line
  // saying how much went: {"frame":F,"event":"trace_dropped","lines":N,"bytes":B}, F being the frame of
  // the first line kept.
  const traceBuffer = { on: false, data: new Uint8Array(0), length: 0, limit: 0, droppedLines: 0,
    droppedBytes: 0, skipping: false };
  function countLines(bytes) {
    let n = 0;
    for (let i = bytes.indexOf(10); i >= 0; i = bytes.indexOf(10, i + 1)) ++n;
    return n;
  }
  function dropTrace(bytes) {
    traceBuffer.droppedBytes += bytes.length;
    traceBuffer.droppedLines += countLines(bytes);
  }
  function traceAppend(bytes) {
    const t = traceBuffer;
    if (t.skipping) {  // the rest of a line whose start was dropped
      const nl = bytes.indexOf(10);
      dropTrace(bytes.subarray(0, nl < 0 ? bytes.length : nl + 1));
      if (nl < 0) return;
      t.skipping = false;
      bytes = bytes.subarray(nl + 1);
    }
    if (t.length + bytes.length > t.limit) {
      // Cut after the first line end at or past `from`, in what is kept or in what comes.
      const from = Math.max(0, t.length + bytes.length - (t.limit * 3 >> 2) - 1);
      const kept = t.data.subarray(0, t.length);
      let nl = from < t.length ? kept.indexOf(10, from) : -1;
      if (nl >= 0) {
        dropTrace(kept.subarray(0, nl + 1));
        t.data.copyWithin(0, nl + 1, t.length);
        t.length -= nl + 1;
      } else {
        dropTrace(kept);
        t.length = 0;
        nl = bytes.indexOf(10, Math.max(0, from - kept.length));
        dropTrace(bytes.subarray(0, nl < 0 ? bytes.length : nl + 1));
        if (nl < 0) { t.skipping = true; return; }
        bytes = bytes.subarray(nl + 1);
      }
    }
    if (t.length + bytes.length > t.data.length) {
      const grown = new Uint8Array(Math.min(t.limit, Math.max(t.data.length * 2, t.length + bytes.length, 65536)));
      grown.set(t.data.subarray(0, t.length));
      t.data = grown;
    }
    t.data.set(bytes, t.length);
    t.length += bytes.length;
  }
  function traceText() {
    const t = traceBuffer;
    const text = new TextDecoder().decode(t.data.subarray(0, t.length));
    if (!t.droppedBytes) return text;
    const first = /^\{"frame":(\d+)/.exec(text);
    return JSON.stringify({ frame: first ? Number(first[1]) : 0, event: 'trace_dropped',
      lines: t.droppedLines, bytes: t.droppedBytes }) + '\n' + text;
  }
  function makeTraceDevice(path, limit) {
    const FS = Module.FS, device = FS.makedev(200, 0);
    FS.registerDevice(device, {
      open(stream) {
        stream.seekable = false;
        if ((stream.flags & 3) !== 0) Object.assign(traceBuffer, { length: 0, droppedLines: 0, droppedBytes: 0, skipping: false });
      },
      close() {},
      read() { return 0; },
      write(stream, buffer, offset, length) {
        traceAppend(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length));
        return length;
      },
    });
    try {
      FS.mkdev(path, 0o644, device);
      traceBuffer.on = true;
      traceBuffer.limit = limit;
    } catch (e) {
      console.warn('LoopBurst: the trace ' + path + ' is a plain file, kept whole', e);
    }
  }

  function setProgress(done, total, text) {
    fill.style.width = (total > 0 ? Math.round(100 * done / total) : 0) + '%';
    if (text) statusText.textContent = text;
  }

  // The data folder (save, records, options) lives in memory while the game runs. Every commit the game
  // makes calls persistData before the game's write returns, and the whole folder (a few small files) is
  // kept twice at once: a copy in localStorage, written there and then, so the commit holds from the
  // moment the game counts it as saved; and IndexedDB, in one transaction per commit that replaces the
  // stored folder as a whole, so it holds one commit's folder or the one before, never a mix. A load
  // takes whichever copy is newer (the localStorage one when a reload came before IndexedDB finished).
  // The database keeps the layout of the runtime's IDBFS, which earlier pages used, so stored data
  // carries over both ways.
  const DB_NAME = DATA_DIR, DB_VERSION = 21, DB_STORE = 'FILE_DATA';
  const MIRROR_KEY = 'loopburst-data';
  const MIRROR_MAX = 1 << 20;  // characters; a larger folder is kept in IndexedDB alone
  const DB_OPEN_WAIT_MS = 5000;  // a database that takes longer to open does not hold up the start
  const storage = {
    db: null, seq: 0, commits: 0, stored: 0, failed: 0, inFlight: 0, mirrored: 0, loadedFrom: null,
    signature: '', transaction: null, warned: {},
  };
  function warnOnce(what, detail) {
    if (storage.warned[what]) return;
    storage.warned[what] = true;
    console.warn('LoopBurst: ' + what, detail === undefined ? '' : detail);
  }

  // The folder now: path -> {timestamp, mode, contents (files only)}; each folder before what is in it.
  function dataSnapshot() {
    const FS = Module.FS, entries = new Map();
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const st = FS.lstat(path);
        if (FS.isDir(st.mode)) {
          entries.set(path, { timestamp: st.mtime, mode: st.mode });
          walk(path);
        } else if (FS.isFile(st.mode)) {
          entries.set(path, { timestamp: st.mtime, mode: st.mode, contents: FS.readFile(path) });
        }
      }
    };
    walk(DATA_DIR);
    return entries;
  }
  function signatureOf(entries) {
    let text = '';
    for (const [path, e] of entries)
      text += path + ':' + e.timestamp.getTime() + ':' + (e.contents ? e.contents.length : -1) + '\n';
    return text;
  }

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  function fromBase64(text) {
    const raw = atob(text), bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  function writeMirror(seq, entries) {
    const files = {};
    for (const [path, e] of entries) {
      files[path] = { t: e.timestamp.getTime(), mode: e.mode };
      if (e.contents) files[path].data = toBase64(e.contents);
    }
    try {
      const text = JSON.stringify({ seq, files });
      if (text.length > MIRROR_MAX) throw new Error(text.length + ' characters');
      localStorage.setItem(MIRROR_KEY, text);
      ++storage.mirrored;
      return true;
    } catch (e) {
      // A copy that is not the newest must never be taken at a load.
      try { localStorage.removeItem(MIRROR_KEY); } catch (e2) { /* no localStorage at all */ }
      warnOnce('the data folder has no quick copy; a reload right after a save may bring back the one ' +
        'before', e);
      return false;
    }
  }
  // The copy in localStorage: {seq, entries} or null. Anything malformed is passed over.
  function readMirror() {
    let text = null;
    try { text = localStorage.getItem(MIRROR_KEY); } catch (e) { return null; }
    if (!text) return null;
    try {
      const m = JSON.parse(text);
      if (!m || typeof m.seq !== 'number' || !m.files || typeof m.files !== 'object') throw new Error('no folder');
      const entries = new Map();
      for (const [path, f] of Object.entries(m.files)) {
        if (!path.startsWith(DATA_DIR + '/') || path.includes('/../') || typeof f.mode !== 'number' ||
            typeof f.t !== 'number')
          throw new Error('a bad entry ' + path);
        const e = { timestamp: new Date(f.t), mode: f.mode };
        if (typeof f.data === 'string') e.contents = fromBase64(f.data);
        else if (!Module.FS.isDir(f.mode)) throw new Error('a file without contents ' + path);
        entries.set(path, e);
      }
      return { seq: m.seq, entries };
    } catch (e) {
      warnOnce('the quick copy of the data folder is unreadable and is passed over', e);
      return null;
    }
  }

  function openDatabase(done) {
    let answered = false;
    const answer = (db) => {
      if (answered) {
        // Opened after the start went on without it: it takes the folder as it is now.
        if (db) { storage.db = db; storeInDatabase(storage.seq, dataSnapshot()); }
        return;
      }
      answered = true;
      done(db);
    };
    let req;
    try {
      req = indexedDB.open(DB_NAME, DB_VERSION);
    } catch (e) {
      warnOnce('no IndexedDB here', e);
      return answer(null);
    }
    const timer = setTimeout(() => {
      warnOnce('IndexedDB is slow to open; the game starts from the quick copy');
      answer(null);
    }, DB_OPEN_WAIT_MS);
    req.onupgradeneeded = () => {
      const db = req.result, tx = req.transaction;
      const store = db.objectStoreNames.contains(DB_STORE) ? tx.objectStore(DB_STORE) : db.createObjectStore(DB_STORE);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onsuccess = () => {
      clearTimeout(timer);
      const db = req.result;
      // Another tab's newer page may need the database to itself.
      db.onversionchange = () => { db.close(); if (storage.db === db) storage.db = null; };
      answer(db);
    };
    req.onerror = (e) => {
      clearTimeout(timer);
      e.preventDefault();
      warnOnce('IndexedDB could not be opened', req.error);
      answer(null);
    };
  }
  function readDatabase(db, done) {
    const entries = new Map();
    if (!db) return done(entries);
    try {
      const tx = db.transaction([DB_STORE], 'readonly'), store = tx.objectStore(DB_STORE);
      const keys = store.getAllKeys(), values = store.getAll();
      tx.oncomplete = () => {
        for (let i = 0; i < keys.result.length; ++i) {
          const path = keys.result[i], e = values.result[i];
          if (typeof path !== 'string' || !path.startsWith(DATA_DIR + '/') || !e || typeof e.mode !== 'number')
            continue;
          if (!Module.FS.isDir(e.mode) && !(e.contents instanceof Uint8Array)) continue;
          entries.set(path, e);
        }
        done(entries);
      };
      tx.onabort = () => { warnOnce('the stored data folder could not be read', tx.error); done(entries); };
    } catch (e) {
      warnOnce('the stored data folder could not be read', e);
      done(entries);
    }
  }
  function storeInDatabase(seq, entries) {
    const db = storage.db;
    if (!db) return;
    let tx;
    try {
      // Strict: complete only once on the disk, not merely handed to the system.
      tx = db.transaction([DB_STORE], 'readwrite', { durability: 'strict' });
      const store = tx.objectStore(DB_STORE);
      store.clear();
      for (const [path, e] of entries) store.put(Object.assign({ seq }, e), path);
    } catch (e) {
      ++storage.failed;
      warnOnce('the data folder could not be stored in IndexedDB', e);
      return;
    }
    ++storage.inFlight;
    storage.transaction = tx;
    const end = () => { --storage.inFlight; if (storage.transaction === tx) storage.transaction = null; };
    tx.oncomplete = () => { end(); storage.stored = Math.max(storage.stored, seq); };
    tx.onabort = () => {
      end();
      ++storage.failed;
      warnOnce('the data folder could not be stored in IndexedDB', tx.error);
    };
    // Committed now rather than when this task ends (a closing page may not see it end).
    if (tx.commit) tx.commit();
  }

  function writeFolder(entries) {
    const FS = Module.FS;
    for (const path of [...entries.keys()].sort()) {
      const e = entries.get(path);
      try {
        if (FS.isDir(e.mode)) FS.mkdirTree(path, e.mode);
        else FS.writeFile(path, e.contents);
        FS.chmod(path, e.mode);
        FS.utime(path, e.timestamp.getTime(), e.timestamp.getTime());
      } catch (err) {
        warnOnce('a stored data file could not be restored', path);
      }
    }
  }
  function loadDataFolder(done) {
    Module.FS.mkdirTree(DATA_DIR);
    openDatabase((db) => {
      storage.db = db;
      readDatabase(db, (stored) => {
        let storedSeq = 0;
        for (const e of stored.values()) storedSeq = Math.max(storedSeq, typeof e.seq === 'number' ? e.seq : 0);
        const mirror = readMirror();
        const fromMirror = mirror !== null && mirror.seq > storedSeq;
        writeFolder(fromMirror ? mirror.entries : stored);
        storage.loadedFrom = fromMirror ? 'localStorage' : stored.size ? 'IndexedDB' : 'nothing';
        storage.seq = Math.max(storedSeq, mirror ? mirror.seq : 0);
        storage.stored = storedSeq;
        const now = dataSnapshot();
        storage.signature = signatureOf(now);
        if (fromMirror) storeInDatabase(storage.seq, now);  // IndexedDB catches up
        done();
      });
    });
  }

  // A commit: the game replaced a file of the folder (Files::WriteAtomic, AppendLine).
  function persistData() {
    let entries;
    try {
      entries = dataSnapshot();
    } catch (e) {  // never thrown back into the game's write
      warnOnce('the data folder could not be read to be kept', e);
      return;
    }
    storage.seq = Math.max(storage.seq + 1, Date.now());
    ++storage.commits;
    storage.signature = signatureOf(entries);
    writeMirror(storage.seq, entries);
    storeInDatabase(storage.seq, entries);
  }
  // The page is going (or may be discarded): anything the folder holds that was not committed yet (a file
  // moved aside, say) is committed now, and IndexedDB is asked to finish what it has.
  function flushDataFolder() {
    if (!ready) return;
    try {
      if (signatureOf(dataSnapshot()) !== storage.signature) persistData();
      if (storage.transaction && storage.transaction.commit) storage.transaction.commit();
    } catch (e) { /* committed already, or the page is past saving */ }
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
      Module.ENV.LOOPBURST_ASSETS = '/assets';  // the asset package and the sound made or decoded here
      Module.addRunDependency('data');
      loadDataFolder(() => Module.removeRunDependency('data'));
      if (traceFile) makeTraceDevice(traceFile.path, traceFile.limit);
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
      if (traceBuffer.on) return traceText();
      try { return Module.FS.readFile(traceFile ? traceFile.path : TRACE_FILE, { encoding: 'utf8' }); } catch (e) { return ''; }
    },
    // Every audio context the game made: its state and its clock (s).
    audio() { return audioContexts.map((ctx) => ({ state: ctx.state, time: ctx.currentTime })); },
    // How the data folder is kept: commits made, the last stored in IndexedDB (`stored` holds its number,
    // as `seq` the last made), transactions under way, and where the folder came from at the load
    // ("IndexedDB", "localStorage" or "nothing"; null until it is loaded).
    storage() {
      const { seq, commits, stored, failed, inFlight, mirrored, loadedFrom } = storage;
      return { seq, commits, stored, failed, inFlight, mirrored, loadedFrom };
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
