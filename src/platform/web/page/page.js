// The page around the program: fetches its files, turns the address's query into its options,
// and gives it the canvas, the keyboard, the mouse, the touch screen and Web Audio.
'use strict';

const Rubavec = (() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const text = document.getElementById('text');
  const query = new URLSearchParams(location.search);
  const started = performance.now();
  let fixedScale = 0;
  let ended = false;

  // Lines of the program's console and the page's own messages, shown over the canvas.
  function show(line) {
    text.textContent += line + '\n';
  }

  // --- Display: the frame at its own size, scaled by whole steps; 4:3 for 350 and 348 lines.
  function shownHeight(width, height) {
    return height === 350 || height === 348 ? width * 3 / 4 : height;
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = canvas.width;
    const height = shownHeight(width, canvas.height);
    const roomX = window.innerWidth * ratio, roomY = window.innerHeight * ratio;
    // ?scale=N when it fits, else the largest whole scale that does.
    const room = Math.min(roomX / width, roomY / height);
    let scale = fixedScale && fixedScale <= room ? fixedScale : Math.max(1, Math.floor(room));
    if (room < 1) scale = room;
    // A page too small for scale 1 gets the picture shrunk with its pixels blended, so that
    // no stroke of a letter is lost; otherwise the pixels stay sharp.
    canvas.style.imageRendering = scale < 1 ? 'auto' : 'pixelated';
    // Placed on whole device pixels, so that every emulated pixel covers whole ones.
    const boxWidth = Math.floor(width * scale), boxHeight = Math.floor(height * scale);
    canvas.style.width = boxWidth / ratio + 'px';
    canvas.style.height = boxHeight / ratio + 'px';
    canvas.style.left = Math.max(0, Math.floor((roomX - boxWidth) / 2)) / ratio + 'px';
    canvas.style.top = Math.max(0, Math.floor((roomY - boxHeight) / 2)) / ratio + 'px';
  }

  function openDisplay(width, height) {
    canvas.width = width;
    canvas.height = height;
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    fit();
    canvas.focus();
  }

  // When the first frame was drawn, and when the browser next painted: for measurements.
  let firstFrame = 0, firstPaint = 0;
  function drawRect(rgba, left, top, width, rows) {
    const image = new ImageData(new Uint8ClampedArray(rgba), width, rows);
    context.putImageData(image, left, top);
    if (firstFrame) return;
    firstFrame = performance.now();
    requestAnimationFrame(() => { firstPaint = performance.now(); });
  }

  const captures = {};
  function capture(name) {
    captures[name] = context.getImageData(0, 0, canvas.width, canvas.height);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen();
    }
  }

  // --- Time: the program's waits; input ends a wait for input early. A wait of no time only
  // gives the browser its turn: a message comes back at once, where a timer set from a timer
  // would wait at least 4 ms.
  let wakeForInput = null;
  const turns = new MessageChannel();
  let afterTurn = null;
  turns.port1.onmessage = () => {
    const wakeUp = afterTurn;
    afterTurn = null;
    wakeUp();
  };
  function sleep(ms, untilInput, wakeUp) {
    if (ms <= 0 && !untilInput) {
      afterTurn = wakeUp;
      turns.port2.postMessage(0);
      return;
    }
    let done = false;
    const wake = () => {
      if (done) return;
      done = true;
      wakeForInput = null;
      clearTimeout(timer);
      wakeUp();
    };
    const timer = setTimeout(wake, ms);
    if (untilInput) wakeForInput = wake;
  }
  function inputCame() {
    if (wakeForInput) setTimeout(wakeForInput, 0);
  }

  // --- Sound: the speaker as a square wave, audible once a key or a tap allowed it. After a
  // short silence the audio context is suspended, so that a page making no sound costs no
  // audio processing, and the next tone resumes it: the changes are timed on the context's
  // clock, which stands while it is suspended, so every tone keeps its length. A context that
  // was closed (by the browser, say) is replaced at the next tone or key.
  let audio = null, oscillator = null, gain = null;
  const Loudness = 0.08;
  const SuspendAfter = 1000;
  let suspendTimer = 0;
  // What a key or a tap allows: sound, and fullscreen when the address asks for it.
  let fullscreenAsked = query.get('fullscreen') !== '1';
  function userGesture() {
    if (!fullscreenAsked) {
      fullscreenAsked = true;
      toggleFullscreen();
    }
    wakeAudio();
  }
  function openAudio() {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return false;
    audio = new AudioContext();
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    gain = audio.createGain();
    gain.gain.value = 0;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    offset = null;
    lastAt = 0;
    return true;
  }
  // The context running (or asked to), with its suspension planned if the speaker is silent.
  function wakeAudio() {
    if ((!audio || audio.state === 'closed') && !openAudio()) return false;
    if (audio.state === 'suspended') audio.resume();
    if (!sounding) planSuspend();
    return true;
  }
  // Suspends the context once the last change has played and the silence has lasted.
  function planSuspend() {
    clearTimeout(suspendTimer);
    const ahead = Math.max(0, lastAt - audio.currentTime) * 1000;
    suspendTimer = setTimeout(() => {
      if (!sounding && audio.state === 'running') audio.suspend();
    }, ahead + SuspendAfter);
  }
  // A change of the speaker plays at its emulated time plus an offset to the audio clock, fixed
  // when the first tone comes (a little ahead of the audio clock) and set again after a silence
  // that drifted, or when a change would come too late or too far ahead.
  const Latency = 0.03, Resync = 0.5, Tolerance = 0.01, Ahead = 1;
  let offset = null, sounding = false, silentSince = 0, lastAt = 0;
  function silence() {
    if (!audio || audio.state === 'closed') return;
    gain.gain.cancelScheduledValues(0);
    gain.gain.setValueAtTime(0, audio.currentTime);
  }
  // The speaker's changes, kept only for a test that asks for them, and at most as many as
  // it asks for: a demo game makes about 1,600.
  const tones = [];
  let keptTones = 0;
  function keepTones(most) {
    keptTones = most;
    tones.length = Math.min(tones.length, most);
  }
  function speaker(hz, emulatedMs) {
    const emulated = emulatedMs / 1000;
    const entry = { time: performance.now() - started, emulated: emulatedMs, hz: hz, scheduled: false };
    if (tones.length < keptTones) tones.push(entry);
    if (!audio) return;
    if (hz) {
      if (!wakeAudio()) return;
      clearTimeout(suspendTimer);
    } else if (audio.state === 'closed') {
      return;
    }
    const wanted = audio.currentTime + Latency - emulated;
    const afterSilence = hz && !sounding && emulated - silentSince >= Resync;
    if (offset === null || (afterSilence && Math.abs(wanted - offset) > Tolerance)) offset = wanted;
    let at = emulated + offset;
    if (at < audio.currentTime || at > audio.currentTime + Ahead) {
      offset = wanted;
      at = emulated + offset;
    }
    at = Math.max(at, lastAt);
    lastAt = at;
    if (hz) oscillator.frequency.setValueAtTime(hz, at);
    gain.gain.setValueAtTime(hz ? Loudness : 0, at);
    if (!hz && sounding) silentSince = emulated;
    sounding = hz !== 0;
    if (!sounding) planSuspend();
    entry.scheduled = true;
    entry.at = at;
  }

  // --- Keyboard: the key's place and the layout's character; the page keeps the keys.
  function modifierBits(event) {
    const altGr = event.getModifierState && event.getModifierState('AltGraph');
    let bits = 0;
    if (event.shiftKey) bits |= 1;
    if (event.ctrlKey && !altGr) bits |= 2;
    if (event.altKey && !altGr) bits |= 4;
    if (altGr) bits |= 8;
    if (event.getModifierState && event.getModifierState('NumLock')) bits |= 16;
    if (event.getModifierState && event.getModifierState('CapsLock')) bits |= 32;
    return bits;
  }
  // Keys left to the browser: reload, its own fullscreen, its tools, and Ctrl with a letter.
  function browserKey(event) {
    if (['F5', 'F11', 'F12'].includes(event.code)) return true;
    return (event.ctrlKey || event.metaKey) && /^(Key|Digit)|^(Minus|Equal)$/.test(event.code);
  }
  function keyDown(event) {
    userGesture();
    if (ended || !running) return;
    if (event.code === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (!browserKey(event)) event.preventDefault();
    const chars = [...event.key];
    const character = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    Module.ccall('rubavec_key', null, ['string', 'number', 'number'],
                 [event.code, character, modifierBits(event)]);
    inputCame();
  }

  // --- Mouse and touch: motion in mickeys, one per emulated pixel the pointer crosses.
  let lastX = null, lastY = null, restX = 0, restY = 0;
  function move(x, y) {
    if (lastX !== null) {
      const box = canvas.getBoundingClientRect();
      restX += (x - lastX) * canvas.width / box.width;
      restY += (y - lastY) * canvas.height / box.height;
      const dx = Math.trunc(restX), dy = Math.trunc(restY);
      restX -= dx;
      restY -= dy;
      if ((dx || dy) && running) {
        Module._rubavec_motion(dx, dy);
        inputCame();
      }
    }
    lastX = x;
    lastY = y;
  }
  function buttons(bits) {
    if (!running) return;
    Module._rubavec_buttons(bits);
    inputCame();
  }

  // A tap is a left click, a two-finger tap a right click, a drag moves the mouse.
  const touches = new Map();
  let gesture = null;
  const TapSlop = 10;
  function touchDown(event) {
    touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (!gesture) {
      gesture = { fingers: 0, moved: false, x: event.clientX, y: event.clientY };
      lastX = event.clientX;
      lastY = event.clientY;
    }
    gesture.fingers = Math.max(gesture.fingers, touches.size);
  }
  function touchMove(event) {
    if (!touches.has(event.pointerId)) return;
    touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (Math.hypot(event.clientX - gesture.x, event.clientY - gesture.y) > TapSlop) gesture.moved = true;
    if (touches.size === 1) move(event.clientX, event.clientY);
  }
  function touchUp(event) {
    if (!touches.delete(event.pointerId) || touches.size) return;
    userGesture();
    if (!gesture.moved) {
      const bit = gesture.fingers >= 2 ? 2 : 1;
      buttons(bit);
      buttons(0);
    }
    gesture = null;
  }

  function listen() {
    window.addEventListener('keydown', keyDown);
    window.addEventListener('resize', fit);
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    canvas.addEventListener('pointerenter', (event) => {
      if (event.pointerType !== 'touch') lastX = lastY = null;
    });
    canvas.addEventListener('pointermove', (event) => {
      if (event.pointerType === 'touch') {
        touchMove(event);
      } else {
        move(event.clientX, event.clientY);
      }
    });
    canvas.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      canvas.focus();
      if (event.pointerType === 'touch') {
        touchDown(event);
        return;
      }
      userGesture();
      canvas.setPointerCapture(event.pointerId);
      buttons(event.buttons & 7);
    });
    const up = (event) => {
      if (event.pointerType === 'touch') {
        touchUp(event);
      } else {
        buttons(event.buttons & 7);
      }
    };
    canvas.addEventListener('pointerup', up);
    canvas.addEventListener('pointercancel', up);
    window.addEventListener('blur', () => buttons(0));
  }

  // --- Options: ?adapter=herc&seed=5&mute=1 become the program's --adapter=herc --seed=5 --mute.
  const Flags = ['mute', 'fullscreen'];
  const RecordFile = 'record.txt';
  function optionArguments() {
    const args = [];
    for (const [name, value] of query) {
      if (name === 'keys' || name === 'record') continue;
      if (Flags.includes(name)) {
        if (value === '1' || value === '') args.push('--' + name);
        else if (value !== '0') args.push('--' + name + '=' + value);
        continue;
      }
      if (name === 'scale' && /^[0-9]+$/.test(value)) fixedScale = Number(value);
      args.push('--' + name + '=' + value);
    }
    if (query.get('record') === '1') args.push('--record=' + RecordFile);
    if (query.has('keys')) args.push('--keys=' + fileName(query.get('keys')));
    return args;
  }
  function fileName(path) {
    return 'script-' + path.replace(/[^A-Za-z0-9._-]/g, '_');
  }

  async function fetchFile(path) {
    try {
      const response = await fetch(path, { cache: 'no-cache' });
      if (!response.ok) return { error: 'HTTP ' + response.status };
      return { data: new Uint8Array(await response.arrayBuffer()) };
    } catch (error) {
      return { error: String(error) };
    }
  }

  // --- The end: the program's exit, or its crash, and the offer to start again.
  function finish(message) {
    if (ended) return;
    ended = true;
    running = false;
    const record = document.getElementById('record');
    try {
      record.textContent = readRecord();
    } catch (error) {
      record.textContent = '';
    }
    document.getElementById('end-message').textContent = message;
    document.getElementById('end').style.display = 'flex';
    document.getElementById('again').focus();
  }
  function readRecord() {
    if (!Module.FS) return '';
    try {
      return Module.FS.readFile(RecordFile, { encoding: 'utf8' });
    } catch (error) {
      return '';
    }
  }
  document.getElementById('again').addEventListener('click', () => location.reload());

  let running = false, shuttingDown = false;
  function shutdown() {
    shuttingDown = true;
  }
  function exited(code) {
    if (code === 0) finish('Hra skončila.');
    else finish('Program skončil s kódem ' + code + '.');
  }
  window.Module = {
    arguments: [],
    print: (line) => {
      show(line);
      console.log(line);
    },
    printErr: (line) => {
      if (/^Try 'rubavec --help'/.test(line)) line = 'Volby se zadávají v adrese stránky, například ?adapter=ega&seed=5&mute=1';
      show(line);
      console.error(line);
    },
    onExit: exited,
    // The program's exit passes here even while the page keeps its runtime alive (an exit from
    // within a wait does), and so does an error that nothing caught. An exit also passes when
    // main has merely given the browser its first turn; the program's end shuts down first.
    quit: (code, thrown) => {
      if (thrown && thrown.name !== 'ExitStatus') finish('Program havaroval: ' + thrown);
      else if (shuttingDown) exited(code);
      throw thrown;
    },
    onAbort: (what) => {
      silence();
      finish('Program havaroval: ' + what);
    },
    preRun: [],
  };

  async function start() {
    const args = optionArguments();
    const files = {};
    for (const name of ['FONTCS.EGA', 'RUBAVEC.HLP']) {
      const file = await fetchFile(name);
      // A missing data file is left to the program, which says so itself.
      if (file.data) files[name] = file.data;
    }
    if (query.has('keys')) {
      const path = query.get('keys');
      const file = await fetchFile(path);
      if (!file.data) {
        show("rubavec: cannot fetch the key script '" + path + "' (" + file.error + ')');
        finish('Program nebyl spuštěn.');
        return;
      }
      files[fileName(path)] = file.data;
    }
    Module.arguments = args;
    Module.preRun.push(() => {
      // No console input: a question on the console gets the end of input.
      Module.FS.init(() => null, null, null);
      for (const [name, data] of Object.entries(files)) Module.FS.writeFile(name, data);
    });
    // The program's two files are asked for afresh each time (a server may answer that they
    // have not changed), so a rebuilt program is never run with a stale half.
    const program = await fetchFile('rubavec.js');
    if (!program.data) {
      show("rubavec: cannot load the program 'rubavec.js' (" + program.error + ')');
      finish('Program nebyl spuštěn.');
      return;
    }
    Module.instantiateWasm = (imports, receive) => {
      fetch('rubavec.wasm', { cache: 'no-cache' })
        .then((response) => {
          if (!response.ok) throw new Error("cannot load 'rubavec.wasm' (HTTP " + response.status + ')');
          return WebAssembly.instantiateStreaming(response, imports);
        })
        .then((result) => receive(result.instance, result.module))
        .catch((error) => {
          show('rubavec: ' + error.message);
          finish('Program nebyl spuštěn.');
        });
      return {};
    };
    // Input reaches the program once it runs.
    Module.onRuntimeInitialized = () => {
      running = true;
    };
    listen();
    const script = document.createElement('script');
    script.textContent = new TextDecoder().decode(program.data);
    document.body.appendChild(script);
  }

  start();
  return {
    openDisplay, drawRect, capture, speaker, sleep, shutdown,
    // For tests and measurements.
    captures, tones, keepTones, readRecord, audioContext: () => audio,
    state: () => ({ ended, running, firstFrame, firstPaint, started, text: text.textContent,
                    audio: audio ? audio.state : 'none' }),
  };
})();
