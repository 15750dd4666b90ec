// The page's half of the web backend: it translates what the browser reports (keys, pads,
// focus, the end of a tune) into the game's events and shows and plays what the game hands
// out (frames, effects, tunes, messages). It decides nothing the game can observe.
//
// Loaded before the game's module; the page sets Module.web = createDaubrixWeb(options).
'use strict';

// eslint-disable-next-line no-unused-vars
function createDaubrixWeb(options) {
  // The game's event kinds (platform::EventKind) and pad controls (platform::PadControl).
  const Kind = {
    Close: 0, FocusLost: 1, FocusGained: 2, KeyDown: 3, KeyUp: 4, PadAdded: 5, PadRemoved: 6,
    PadButtonDown: 7, PadButtonUp: 8, PadAxis: 9, Expose: 10, TuneEnded: 11,
  };
  const Pad = { A: 0, B: 1, X: 2, Y: 3, Back: 4, Start: 5, Up: 6, Down: 7, Left: 8, Right: 9 };
  const AxisMax = 65535;

  // The key's place (KeyboardEvent.code) as the game's key code: the classic PC scan codes,
  // extended keys above 128.
  const keyCodes = {
    Escape: 1, Digit1: 2, Digit2: 3, Digit3: 4, Digit4: 5, Digit5: 6, Digit6: 7, Digit7: 8,
    Digit8: 9, Digit9: 10, Digit0: 11, Minus: 12, Equal: 13, Backspace: 14, Tab: 15,
    KeyQ: 16, KeyW: 17, KeyE: 18, KeyR: 19, KeyT: 20, KeyY: 21, KeyU: 22, KeyI: 23, KeyO: 24,
    KeyP: 25, BracketLeft: 26, BracketRight: 27, Enter: 28, ControlLeft: 29,
    KeyA: 30, KeyS: 31, KeyD: 32, KeyF: 33, KeyG: 34, KeyH: 35, KeyJ: 36, KeyK: 37, KeyL: 38,
    Semicolon: 39, Quote: 40, Backquote: 41, ShiftLeft: 42, Backslash: 43,
    KeyZ: 44, KeyX: 45, KeyC: 46, KeyV: 47, KeyB: 48, KeyN: 49, KeyM: 50,
    Comma: 51, Period: 52, Slash: 53, ShiftRight: 54, NumpadMultiply: 55, AltLeft: 56,
    Space: 57, CapsLock: 58, F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66,
    F9: 67, F10: 68, NumLock: 69, ScrollLock: 70, Numpad7: 71, Numpad8: 72, Numpad9: 73,
    NumpadSubtract: 74, Numpad4: 75, Numpad5: 76, Numpad6: 77, NumpadAdd: 78, Numpad1: 79,
    Numpad2: 80, Numpad3: 81, Numpad0: 82, NumpadDecimal: 83, F11: 87, F12: 88,
    NumpadEnter: 156, ControlRight: 157, NumpadDivide: 181, AltRight: 184,
    Home: 199, ArrowUp: 200, PageUp: 201, ArrowLeft: 203, ArrowRight: 205, End: 207,
    ArrowDown: 208, PageDown: 209, Insert: 210, Delete: 211,
  };
  // Keys the browser keeps for itself (reload, full screen, the developer tools): the game
  // still sees them, the browser still acts on them.
  const browserKeys = new Set(['F1', 'F3', 'F5', 'F6', 'F7', 'F11', 'F12']);

  const canvas = options.canvas;
  // WebGL draws the 8-bit frame through the palette on the graphics card; without it the
  // module converts the frame itself and the page copies it in with putImageData.
  const indexed = options.noWebGL ? null : createIndexedRenderer(canvas);
  const context2d = indexed ? null : canvas.getContext('2d', { alpha: false });
  let module = null;      // the Emscripten module, once it runs
  let platform = 0;       // the module's web platform, which the page's events go to
  let live = false;       // the page's input reaches the game
  let inputOpen = false;
  let imageData = null;
  let focused = document.hasFocus();
  let swallowEnterUp = false;
  let ended = false;      // the game has ended: the keys are the page's again (its buttons)
  const held = new Set(); // game key codes down, to let go of them when the focus goes
  const hubLinks = new Map(); // the module's links to the hub, by number
  let hubLinkCount = 0;

  function post(kind, fields) {
    if (!module || !platform) return;
    const f = fields || {};
    module._daubrix_web_event(platform, kind, f.key || 0, f.repeat ? 1 : 0, f.system ? 1 : 0, f.typed || 0,
      f.pad || 0, f.control || 0, f.value || 0);
  }

  // ---- keyboard --------------------------------------------------------------------------
  function typedOf(event) {
    // The printable character the player's layout puts on the key.
    if (event.key.length !== 1) return 0;
    const c = event.key.charCodeAt(0);
    return c >= 0x20 && c < 0x7f ? c : 0;
  }

  function onKeyDown(event) {
    if (ended) return;
    options.onGesture();
    // Alt+Enter is the page's own: full screen and back. The game never sees it.
    if ((event.code === 'Enter' || event.code === 'NumpadEnter') && event.altKey) {
      event.preventDefault();
      if (!event.repeat) options.toggleFullScreen();
      swallowEnterUp = true;
      return;
    }
    const key = keyCodes[event.code];
    if (!key) return;
    if (!browserKeys.has(event.code)) event.preventDefault();
    if (!live || !inputOpen) return;
    held.add(key);
    post(Kind.KeyDown, { key, repeat: event.repeat, system: event.altKey, typed: typedOf(event) });
  }

  function onKeyUp(event) {
    if (ended) return;
    if ((event.code === 'Enter' || event.code === 'NumpadEnter') && swallowEnterUp) {
      swallowEnterUp = false;
      event.preventDefault();
      return;
    }
    const key = keyCodes[event.code];
    if (!key) return;
    if (!browserKeys.has(event.code)) event.preventDefault();
    if (!live || !inputOpen) return;
    held.delete(key);
    post(Kind.KeyUp, { key });
  }

  // ---- focus -----------------------------------------------------------------------------
  function setFocus(now) {
    if (now === focused) return;
    focused = now;
    if (!live) return;
    if (!now) held.clear();
    post(now ? Kind.FocusGained : Kind.FocusLost);
  }

  // ---- pads: the Gamepad API, read once an animation frame -------------------------------
  const pads = new Map(); // gamepad index -> { buttons: [bool...], axes: [int, int] }
  // The standard mapping's buttons as the game's controls; a pad without it gives its
  // first four buttons as A, B, X and Y, as a plain joystick does on the desktop.
  const standardButtons = [[0, Pad.A], [1, Pad.B], [2, Pad.X], [3, Pad.Y], [8, Pad.Back],
    [9, Pad.Start], [12, Pad.Up], [13, Pad.Down], [14, Pad.Left], [15, Pad.Right]];
  const plainButtons = [[0, Pad.A], [1, Pad.B], [2, Pad.X], [3, Pad.Y]];

  function axisPosition(v) {
    const p = Math.round((Math.max(-1, Math.min(1, v || 0)) + 1) * AxisMax / 2);
    return Math.max(0, Math.min(AxisMax, p));
  }

  function readPad(gamepad) {
    const map = gamepad.mapping === 'standard' ? standardButtons : plainButtons;
    const buttons = new Array(Pad.Right + 1).fill(false);
    for (const [index, control] of map) {
      const b = gamepad.buttons[index];
      if (b) buttons[control] = typeof b === 'object' ? b.pressed : b === 1.0;
    }
    return { buttons, axes: [axisPosition(gamepad.axes[0]), axisPosition(gamepad.axes[1])] };
  }

  function pollPads() {
    if (!live || !inputOpen || !navigator.getGamepads) return;
    const seen = new Set();
    for (const gamepad of navigator.getGamepads()) {
      if (!gamepad || !gamepad.connected) continue;
      seen.add(gamepad.index);
      const pad = gamepad.index + 1;
      const now = readPad(gamepad);
      const before = pads.get(gamepad.index);
      if (!before) {
        // How it stands when plugged in: a stick already pushed or a button already held.
        post(Kind.PadAdded, { pad });
        post(Kind.PadAxis, { pad, control: 0, value: now.axes[0] });
        post(Kind.PadAxis, { pad, control: 1, value: now.axes[1] });
        now.buttons.forEach((down, control) => { if (down) post(Kind.PadButtonDown, { pad, control }); });
      } else {
        for (let a = 0; a < 2; ++a)
          if (now.axes[a] !== before.axes[a]) post(Kind.PadAxis, { pad, control: a, value: now.axes[a] });
        now.buttons.forEach((down, control) => {
          if (down !== before.buttons[control]) post(down ? Kind.PadButtonDown : Kind.PadButtonUp, { pad, control });
        });
      }
      pads.set(gamepad.index, now);
    }
    for (const index of [...pads.keys()]) {
      if (seen.has(index)) continue;
      pads.delete(index);
      post(Kind.PadRemoved, { pad: index + 1 });
    }
  }

  // ---- sound: one voice an effect, a replay cuts it --------------------------------------
  let audio = null;
  let master = null;
  let effectsGain = null, musicGain = null;
  const volume = { effects: 1, music: 1 };
  const voices = [];      // AudioBuffer per voice
  const sounding = [];    // the source playing on each voice
  function audioContext() {
    if (audio) return audio;
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return null;
    audio = new AC();
    master = audio.createGain();
    master.connect(audio.destination);
    effectsGain = audio.createGain();
    effectsGain.gain.value = volume.effects;
    effectsGain.connect(master);
    musicGain = audio.createGain();
    musicGain.gain.value = volume.music;
    musicGain.connect(master);
    return audio;
  }

  function soundOpen() { return audioContext() !== null; }
  function soundClose() { voices.length = 0; sounding.forEach((s) => s && s.stop()); sounding.length = 0; }

  function createVoice(voice, samples) {
    // 8-bit unsigned mono at 22050 per second; the context resamples as it plays.
    const buffer = audio.createBuffer(1, samples.length, 22050);
    const out = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; ++i) out[i] = (samples[i] - 128) / 128;
    voices[voice] = buffer;
  }
  function destroyVoice(voice) { stopVoice(voice); voices[voice] = null; }
  function stopVoice(voice) {
    const s = sounding[voice];
    sounding[voice] = null;
    if (s) { try { s.stop(); } catch (e) { /* already ended */ } }
  }
  function playVoice(voice) {
    // Until the player's first gesture the browser keeps the sound off: nothing queues up.
    if (!audio || audio.state !== 'running' || !voices[voice]) return;
    stopVoice(voice);
    const source = audio.createBufferSource();
    source.buffer = voices[voice];
    source.connect(effectsGain);
    source.onended = () => { if (sounding[voice] === source) sounding[voice] = null; };
    sounding[voice] = source;
    source.start();
  }

  // ---- tunes: rendered from the MIDI files when the page was built -----------------------
  const tuneBuffers = new Map();   // name -> Promise<AudioBuffer>
  const tune = { name: null, lengthS: 0, source: null, startedAt: 0, offset: 0, wanted: false, pass: 0 };
  function tuneUrl(name) { return options.tuneFolder + name.replace(/\.mid$/i, options.tuneExtension); }
  function fetchTune(name) {
    if (!tuneBuffers.has(name)) {
      tuneBuffers.set(name, fetch(tuneUrl(name))
        .then((r) => { if (!r.ok) throw new Error(r.status); return r.arrayBuffer(); })
        .then((bytes) => audio.decodeAudioData(bytes))
        .catch((e) => { console.warn('daubrix: no tune ' + name + ': ' + e); return null; }));
    }
    return tuneBuffers.get(name);
  }
  function tuneOpen(name, lengthMs) {
    tuneClose();
    if (!audio || !options.tunes.includes(name)) return false;
    tune.name = name;
    tune.lengthS = lengthMs > 0 ? lengthMs / 1000 : 0;
    tune.offset = 0;
    fetchTune(name);
    return true;
  }
  function startPass() {
    const pass = ++tune.pass;
    fetchTune(tune.name).then((buffer) => {
      if (!buffer || pass !== tune.pass || !tune.wanted) return;
      const length = tune.lengthS > 0 ? Math.min(tune.lengthS, buffer.duration) : buffer.duration;
      if (tune.offset >= length) tune.offset = 0;
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(musicGain);
      // The pass ends where the MIDI file ends, not after the synthesiser rang out.
      source.onended = () => {
        if (tune.source !== source) return; // stopped, closed or restarted meanwhile
        tune.source = null;
        tune.wanted = false;
        if (live) post(Kind.TuneEnded);
      };
      tune.source = source;
      tune.startedAt = audio.currentTime - tune.offset;
      source.start(0, tune.offset, length - tune.offset);
    });
  }
  function silence() {
    const s = tune.source;
    tune.source = null;
    tune.pass += 1;
    if (s) { try { s.stop(); } catch (e) { /* ended */ } }
  }
  function tunePlay(fromStart) {
    if (!tune.name) return;
    if (tune.source) {
      if (!fromStart) return;
      silence();
    }
    if (fromStart) tune.offset = 0;
    tune.wanted = true;
    startPass();
  }
  function tuneStop() {
    if (tune.source) tune.offset = audio.currentTime - tune.startedAt;
    tune.wanted = false;
    silence();
  }
  function tuneClose() {
    tune.wanted = false;
    silence();
    tune.name = null;
    tune.offset = 0;
  }

  // ---- the frame -------------------------------------------------------------------------
  function presentIndexed(heap, pixels, pitch, width, height, palette) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    indexed.draw(new Uint8Array(heap.buffer, pixels, pitch * (height - 1) + width), pitch, width, height,
                 palette ? new Uint8Array(heap.buffer, palette, 1024) : null);
    options.onFrame();
  }
  // parts: the changed rectangles of the frame (left, top, width, height, four numbers each),
  // or null when all of it is new.
  function present(heap, pointer, width, height, parts) {
    if (indexed) {
      // Only ever the black first picture: every frame after it comes 8-bit.
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      indexed.clear(width, height);
      options.onFrame();
      return;
    }
    if (!imageData || imageData.data.buffer !== heap.buffer || imageData.data.byteOffset !== pointer ||
        imageData.width !== width || imageData.height !== height) {
      canvas.width = width;
      canvas.height = height;
      imageData = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, width * height * 4), width, height);
      parts = null;  // a new canvas holds nothing yet
    }
    if (!parts) {
      context2d.putImageData(imageData, 0, 0);
    } else {
      for (let i = 0; i < parts.length; i += 4)
        context2d.putImageData(imageData, 0, 0, parts[i], parts[i + 1], parts[i + 2], parts[i + 3]);
    }
    options.onFrame();
  }

  // ---- storage: the ranking and settings files in the browser's storage -----------------
  function storageKey(name) { return options.storagePrefix + name; }
  function loadFile(name) {
    try { return window.localStorage.getItem(storageKey(name)); } catch (e) { return null; }
  }
  function storeFile(name, text) {
    try {
      window.localStorage.setItem(storageKey(name), text);
    } catch (e) {
      const what = name === 'daubrix.conf' ? 'The settings' : 'The ranking table';
      options.onMessage('Daubrix', what + ' could not be kept in this browser: ' + e.message);
    }
  }

  // Bytes (the replays), base64-coded under their keys.
  function storedNames(prefix) {
    const names = [];
    try {
      const full = storageKey(prefix);
      for (let i = 0; i < window.localStorage.length; ++i) {
        const key = window.localStorage.key(i);
        if (key && key.startsWith(full)) names.push(key.slice(full.length));
      }
    } catch (e) { /* no storage: no replays kept */ }
    return names;
  }
  function storeBytes(name, bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    try {
      window.localStorage.setItem(storageKey(name), btoa(text));
      return true;
    } catch (e) {
      return false;
    }
  }
  function loadBytes(name) {
    const text = loadFile(name);
    if (text === null) return null;
    try {
      const raw = atob(text);
      const bytes = new Uint8Array(raw.length);
      for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
      return bytes;
    } catch (e) {
      return null;
    }
  }
  function removeStored(name) {
    try { window.localStorage.removeItem(storageKey(name)); } catch (e) { /* nothing kept */ }
  }

  // A replay file the page was given, until the game takes it.
  let givenReplay = null, givenName = '';
  // The game the module made (its handle goes back with every call into it).
  let game = 0;
  function giveReplay(name, bytes, stepped) {
    if (!module || !game) return 1;
    givenReplay = bytes;
    givenName = name;
    return stepped ? module._daubrix_stepped_watch_given_replay(game) : module._daubrix_watch_given_replay(game);
  }

  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', onKeyUp);
  window.addEventListener('blur', () => setFocus(false));
  window.addEventListener('focus', () => setFocus(true));
  document.addEventListener('visibilitychange', () => setFocus(document.visibilityState === 'visible' && document.hasFocus()));
  window.addEventListener('pointerdown', () => options.onGesture());

  return {
    attach(m) { module = m; },
    resumeSound() { if (audio && audio.state !== 'running') audio.resume(); },
    present,
    presentIndexed,
    renderer: () => (indexed ? 'webgl' : '2d'),
    // Whether frames come as they are, 8-bit, for the page to draw through the palette.
    drawsIndexed: (pitch, width) => !!indexed && indexed.takes(pitch, width),
    message: (caption, text) => options.onMessage(caption, text),
    showCursor: (show) => { canvas.style.cursor = show ? 'auto' : 'none'; },
    hide: () => options.onHide(),
    setTitle: (title) => { document.title = title; },
    // 0 to 100, as the game's settings give them.
    setEffectsVolume(percent) {
      volume.effects = Math.max(0, Math.min(100, percent)) / 100;
      if (effectsGain) effectsGain.gain.value = volume.effects;
    },
    setMusicVolume(percent) {
      volume.music = Math.max(0, Math.min(100, percent)) / 100;
      if (musicGain) musicGain.gain.value = volume.music;
    },
    soundOpen, soundClose, createVoice, destroyVoice, playVoice, stopVoice,
    tuneOpen, tunePlay, tuneStop, tuneClose,
    singleInstance: () => options.singleInstance,
    secondCopy: () => options.onSecondCopy(),
    // The module's objects, which the page hands back with each call into it.
    game: 0,
    gameMade(handle) { this.game = handle; game = handle; },
    platformMade(handle) { platform = handle; },
    setLive(on) { live = on; focused = document.hasFocus(); },
    inputOpen(open) { inputOpen = open; if (!open) pads.clear(); },
    pollPads,
    loadFile, storeFile, storageKey, storedNames, storeBytes, loadBytes, removeStored,
    giveReplay,
    takeGivenReplay() { const b = givenReplay; givenReplay = null; return b; },
    givenReplayName: () => givenName,
    // The game now plays a replay (or a match of its own again).
    watching(on) { ended = false; options.onWatching(on); },
    // Whether the game has a finished match's replay to offer, and offering it.
    hasReplay: () => !!module && !!game && module._daubrix_has_replay(game) === 1,
    offerLastReplay: () => !!module && !!game && module._daubrix_offer_last_replay(game) === 1,
    gameEnded(code) {
      ended = true;
      held.clear();
      options.onEnded(code);
    },
    // A file the game wrote for the player (a screenshot), offered as a download.
    offerFile(name, bytes) {
      const type = /\.png$/i.test(name) ? 'image/png' : 'application/octet-stream';
      const url = URL.createObjectURL(new Blob([bytes], { type }));
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    },
    state: () => ({ audio: audio ? audio.state : 'none', tune: tune.name, tunePlaying: !!tune.source }),
    // The room the page's link names (…/#room=CODE), as the player gave it; '' none. The
    // game reads the code itself.
    roomCode: () => options.roomCode || '',
    // The hub the page names (?hub=ADDRESS); '' the game's default.
    hubAddress: () => options.hubAddress || '',
    // The links to the hub, by the number the module knows each by. Where the page names a
    // WebRTC gateway beside the hub (?rtc or ?rtc=ADDRESS), the link tries its data
    // channels first and takes the hub's WebSocket when they do not open.
    hubOpen(address) {
      const socketUrl = hubUrl(address);
      const link = options.rtcAddress === undefined || options.rtcAddress === null
        ? createHubLink(socketUrl)
        : createRtcHubLink(rtcUrl(options.rtcAddress, address), socketUrl, {
          log: (text) => console.info('daubrix: ' + text),
        });
      hubLinks.set(++hubLinkCount, link);
      return hubLinkCount;
    },
    hubSend(id, pointer, size) {
      const link = hubLinks.get(id);
      return !!link && !!module && link.send(module.HEAPU8.subarray(pointer, pointer + size));
    },
    // The next message's size once copied to `pointer`; -1 none; -2 larger than `capacity`
    // (dropped: a hub sends nothing that large).
    hubReceive(id, pointer, capacity) {
      const link = hubLinks.get(id);
      const message = link ? link.receive() : null;
      if (!message || !module) return -1;
      if (message.length > capacity) return -2;
      module.HEAPU8.set(message, pointer);
      return message.length;
    },
    hubState: (id) => (hubLinks.has(id) ? hubLinks.get(id).state() : 2),
    hubProblem: (id) => (hubLinks.has(id) ? hubLinks.get(id).problem() : ''),
    hubClose(id) {
      const link = hubLinks.get(id);
      if (link) link.close();
      hubLinks.delete(id);
    },
  };
}

