// The page around the game: the picture on a canvas that fills the page, the PC speaker through
// Web Audio, and the keyboard, the mouse, the touch screen and the on-screen keys. What it shows
// comes from a source (the program in the page, program.js), which calls openDisplay, drawRect
// and speaker; what the player does goes to the sink the source connects: key, motion, drag
// and buttons.
'use strict';

const Rubavec = (() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = document.getElementById('picture');
  const text = document.getElementById('text');
  const query = new URLSearchParams(location.search);
  const started = performance.now();
  // Where the player's input goes; nothing until a source connects one.
  let sink = null;
  let ended = false;

  // --- Words: Czech, English where the browser's language is neither Czech nor Slovak.
  const language = ((navigator.languages && navigator.languages[0]) || navigator.language || '');
  const czech = /^(cs|sk)\b/i.test(language);
  const Words = {
    hint: ['Klepněte nebo stiskněte klávesu. F1: nápověda. Zvuk až po první klávese.',
           'Tap or press a key. F1: help. Sound starts with the first key.'],
    keys: ['Klávesy', 'Keys'],
    afresh: ['Začít znovu', 'Start afresh'],
    again: ['Spustit znovu', 'Run again'],
    ended: ['Hra skončila.', 'The game has ended.'],
    exited: ['Program skončil s kódem ', 'The program ended with code '],
    crashed: ['Program havaroval: ', 'The program crashed: '],
    notStarted: ['Program nebyl spuštěn.', 'The program did not start.'],
    back: ['Alt+F1 Zpět', 'Alt+F1 Back'],
    space: ['Mezerník', 'Space'],
  };
  function word(name) {
    return Words[name][czech ? 0 : 1];
  }
  function translate() {
    document.documentElement.lang = czech ? 'cs' : 'en';
    document.getElementById('hint').textContent = word('hint');
    document.getElementById('show-keys').textContent = word('keys');
    document.getElementById('afresh').textContent = word('afresh');
    document.getElementById('again').textContent = word('again');
    const back = document.querySelector('#keys [data-modifiers="4"]');
    back.setAttribute('aria-label', word('back'));
    back.replaceChildren('Alt+F1', document.createElement('br'), word('back').slice(7));
    const space = document.querySelector('#keys [data-code="Space"]');
    space.setAttribute('aria-label', word('space'));
    space.textContent = word('space');
  }

  // Lines of the program's console and the page's own messages, shown over the picture.
  function show(line) {
    text.textContent += line + '\n';
  }

  // --- Display. The frame at its own size is kept as its pixels (RGBA words); the canvas on the
  // page holds it scaled up by whole factors with square pixels, and the browser shows that
  // at the picture's size. Where a whole scale fills the page nearly as well as the largest
  // picture that fits, the picture is that whole scale and every pixel is sharp; elsewhere it
  // is the largest that fits, and only the last step, down from the whole factor above it, is
  // smoothed (as emulators' "sharp bilinear" does), so no row is doubled and its neighbour not.
  // 350- and 348-line screens are shown at 4:3, as on their monitors.
  // The frame's pixels are scaled here and put on the canvas: drawing them on a canvas of
  // their own first and scaling that onto the page's canvas cost a copy of that whole canvas
  // at each change (its last picture was still in use), 0.6 ms a change, 3% of a core in all
  // while the demo plays.
  const frame = { width: 0, height: 0, pixels: new Uint32Array(0) };
  const WholeShare = 0.9;  // a whole scale this close to the largest fit is taken
  let fixedScale = 0;      // ?scale=N
  let factorX = 1, factorY = 1;
  const Black = 0xFF000000;  // opaque black as an RGBA word of a little-endian machine

  function shownHeight(width, height) {
    return height === 350 || height === 348 ? width * 3 / 4 : height;
  }

  // The picture's size in device pixels in a room of roomX by roomY.
  function pictureSize(roomX, roomY) {
    const width = frame.width, height = shownHeight(frame.width, frame.height);
    const room = Math.min(roomX / width, roomY / height);
    let scale = room;
    if (fixedScale && fixedScale <= room) scale = fixedScale;
    else if (room >= 1 && Math.floor(room) >= room * WholeShare) scale = Math.floor(room);
    return [Math.max(1, Math.floor(width * scale)), Math.max(1, Math.floor(height * scale))];
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const area = picture.getBoundingClientRect();
    // The picture's place and size in whole device pixels, and in whole CSS pixels where those
    // are whole device pixels too (the page places a box only to a fraction of a CSS pixel).
    const step = Number.isInteger(ratio) ? ratio : 1;
    const whole = (value) => Math.floor(value / step) * step;
    const left = whole(Math.ceil(area.left * ratio) + step - 1), top = whole(Math.ceil(area.top * ratio) + step - 1);
    const roomX = whole(Math.floor(area.right * ratio) - left), roomY = whole(Math.floor(area.bottom * ratio) - top);
    let [boxWidth, boxHeight] = pictureSize(roomX, roomY);
    boxWidth = Math.max(step, whole(boxWidth));
    boxHeight = Math.max(step, whole(boxHeight));
    const fx = Math.ceil(boxWidth / frame.width), fy = Math.ceil(boxHeight / frame.height);
    if (fx !== factorX || fy !== factorY || canvas.width !== frame.width * fx ||
        canvas.height !== frame.height * fy) {
      factorX = fx;
      factorY = fy;
      canvas.width = frame.width * fx;
      canvas.height = frame.height * fy;
      showRect(0, 0, frame.width, frame.height);
    }
    const exact = boxWidth === canvas.width && boxHeight === canvas.height;
    canvas.style.imageRendering = exact ? 'pixelated' : 'auto';
    canvas.style.width = boxWidth / ratio + 'px';
    canvas.style.height = boxHeight / ratio + 'px';
    canvas.style.left = (left + whole(Math.max(0, (roomX - boxWidth) / 2))) / ratio + 'px';
    canvas.style.top = (top + whole(Math.max(0, (roomY - boxHeight) / 2))) / ratio + 'px';
  }

  // Copies a part of the frame to the page's canvas at the whole factors.
  function showRect(left, top, width, rows) {
    const fx = factorX, fy = factorY, scaledWidth = width * fx;
    const scaled = new Uint32Array(scaledWidth * rows * fy);
    for (let y = 0; y < rows; ++y) {
      const from = (top + y) * frame.width + left, to = y * fy * scaledWidth;
      let at = to;
      for (let x = 0; x < width; ++x) {
        const colour = frame.pixels[from + x];
        for (let copy = 0; copy < fx; ++copy) scaled[at++] = colour;
      }
      for (let copy = 1; copy < fy; ++copy) scaled.copyWithin(to + copy * scaledWidth, to, to + scaledWidth);
    }
    const image = new ImageData(new Uint8ClampedArray(scaled.buffer), scaledWidth, rows * fy);
    context.putImageData(image, left * fx, top * fy);
  }

  function openDisplay(width, height) {
    frame.width = width;
    frame.height = height;
    frame.pixels = new Uint32Array(width * height).fill(Black);
    factorX = factorY = 0;
    fit();
    canvas.focus();
  }

  // When the first frame was drawn, and when the browser next painted; how many times the
  // canvas was drawn on and the program woke: for tests and measurements.
  let firstFrame = 0, firstPaint = 0, draws = 0, wakes = 0;
  function drawRect(rgba, left, top, width, rows) {
    const words = rgba.byteOffset % 4 ? new Uint32Array(rgba.slice().buffer)
                                      : new Uint32Array(rgba.buffer, rgba.byteOffset, width * rows);
    for (let y = 0; y < rows; ++y)
      frame.pixels.set(words.subarray(y * width, (y + 1) * width), (top + y) * frame.width + left);
    showRect(left, top, width, rows);
    ++draws;
    if (firstFrame) return;
    firstFrame = performance.now();
    requestAnimationFrame(() => { firstPaint = performance.now(); });
  }

  // A canvas that lost its pixels (the browser dropped its context) gets the whole frame again,
  // from the frame's pixels kept here.
  function restored() {
    showRect(0, 0, frame.width, frame.height);
  }

  // Copies of the screen by name, for tests: a test takes one itself, and a key script's shot:
  // takes one only when the test has asked the page for them before it started; the page
  // itself keeps nothing. The newest few are kept.
  const captures = {};
  const MaxCaptures = 32;
  function shot(name) {
    if (window.RubavecTesting) capture(name);
  }
  function capture(name) {
    delete captures[name];
    const names = Object.keys(captures);
    if (names.length >= MaxCaptures) delete captures[names[0]];
    captures[name] = new ImageData(new Uint8ClampedArray(frame.pixels.slice().buffer), frame.width,
                                   frame.height);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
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
    ++wakes;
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
  // that drifted, or when a tone would start too late or a change come too far ahead. A tone's
  // end keeps its start's offset even when the audio clock has passed it (a context that has
  // only just started running, a busy page), so that it lasts what it lasted on the PC.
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
    if ((hz && at < audio.currentTime) || at > audio.currentTime + Ahead) {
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
  function live() {
    return !ended && sink && sink.running();
  }
  function keyDown(event) {
    userGesture();
    if (!live()) return;
    if (event.code === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (!browserKey(event)) event.preventDefault();
    const chars = [...event.key];
    const character = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    sink.key(event.code, character, modifierBits(event));
    inputCame();
  }

  // --- The on-screen keys: each press is the PC key, as the real key gives it; held, it
  // repeats as a held key does (after half a second, about eleven times a second).
  const RepeatDelay = 500, RepeatEvery = 91;
  let repeat = null;
  function pressKey(button) {
    if (!live()) return;
    sink.key(button.dataset.code, Number(button.dataset.character || 0),
             Number(button.dataset.modifiers || 0));
    inputCame();
  }
  function releaseKey() {
    if (!repeat) return;
    clearTimeout(repeat.timer);
    repeat.button.classList.remove('held');
    repeat = null;
  }
  function holdKey(event) {
    const button = event.currentTarget;
    event.preventDefault();
    userGesture();
    firstInput();
    releaseKey();
    button.setPointerCapture(event.pointerId);
    button.classList.add('held');
    repeat = { button, timer: 0 };
    const again = (ms) => {
      repeat.timer = setTimeout(() => {
        pressKey(button);
        again(RepeatEvery);
      }, ms);
    };
    pressKey(button);
    again(RepeatDelay);
  }
  const keys = document.getElementById('keys');
  function showKeys(shown) {
    keys.hidden = !shown;
  }

  // --- Mouse and touch: motion in mickeys, one per emulated pixel the pointer crosses.
  let lastX = null, lastY = null, restX = 0, restY = 0;
  function move(x, y) {
    if (lastX !== null) {
      const box = canvas.getBoundingClientRect();
      restX += (x - lastX) * frame.width / box.width;
      restY += (y - lastY) * frame.height / box.height;
      const dx = Math.trunc(restX), dy = Math.trunc(restY);
      restX -= dx;
      restY -= dy;
      if ((dx || dy) && live()) {
        sink.motion(dx, dy);
        inputCame();
      }
    }
    lastX = x;
    lastY = y;
  }
  function buttons(bits) {
    if (!live()) return;
    sink.buttons(bits);
    inputCame();
  }

  // Anywhere on the page but its buttons, a tap is a left click and a two-finger tap a right
  // click. A drag moves the mouse by the distance: every DragCell CSS pixels of it one cursor
  // step of the game (the mickeys of one step beyond its threshold), given to the mouse step
  // by step as the program reads it, so a drag over N steps moves the cursor N cells.
  const touches = new Map();
  let gesture = null;
  const TapSlop = 10, DragCell = 24, StepMickeys = 6;
  let dragX = 0, dragY = 0;
  function drag(x, y) {
    dragX += (x - lastX) * StepMickeys / DragCell;
    dragY += (y - lastY) * StepMickeys / DragCell;
    lastX = x;
    lastY = y;
    const dx = Math.trunc(dragX), dy = Math.trunc(dragY);
    dragX -= dx;
    dragY -= dy;
    if ((dx || dy) && live()) {
      sink.drag(dx, dy);
      inputCame();
    }
  }
  function touchDown(event) {
    touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (!gesture) {
      gesture = { fingers: 0, moved: false, x: event.clientX, y: event.clientY };
      lastX = event.clientX;
      lastY = event.clientY;
      dragX = dragY = 0;
    }
    gesture.fingers = Math.max(gesture.fingers, touches.size);
  }
  function touchMove(event) {
    if (!touches.has(event.pointerId)) return;
    touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (Math.hypot(event.clientX - gesture.x, event.clientY - gesture.y) > TapSlop) gesture.moved = true;
    if (touches.size === 1 && gesture.fingers === 1) drag(event.clientX, event.clientY);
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

  // The first key or tap: the first words have done their work. Their room stays, so that
  // nothing moves under the finger.
  const hint = document.getElementById('hint');
  function firstInput() {
    hint.style.visibility = 'hidden';
  }

  // Touches and clicks on the page count outside its buttons and the end's message.
  function onPage(event) {
    return !event.target.closest('button, #end');
  }
  let connected = false;
  function listen() {
    window.addEventListener('keydown', (event) => {
      firstInput();
      keyDown(event);
    });
    window.addEventListener('resize', fit);
    new ResizeObserver(fit).observe(picture);
    canvas.addEventListener('contextrestored', restored);
    window.addEventListener('contextmenu', (event) => {
      if (onPage(event)) event.preventDefault();
    });
    canvas.addEventListener('pointerenter', (event) => {
      if (event.pointerType !== 'touch') lastX = lastY = null;
    });
    window.addEventListener('pointermove', (event) => {
      if (event.pointerType === 'touch') {
        touchMove(event);
      } else if (event.target === canvas || canvas.hasPointerCapture(event.pointerId)) {
        move(event.clientX, event.clientY);
      }
    });
    window.addEventListener('pointerdown', (event) => {
      if (!onPage(event)) return;
      event.preventDefault();
      canvas.focus();
      firstInput();
      if (event.pointerType === 'touch') {
        showKeys(true);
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
      } else if (canvas.hasPointerCapture(event.pointerId) || event.target === canvas) {
        buttons(event.buttons & 7);
      }
    };
    window.addEventListener('pointerup', up);
    window.addEventListener('pointercancel', up);
    window.addEventListener('blur', () => {
      buttons(0);
      releaseKey();
    });
    for (const button of keys.querySelectorAll('button')) {
      button.addEventListener('pointerdown', holdKey);
      button.addEventListener('pointerup', releaseKey);
      button.addEventListener('pointercancel', releaseKey);
      button.addEventListener('lostpointercapture', releaseKey);
      button.addEventListener('contextmenu', (event) => event.preventDefault());
    }
    document.getElementById('show-keys').addEventListener('click', () => {
      showKeys(keys.hidden);
      canvas.focus();
    });
  }

  // On a touch screen, or with ?keys=1, the on-screen keys are shown from the start (keys=0
  // hides them on a touch screen).
  const touchScreen = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  frame.width = canvas.width;
  frame.height = canvas.height;
  frame.pixels = new Uint32Array(frame.width * frame.height).fill(Black);
  translate();
  showKeys(query.get('keys') === '1' || (touchScreen && query.get('keys') !== '0'));
  listen();

  // --- The end: the message, and the offer to start again.
  let endedAt = 0;
  function finish(message) {
    if (ended) return;
    ended = true;
    endedAt = performance.now();
    silence();
    releaseKey();
    document.getElementById('end-message').textContent = message;
    document.getElementById('end').style.display = 'flex';
    document.getElementById('again').focus();
  }

  return {
    // For a source: the display and the speaker it drives, the sink it gives the input to.
    openDisplay, drawRect, shot, capture, speaker, sleep, show, finish, word,
    connect: (given) => { sink = given; },
    setScale: (scale) => { fixedScale = scale; fit(); },
    showKeys,
    // For tests and measurements.
    captures, tones, keepTones, audioContext: () => audio,
    state: () => ({
      ended, running: live(), firstFrame, firstPaint, started,
      text: text.textContent + document.getElementById('end-message').textContent,
      audio: audio ? audio.state : 'none', draws, wakes, endedAt,
    }),
  };
})();
