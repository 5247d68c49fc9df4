// The program in the page, the source of what the page shows: the address's query becomes its
// options, its files are fetched, and the session's key recording is kept in the browser's
// storage, so that a reload replays it at once and the game goes on where it was.
'use strict';

(() => {
  const query = new URLSearchParams(location.search);
  // The program's build, written in by the build: a session of another program is not replayed.
  const Build = '@PROGRAM_BUILD@';

  // --- Options: ?adapter=herc&seed=5&mute=1 become the program's --adapter=herc --seed=5 --mute.
  // Other parameters (a shared link's tracking tags) are left alone, with a line in the console.
  const Values = ['adapter', 'scale', 'mono', 'seed'];
  const Flags = ['mute', 'fullscreen'];
  const RecordFile = 'record.txt';
  const ScriptLimit = 1024 * 1024;
  // What the visitor typed for each option, as messages name it.
  const typed = {};

  // A text from the address as a message shows it: control characters escaped, cut short.
  function given(value) {
    const shown = value.replace(/[\u0000-\u001f\u007f]/g,
                                (c) => '\\x' + c.charCodeAt(0).toString(16).padStart(2, '0'));
    return shown.length > 80 ? shown.slice(0, 80) + '...' : shown;
  }

  function optionArguments() {
    const args = [], ignored = [];
    for (const [name, value] of query) {
      typed[name] = given(name + '=' + value);
      if (Flags.includes(name)) {
        if (value === '1' || value === '') args.push('--' + name);
        else if (value !== '0') args.push('--' + name + '=' + value);
      } else if (Values.includes(name)) {
        if (name === 'scale' && /^[0-9]+$/.test(value)) Rubavec.setScale(Number(value));
        args.push('--' + name + '=' + value);
      } else if (name !== 'keys' && name !== 'record') {
        ignored.push(given(name));
      }
    }
    if (ignored.length) console.log('rubavec: ignored in the address: ' + ignored.join(', '));
    if (query.get('record') === '1') args.push('--record=' + RecordFile);
    return args;
  }

  // The program's own messages name its options as the visitor typed them in the address.
  function inAddress(line) {
    if (/^Try 'rubavec --help'/.test(line)) {
      return 'Volby se zadávají v adrese stránky, například ?adapter=ega&seed=5&mute=1';
    }
    return line.replace(/'--([a-z-]+)'/g, (whole, name) => (typed[name] ? "'" + typed[name] + "'" : whole));
  }

  // keys=FILE: a key script beside the page (keys=1 and keys=0 show and hide the keys strip).
  function scriptName() {
    const path = query.get('keys');
    return path === null || path === '1' || path === '0' ? null : path;
  }
  // Only a relative path on the page's own origin: no scheme, no other host, no data.
  function besideThePage(path) {
    if (path === '' || /^[a-z][a-z0-9+.-]*:/i.test(path) || /^[\\/]/.test(path) || path.includes('\\')) {
      return false;
    }
    try {
      return new URL(path, location.href).origin === location.origin;
    } catch (error) {
      return false;
    }
  }

  // A file's bytes, at most limit of them; a file beyond that is refused whole.
  async function fetchFile(path, limit) {
    try {
      const response = await fetch(path, { cache: 'no-cache' });
      if (!response.ok) return { error: 'HTTP ' + response.status };
      if (!limit) return { data: new Uint8Array(await response.arrayBuffer()) };
      if (Number(response.headers.get('Content-Length')) > limit) return { tooLarge: true };
      const reader = response.body.getReader();
      const parts = [];
      let size = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > limit) {
          reader.cancel();
          return { tooLarge: true };
        }
        parts.push(value);
      }
      const data = new Uint8Array(size);
      let at = 0;
      for (const part of parts) {
        data.set(part, at);
        at += part.length;
      }
      return { data };
    } catch (error) {
      return { error: String(error) };
    }
  }

  // --- The session: its key recording (what the player typed and clicked, with the emulated
  // times and each game's seed) kept in localStorage for these options and this build, saved
  // as it grows. Storage that is full, refused or absent only means no session is kept.
  const SessionFolder = '/session';
  const SessionFile = SessionFolder + '/keys';
  const ResumeFile = SessionFolder + '/resume.keys';
  const SaveAfter = 300;
  let sessionKey = null, resumed = false, saveTimer = 0, storageFailed = false;

  // A file the program writes, as far as it has written it: until it is complete the program
  // writes it under a temporary name beside it (.NAME.XXXXXX), whose mode the page's file
  // system may leave unreadable. Null when there is none.
  function readOutput(path) {
    if (!Module.FS) return null;
    const checks = Module.FS.ignorePermissions;
    Module.FS.ignorePermissions = true;
    try {
      return readWritten(path);
    } finally {
      Module.FS.ignorePermissions = checks;
    }
  }
  function readWritten(path) {
    const slash = path.lastIndexOf('/');
    const folder = slash < 0 ? '.' : path.slice(0, slash) || '/';
    const prefix = '.' + path.slice(slash + 1) + '.';
    try {
      return Module.FS.readFile(path, { encoding: 'utf8' });
    } catch (error) {
      try {
        const temporary = Module.FS.readdir(folder).find((name) => name.startsWith(prefix));
        return temporary ? Module.FS.readFile(folder + '/' + temporary, { encoding: 'utf8' }) : null;
      } catch (error) {
        return null;
      }
    }
  }

  function storage() {
    try {
      return window.localStorage;
    } catch (error) {
      return null;
    }
  }
  function storageProblem(error) {
    if (storageFailed) return;
    storageFailed = true;
    console.log('rubavec: the session cannot be kept in this browser (' + error + ')');
  }
  function storedSession() {
    try {
      const text = storage() && storage().getItem(sessionKey);
      if (!text) return null;
      const session = JSON.parse(text);
      if (session && session.build === Build && typeof session.keys === 'string') return session.keys;
      console.log('rubavec: the kept session is from another build of the page; starting afresh');
    } catch (error) {
      console.log('rubavec: the kept session cannot be read (' + error + '); starting afresh');
    }
    dropSession();
    return null;
  }
  function dropSession() {
    clearTimeout(saveTimer);
    try {
      if (storage() && sessionKey) storage().removeItem(sessionKey);
    } catch (error) {
      storageProblem(error);
    }
  }
  // The recording as it is now.
  function recording() {
    return readOutput(SessionFile);
  }
  function saveSession() {
    clearTimeout(saveTimer);
    saveTimer = 0;
    if (!sessionKey || !running) return;
    const keys = recording();
    if (keys === null) return;
    try {
      if (storage()) storage().setItem(sessionKey, JSON.stringify({ build: Build, keys }));
    } catch (error) {
      storageProblem(error);
    }
  }
  function inputGiven() {
    if (sessionKey && !saveTimer) saveTimer = setTimeout(saveSession, SaveAfter);
  }
  // Starts afresh: the kept session is dropped and the page loaded again.
  function afresh() {
    dropSession();
    sessionKey = null;
    location.reload();
  }
  document.getElementById('afresh').addEventListener('click', afresh);
  window.addEventListener('pagehide', saveSession);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') saveSession();
  });

  // --- The end: the program's exit, or its crash.
  let running = false, shuttingDown = false, ended = false;
  const printed = [], errors = [];
  function readRecord() {
    return readOutput(RecordFile) || '';
  }
  function end(message) {
    if (ended) return;
    ended = true;
    running = false;
    clearTimeout(saveTimer);
    document.getElementById('record').textContent = readRecord();
    Rubavec.finish(message);
  }
  // A resumed session that fails is dropped, and the game starts afresh.
  function resumeFailed(what) {
    console.log('rubavec: the kept session does not replay (' + what + '); starting afresh');
    ended = true;
    afresh();
  }
  function exited(code) {
    if (code === 0) {
      dropSession();
      sessionKey = null;
      // What the program said last is its own end (a refused adapter says why).
      if (printed.length) {
        document.getElementById('text').textContent = errors.map((line) => line + '\n').join('');
        end(printed.join('\n'));
      } else {
        end(Rubavec.word('ended'));
      }
    } else if (resumed) {
      resumeFailed('exit code ' + code);
    } else {
      end(Rubavec.word('exited') + code + '.');
    }
  }
  document.getElementById('again').addEventListener('click', () => location.reload());

  window.Module = {
    arguments: [],
    print: (line) => {
      printed.push(line);
      Rubavec.show(line);
      console.log(line);
    },
    printErr: (line) => {
      line = inAddress(line);
      errors.push(line);
      Rubavec.show(line);
      console.error(line);
    },
    onExit: exited,
    // The program's exit passes here even while the page keeps its runtime alive (an exit from
    // within a wait does), and so does an error that nothing caught. An exit also passes when
    // main has merely given the browser its first turn; the program's end shuts down first.
    quit: (code, thrown) => {
      if (thrown && thrown.name !== 'ExitStatus') {
        if (resumed) resumeFailed(String(thrown));
        else end(Rubavec.word('crashed') + thrown);
      } else if (shuttingDown) {
        exited(code);
        // The program's normal end unwinds as the runtime's own unwinding does, which reaches
        // the page as a rejection that is no error (below), not as an uncaught exit.
        throw 'unwind';
      }
      throw thrown;
    },
    onAbort: (what) => {
      if (resumed) resumeFailed(String(what));
      else end(Rubavec.word('crashed') + what);
    },
    preRun: [],
  };

  Rubavec.shutdown = () => {
    shuttingDown = true;
  };
  Rubavec.readRecord = readRecord;
  Rubavec.connect({
    running: () => running,
    key: (code, character, modifiers) => {
      Module.ccall('rubavec_key', null, ['string', 'number', 'number'], [code, character, modifiers]);
      inputGiven();
    },
    motion: (dx, dy) => {
      Module._rubavec_motion(dx, dy);
      inputGiven();
    },
    drag: (dx, dy) => {
      Module._rubavec_drag(dx, dy);
      inputGiven();
    },
    buttons: (bits) => {
      Module._rubavec_buttons(bits);
      inputGiven();
    },
  });

  function notStarted(line) {
    Rubavec.show(line);
    end(Rubavec.word('notStarted'));
  }

  async function start() {
    const args = optionArguments();
    const script = scriptName();
    if (script !== null && !besideThePage(script)) {
      notStarted("rubavec: the key script '" + given(script) + "' must be a path beside the page");
      return;
    }
    // Every file is asked for at once: one after another, each would wait a round trip of the
    // network for the one before. The program's two files are asked for afresh each time (a
    // server may answer that they have not changed), so a rebuilt program is never run with a
    // stale half.
    const dataNames = ['FONTCS.EGA', 'RUBAVEC.HLP'];
    const dataFiles = dataNames.map((name) => fetchFile(name));
    const scriptFile = script !== null ? fetchFile(script, ScriptLimit) : null;
    const programFile = fetchFile('rubavec.js');
    const wasm = fetch('rubavec.wasm', { cache: 'no-cache' });
    wasm.catch(() => {});  // a failure is told when the program asks for it
    const files = {};
    for (const [i, name] of dataNames.entries()) {
      const file = await dataFiles[i];
      // A missing data file is left to the program, which says so itself.
      if (file.data) files[name] = file.data;
    }
    if (script !== null) {
      const file = await scriptFile;
      if (file.tooLarge) {
        notStarted("rubavec: the key script '" + given(script) + "' is larger than 1 MB");
        return;
      }
      if (!file.data) {
        notStarted("rubavec: cannot fetch the key script '" + given(script) + "' (" + file.error + ')');
        return;
      }
      files[script] = file.data;
      args.push('--keys=' + script);
    } else {
      // Without a key script the session is recorded, and a kept one replayed first.
      const options = args.filter((arg) => !arg.startsWith('--record=')).join(' ');
      sessionKey = 'rubavec-session' + (options ? ' ' + options : '');
      const kept = storedSession();
      if (kept !== null) {
        files[ResumeFile] = new TextEncoder().encode(kept);
        args.push('--keys=' + ResumeFile);
        resumed = true;
      }
      args.push('--record-keys=' + SessionFile);
    }
    Module.arguments = args;
    Module.preRun.push(() => {
      // No console input: a question on the console gets the end of input.
      Module.FS.init(() => null, null, null);
      Module.FS.mkdir(SessionFolder);
      for (const [name, data] of Object.entries(files)) {
        const slash = name.lastIndexOf('/');
        if (slash > 0) Module.FS.mkdirTree(name.slice(0, slash));
        Module.FS.writeFile(name, data);
      }
    });
    const program = await programFile;
    if (!program.data) {
      notStarted("rubavec: cannot load the program 'rubavec.js' (" + program.error + ')');
      return;
    }
    Module.instantiateWasm = (imports, receive) => {
      wasm
        .then((response) => {
          if (!response.ok) throw new Error("cannot load 'rubavec.wasm' (HTTP " + response.status + ')');
          return WebAssembly.instantiateStreaming(response, imports);
        })
        .then((result) => receive(result.instance, result.module))
        .catch((error) => notStarted('rubavec: ' + error.message));
      return {};
    };
    // Input reaches the program once it runs.
    Module.onRuntimeInitialized = () => {
      running = true;
    };
    const element = document.createElement('script');
    element.textContent = new TextDecoder().decode(program.data);
    document.body.appendChild(element);
  }

  // The service worker keeps the page's files for play with no network, once the page has
  // loaded; a browser without one, or one that refuses it, leaves the page as it is.
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch((error) => {
      console.log('rubavec: the page is not kept for offline play (' + error.message + ')');
    });
  }

  window.addEventListener('load', keepForOffline);
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason === 'unwind') event.preventDefault();
  });
  start();
})();