// The hub's WebSocket address. ws:// or wss:// as given; else HOST:PORT, HOST (the hub's
// usual port, which carries its UDP and its WebSocket alike), :PORT or nothing (the
// machine that served the page), reached the way the page was (wss:// from an https page,
// which may reach nothing else).
function hubUrl(address, page) {
  const DefaultHubPort = 7777;
  if (/^wss?:\/\//i.test(address)) return address;
  const where = page || (typeof location !== 'undefined' ? location : { protocol: 'http:', hostname: '' });
  const m = /^([^:]*)(?::(\d+))?$/.exec(address || '');
  const host = (m && m[1]) || where.hostname || '127.0.0.1';
  const port = (m && m[2]) || DefaultHubPort;
  return (where.protocol === 'https:' ? 'wss://' : 'ws://') + host + ':' + port + '/';
}

// The WebRTC gateway's offer address. http:// or https:// as given; else HOST:PORT, HOST,
// :PORT or nothing, where what is left out is the hub's host and the port after the hub's.
function rtcUrl(address, hubAddress, page) {
  if (/^https?:\/\//i.test(address)) return address.replace(/\/?$/, '').replace(/\/offer$/, '') + '/offer';
  const hub = new URL(hubUrl(hubAddress || '', page));
  const m = /^([^:]*)(?::(\d+))?$/.exec(address || '');
  const host = (m && m[1]) || hub.hostname;
  const port = (m && m[2]) || String(Number(hub.port || 7777) + 1);
  return (hub.protocol === 'wss:' ? 'https://' : 'http://') + host + ':' + port + '/offer';
}

// The hub's messages (net/protocol.h) that must arrive: they go on the reliable channel.
const HubMustArrive = new Set([1 /* Hello */, 3 /* Start */, 14 /* Bye */]);

// One game's connection to the hub over a WebRTC data channel through the gateway beside the
// hub (hub/rtc/gateway.mjs), the hub's WebSocket (createHubLink) where that does not open
// within `waitMs`. The page offers two channels: "inputs", unordered and never resent (the
// game resends inputs until the hub acknowledges them), and "control", reliable, for what
// must arrive. The offer goes out whole, with its ICE candidates: no trickle. A link that was
// open once is never replaced: a hub connection lost mid-match is not another hub's.
// `deps` are the browser's own (Peer: RTCPeerConnection, fetch, Socket: WebSocket), or a
// test's; log says which way the link went.
function createRtcHubLink(gatewayUrl, socketUrl, deps) {
  const d = deps || {};
  const MaxMessageBytes = 1200;
  const MostWaiting = 4096;
  const State = { Connecting: 0, Open: 1, Closed: 2 };
  const Peer = d.Peer || (typeof RTCPeerConnection !== 'undefined' ? RTCPeerConnection : null);
  const post = d.fetch || (typeof fetch !== 'undefined' ? fetch.bind(globalThis) : null);
  const log = d.log || (() => {});
  const waitMs = d.waitMs || 2500;
  let state = State.Connecting;
  let problem = '';
  let way = 'connecting';
  let fallback = null;
  let pc = null;
  const channels = {};
  const incoming = [];
  const outgoing = [];
  const timer = setTimeout(() => fallBack(`its data channels did not open within ${waitMs} ms`), waitMs);

  function closed(why) {
    if (state === State.Closed) return;
    clearTimeout(timer);
    state = State.Closed;
    problem = why;
    outgoing.length = 0;
    for (const c of Object.values(channels)) { try { c.close(); } catch (e) { /* gone */ } }
    if (pc) { try { pc.close(); } catch (e) { /* gone */ } }
  }
  function fallBack(why) {
    if (state !== State.Connecting || fallback) return;
    clearTimeout(timer);
    for (const c of Object.values(channels)) { c.onclose = null; try { c.close(); } catch (e) { /* gone */ } }
    if (pc) { try { pc.close(); } catch (e) { /* gone */ } }
    way = 'websocket';
    log(`the hub over its WebSocket ${socketUrl}: no WebRTC through ${gatewayUrl} (${why})`);
    fallback = createHubLink(socketUrl, d.Socket);
    for (const m of outgoing) fallback.send(m);
    outgoing.length = 0;
  }
  function channelOpened() {
    if (state !== State.Connecting || fallback) return;
    if (!channels.inputs || !channels.control) return;
    if (channels.inputs.readyState !== 'open' || channels.control.readyState !== 'open') return;
    clearTimeout(timer);
    state = State.Open;
    way = 'webrtc';
    log(`the hub over a WebRTC data channel through ${gatewayUrl}`);
    for (const m of outgoing) send(m);
    outgoing.length = 0;
  }
  function send(bytes) {
    const channel = HubMustArrive.has(bytes[0]) ? channels.control : channels.inputs;
    try { channel.send(bytes); } catch (e) { closed(`the hub's gateway at ${gatewayUrl} closed the connection`); }
  }
  async function connect() {
    if (!Peer || !post) throw new Error('this browser has no WebRTC');
    pc = new Peer({ iceServers: d.iceServers || [] });
    for (const [label, init] of [['inputs', { ordered: false, maxRetransmits: 0 }], ['control', { ordered: true }]]) {
      const channel = pc.createDataChannel(label, init);
      channel.binaryType = 'arraybuffer';
      channel.onopen = channelOpened;
      channel.onmessage = (e) => {
        // The hub speaks in binary messages only: text is not from it.
        if (typeof e.data === 'string' || e.data.byteLength > MaxMessageBytes) return;
        if (incoming.length < MostWaiting) incoming.push(new Uint8Array(e.data));
      };
      channel.onclose = () => {
        if (fallback) return;
        if (state === State.Connecting) fallBack('the gateway closed the channels');
        else closed(`the hub's gateway at ${gatewayUrl} closed the connection`);
      };
      channels[label] = channel;
    }
    await pc.setLocalDescription(await pc.createOffer());
    // Every candidate in the offer: the gateway takes no trickle.
    while (pc.iceGatheringState !== 'complete' && state === State.Connecting && !fallback) {
      await new Promise((done) => setTimeout(done, 20));
    }
    if (fallback || state !== State.Connecting) return;
    const response = await post(gatewayUrl, { method: 'POST', body: pc.localDescription.sdp, headers: { 'content-type': 'text/plain' } });
    if (!response.ok) throw new Error(`the gateway answered ${response.status}`);
    const answer = await response.text();
    if (fallback || state !== State.Connecting) return;
    await pc.setRemoteDescription({ type: 'answer', sdp: answer });
  }
  connect().catch((e) => fallBack(e.message));

  return {
    send(bytes) {
      if (fallback) return fallback.send(bytes);
      if (state === State.Closed || bytes.length > MaxMessageBytes) return false;
      const copy = new Uint8Array(bytes);
      if (state === State.Connecting) outgoing.push(copy);
      else send(copy);
      return true;
    },
    receive: () => (fallback ? fallback.receive() : incoming.length ? incoming.shift() : null),
    state: () => (fallback ? fallback.state() : state),
    problem: () => (fallback ? fallback.problem() : problem),
    // 'connecting', 'webrtc' or 'websocket'.
    way: () => way,
    close() {
      if (fallback) fallback.close();
      else closed('this game left the hub');
    },
  };
}

// One game's connection to the hub over the browser's WebSocket, as whole messages: what
// the desktop's links are to the game (net/hub_link.h). A message sent before the socket
// opens waits for it; a message larger than MaxMessageBytes is refused both ways; once the
// socket closes, problem() says why in the player's words. `Socket` is the WebSocket class
// (the browser's; a test's own).
function createHubLink(url, Socket) {
  const MaxMessageBytes = 1200;
  // What arrives and is not read yet: more than a hub ever has in flight to one game.
  const MostWaiting = 4096;
  const State = { Connecting: 0, Open: 1, Closed: 2 };
  const SocketClass = Socket || WebSocket;
  let state = State.Connecting;
  let problem = '';
  const incoming = [];
  const outgoing = [];
  let socket = null;
  function closed(why) {
    if (state === State.Closed) return;
    state = State.Closed;
    problem = why;
    outgoing.length = 0;
  }
  try {
    // The hub's WebSocket speaks its own subprotocol.
    socket = new SocketClass(url, 'daubrix-hub');
  } catch (e) {
    closed(`the hub at ${url} cannot be reached (${e.message})`);
  }
  if (socket) {
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => {
      if (state !== State.Connecting) return;
      state = State.Open;
      for (const m of outgoing) socket.send(m);
      outgoing.length = 0;
    };
    socket.onmessage = (e) => {
      // The hub speaks in binary messages only: text is not from it.
      if (!(e.data instanceof ArrayBuffer) || e.data.byteLength > MaxMessageBytes) return;
      if (incoming.length < MostWaiting) incoming.push(new Uint8Array(e.data));
    };
    socket.onclose = (e) => {
      const reason = e && e.reason ? ` (${e.reason})` : '';
      closed(state === State.Connecting ? `the hub at ${url} did not answer${reason}`
        : `the hub at ${url} closed the connection${reason}`);
    };
  }
  return {
    send(bytes) {
      if (state === State.Closed || bytes.length > MaxMessageBytes) return false;
      const copy = new Uint8Array(bytes);
      if (state === State.Connecting) outgoing.push(copy);
      else socket.send(copy);
      return true;
    },
    receive: () => (incoming.length ? incoming.shift() : null),
    state: () => state,
    problem: () => problem,
    close() {
      if (socket && state !== State.Closed) socket.close(1000);
      closed('this game left the hub');
    },
  };
}

// The 8-bit frame and the palette as two textures, looked up by a shader: no conversion on
// the CPU. WebGL 2 takes rows of any pitch; WebGL 1 only rows as wide as the frame. Null
// where the browser has neither. The drawing buffer is kept, so the canvas can be read.
function createIndexedRenderer(canvas) {
  const attributes = { alpha: false, antialias: false, depth: false, stencil: false, preserveDrawingBuffer: true };
  let gl = null, version = 2;
  try { gl = canvas.getContext('webgl2', attributes); } catch (e) { gl = null; }
  if (!gl) {
    version = 1;
    try { gl = canvas.getContext('webgl', attributes); } catch (e) { gl = null; }
  }
  if (!gl) return null;
  const vertex = version === 2
    ? '#version 300 es\nin vec2 at; out vec2 uv;\n' +
      'void main() { uv = vec2((at.x + 1.0) * 0.5, (1.0 - at.y) * 0.5); gl_Position = vec4(at, 0.0, 1.0); }'
    : 'attribute vec2 at; varying vec2 uv;\n' +
      'void main() { uv = vec2((at.x + 1.0) * 0.5, (1.0 - at.y) * 0.5); gl_Position = vec4(at, 0.0, 1.0); }';
  // The index is a byte read as k / 255: k + 0.5 over 256 is the middle of its palette texel.
  const fragment = version === 2
    ? '#version 300 es\nprecision highp float; uniform sampler2D frame, palette; in vec2 uv; out vec4 colour;\n' +
      'void main() { float k = floor(texture(frame, uv).r * 255.0 + 0.5);' +
      ' colour = texture(palette, vec2((k + 0.5) / 256.0, 0.5)); }'
    : 'precision highp float; uniform sampler2D frame, palette; varying vec2 uv;\n' +
      'void main() { float k = floor(texture2D(frame, uv).r * 255.0 + 0.5);' +
      ' gl_FragColor = texture2D(palette, vec2((k + 0.5) / 256.0, 0.5)); }';
  function shader(type, text) {
    const s = gl.createShader(type);
    gl.shaderSource(s, text);
    gl.compileShader(s);
    return gl.getShaderParameter(s, gl.COMPILE_STATUS) ? s : null;
  }
  const vs = shader(gl.VERTEX_SHADER, vertex), fs = shader(gl.FRAGMENT_SHADER, fragment);
  if (!vs || !fs) return null;
  const program = gl.createProgram();
  gl.attachShader(program, vs);
  gl.attachShader(program, fs);
  gl.bindAttribLocation(program, 0, 'at');
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
  gl.useProgram(program);
  const quad = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, quad);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  function texture(unit, name) {
    const t = gl.createTexture();
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, t);
    for (const p of [gl.TEXTURE_MIN_FILTER, gl.TEXTURE_MAG_FILTER]) gl.texParameteri(gl.TEXTURE_2D, p, gl.NEAREST);
    for (const p of [gl.TEXTURE_WRAP_S, gl.TEXTURE_WRAP_T]) gl.texParameteri(gl.TEXTURE_2D, p, gl.CLAMP_TO_EDGE);
    gl.uniform1i(gl.getUniformLocation(program, name), unit);
    return t;
  }
  const frameTexture = texture(0, 'frame'), paletteTexture = texture(1, 'palette');
  gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
  let frameWidth = 0, frameHeight = 0, hasPalette = false;
  const red = version === 2 ? gl.RED : gl.LUMINANCE, redInternal = version === 2 ? gl.R8 : gl.LUMINANCE;
  return {
    takes: (pitch, width) => version === 2 || pitch === width,
    clear(width, height) {
      gl.viewport(0, 0, width, height);
      gl.clearColor(0, 0, 0, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
    },
    draw(pixels, pitch, width, height, palette) {
      if (palette || !hasPalette) {
        gl.activeTexture(gl.TEXTURE1);
        gl.bindTexture(gl.TEXTURE_2D, paletteTexture);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 256, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, palette || new Uint8Array(1024));
        hasPalette = true;
      }
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, frameTexture);
      if (version === 2) gl.pixelStorei(gl.UNPACK_ROW_LENGTH, pitch);
      if (width !== frameWidth || height !== frameHeight) {
        gl.texImage2D(gl.TEXTURE_2D, 0, redInternal, width, height, 0, red, gl.UNSIGNED_BYTE, pixels);
        frameWidth = width;
        frameHeight = height;
      } else {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, height, red, gl.UNSIGNED_BYTE, pixels);
      }
      gl.viewport(0, 0, width, height);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    },
  };
}

// The page loads this file as a script; the tests load it into node.
if (typeof module !== 'undefined') module.exports = { createDaubrixWeb, createHubLink, createRtcHubLink, hubUrl, rtcUrl };
