// The page's source in a room of the game server: the room's screen, speaker and end come over
// a WebSocket at the room's own address, and what the player does goes back over it, to the one
// game that everybody in the room shares. The page's bar shows the room's address with a copy
// button and who is there. A lost connection is tried again by itself; the room then sends its
// screen as it is now. The server serves this file in a room in place of the page's program.
'use strict';

(() => {
  const Version = 1;
  const Type = {
    Hello: 0x01, Key: 0x02, Motion: 0x03, Buttons: 0x04, Drag: 0x05,
    Screen: 0x10, Band: 0x11, Tone: 0x12,
    Welcome: 0x20, Presence: 0x21, Refused: 0x22, End: 0x23,
  };
  const czech = Rubavec.word('keys') === 'Klávesy';
  const Words = {
    copy: ['Kopírovat adresu', 'Copy the address'],
    copied: ['Adresa zkopírována', 'Address copied'],
    inRoom: ['Ve hře: ', 'In the game: '],
    joined: [' · někdo přišel', ' · someone joined'],
    left: [' · někdo odešel', ' · someone left'],
    lost: ['Spojení se ztratilo, připojuji znovu…', 'Connection lost, connecting again…'],
    noRoom: ['Tato hra neexistuje nebo už skončila.', 'This game does not exist or has ended.'],
    full: ['Ve hře je už tolik lidí, kolik jich může být.', 'The game has as many people as it can take.'],
    version: ['Server mluví jinou verzí protokolu. Načtěte stránku znovu.',
              'The server speaks another version of the protocol. Load the page again.'],
    newGame: ['Nová hra', 'Nová hra'],
  };
  function word(name) {
    return Words[name][czech ? 0 : 1];
  }

  // --- The bar: the room's address to copy, and who is there; on a narrow screen the copy
  // button stands for the address.
  const style = document.createElement('style');
  style.textContent = '#bar { flex-wrap: wrap; } #copy, #presence { white-space: nowrap; } ' +
      '@media (max-width: 700px) { #address { display: none; } }';
  document.head.appendChild(style);
  const bar = document.getElementById('bar');
  const address = document.createElement('input');
  address.id = 'address';
  address.readOnly = true;
  address.value = location.origin + location.pathname;
  address.tabIndex = -1;
  address.style.cssText = 'font: inherit; background: #111; color: #ccc; border: 1px solid #444; ' +
      'border-radius: 4px; padding: 2px 6px; min-width: 0; width: 16em; flex: 0 1 auto;';
  const copy = document.createElement('button');
  copy.id = 'copy';
  copy.type = 'button';
  copy.tabIndex = -1;
  copy.textContent = word('copy');
  const presence = document.createElement('span');
  presence.id = 'presence';
  bar.insertBefore(presence, document.getElementById('show-keys'));
  bar.insertBefore(address, presence);
  bar.insertBefore(copy, presence);
  copy.addEventListener('click', () => {
    const done = () => { copy.textContent = word('copied'); };
    address.select();
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(address.value).then(done, () => {
        if (document.execCommand('copy')) done();
      });
    } else if (document.execCommand('copy')) {
      done();
    }
  });
  // The game is the room's: it is not started afresh here, and a new one is a new room.
  document.getElementById('afresh').hidden = true;
  const again = document.getElementById('again');
  again.textContent = word('newGame');
  again.addEventListener('click', () => { location.href = '/'; });

  // --- The screen: kept as colour values, drawn through the page in the room's colours.
  let width = 0, height = 0, pixels = null;
  // The runs of a screen or band (a byte a run of up to 16 pixels of one colour: the colour
  // in the low four bits, the length less one in the high four) as count pixels.
  function pixelsOf(bytes, at, count) {
    const out = new Uint8Array(count);
    for (let n = 0; n < count && at < bytes.length; ++at) {
      const run = bytes[at], end = Math.min(count, n + (run >> 4) + 1);
      out.fill(run & 15, n, end);
      n = end;
    }
    return out;
  }
  const colours = new Uint32Array(16);
  function draw(left, top, w, rows) {
    const rgba = new Uint8Array(w * rows * 4);
    const out = new Uint32Array(rgba.buffer);
    for (let y = 0; y < rows; ++y) {
      const from = (top + y) * width + left;
      for (let x = 0; x < w; ++x) out[y * w + x] = colours[pixels[from + x]];
    }
    Rubavec.drawRect(rgba, left, top, w, rows);
  }
  function screen(view, bytes) {
    const w = view.getUint16(1, true), h = view.getUint16(3, true);
    for (let i = 0; i < 16; ++i) {
      const at = 5 + i * 3;
      // RGBA in memory order, as ImageData holds it.
      colours[i] = (0xFF000000 | bytes[at + 2] << 16 | bytes[at + 1] << 8 | bytes[at]) >>> 0;
    }
    if (w !== width || h !== height) {
      width = w;
      height = h;
      Rubavec.openDisplay(w, h);
    }
    pixels = pixelsOf(bytes, 53, w * h);
    draw(0, 0, w, h);
  }
  function band(view, bytes) {
    const left = view.getUint16(1, true), top = view.getUint16(3, true);
    const w = view.getUint16(5, true), rows = view.getUint16(7, true);
    if (!pixels || left + w > width || top + rows > height) return;
    const changed = pixelsOf(bytes, 9, w * rows);
    for (let y = 0; y < rows; ++y)
      pixels.set(changed.subarray(y * w, (y + 1) * w), (top + y) * width + left);
    draw(left, top, w, rows);
  }

  // --- The connection.
  let socket = null, joined = false, ended = false, away = false, delay = 500;
  let state = { presence: 0, refused: 0, exitCode: null, connections: 0 };
  function end(message) {
    ended = true;
    joined = false;
    Rubavec.finish(message);
  }
  function send(bytes) {
    if (socket && socket.readyState === WebSocket.OPEN && joined) socket.send(bytes);
  }
  function receive(data) {
    const bytes = new Uint8Array(data), view = new DataView(data);
    if (!bytes.length) return;
    switch (bytes[0]) {
      case Type.Welcome:
        joined = true;
        delay = 500;
        ++state.connections;
        break;
      case Type.Presence: {
        const change = view.getInt8(2);
        state.presence = bytes[1];
        presence.textContent = word('inRoom') + bytes[1] +
            (change > 0 ? word('joined') : change < 0 ? word('left') : '');
        break;
      }
      case Type.Screen:
        screen(view, bytes);
        break;
      case Type.Band:
        band(view, bytes);
        break;
      case Type.Tone:
        Rubavec.speaker(view.getUint16(1, true), view.getUint32(3, true));
        break;
      case Type.Refused:
        state.refused = bytes[1];
        end(word(['', 'noRoom', 'full', 'version'][bytes[1]] || 'noRoom'));
        break;
      case Type.End:
        state.exitCode = bytes[1];
        end(bytes[1] === 0 ? Rubavec.word('ended') : Rubavec.word('exited') + bytes[1] + '.');
        break;
    }
  }
  function connect() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    socket = new WebSocket(scheme + location.host + location.pathname);
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => socket.send(new Uint8Array([Type.Hello, Version & 255, Version >> 8]));
    socket.onmessage = (event) => receive(event.data);
    socket.onclose = () => {
      joined = false;
      if (ended || away) return;
      presence.textContent = word('lost');
      setTimeout(connect, delay);
      delay = Math.min(delay * 2, 8000);
    };
  }

  // --- The player's input, as the page reads it.
  function int16(value) {
    return Math.max(-32768, Math.min(32767, value));
  }
  function pair(type, dx, dy) {
    const bytes = new Uint8Array(5);
    const view = new DataView(bytes.buffer);
    bytes[0] = type;
    view.setInt16(1, int16(dx), true);
    view.setInt16(3, int16(dy), true);
    send(bytes);
  }
  Rubavec.connect({
    running: () => joined && !ended,
    key: (code, character, modifiers) => {
      if (!/^[A-Za-z0-9]{1,32}$/.test(code)) return;
      const bytes = new Uint8Array(7 + code.length);
      const view = new DataView(bytes.buffer);
      bytes[0] = Type.Key;
      bytes[1] = modifiers & 63;
      view.setUint32(2, character > 0x10FFFF ? 0 : character, true);
      bytes[6] = code.length;
      for (let i = 0; i < code.length; ++i) bytes[7 + i] = code.charCodeAt(i);
      send(bytes);
    },
    motion: (dx, dy) => pair(Type.Motion, dx, dy),
    drag: (dx, dy) => pair(Type.Drag, dx, dy),
    buttons: (bits) => send(new Uint8Array([Type.Buttons, bits & 7])),
  });

  // A page left for another leaves the room at once, even when the browser keeps it to come
  // back to; coming back, it joins again.
  window.addEventListener('pagehide', () => {
    away = true;
    if (socket) socket.close();
  });
  window.addEventListener('pageshow', (event) => {
    if (!event.persisted || ended) return;
    away = false;
    connect();
  });

  window.RubavecRoom = { state: () => Object.assign({ joined, ended }, state) };
  connect();
})();
