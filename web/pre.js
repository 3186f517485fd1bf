// Runs inside beltdrop.js before the game starts: the save folder on the browser's storage,
// the console, and the page's visibility.
(function () {
  'use strict';
  // The store's folder; the page passes it as --profile.
  const kSaveDir = '/save';
  // Writes reach IndexedDB at most this often while the game plays.
  const kSyncDelayMs = 1500;

  let syncing = false;
  let dirty = false;
  let timer = 0;

  function sync() {
    timer = 0;
    if (syncing) {
      dirty = true;
      return;
    }
    dirty = false;
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.warn('WEB: the save could not be written to the browser storage', error);
      if (dirty) schedule(kSyncDelayMs);
    });
  }

  function schedule(delayMs) {
    if (timer === 0) timer = setTimeout(sync, delayMs);
  }

  function syncNow() {
    if (timer !== 0) clearTimeout(timer);
    sync();
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(kSaveDir);
    FS.mount(IDBFS, {}, kSaveDir);
    // A write to the save folder is a commit of the store: write it out soon. The file
    // system's own calls are wrapped (this emscripten reports writes only in debug builds).
    const inSave = function (path) { return typeof path === 'string' && path.startsWith(kSaveDir + '/'); };
    const write = FS.write;
    FS.write = function (stream) {
      const written = write.apply(this, arguments);
      if (inSave(stream.path)) schedule(kSyncDelayMs);
      return written;
    };
    ['unlink', 'rename', 'truncate', 'ftruncate'].forEach(function (name) {
      const call = FS[name];
      FS[name] = function (path) {
        const result = call.apply(this, arguments);
        if (inSave(path) || (typeof path === 'number' && FS.getStream(path) && inSave(FS.getStream(path).path)))
          schedule(kSyncDelayMs);
        return result;
      };
    });
    addRunDependency('beltdrop-save');
    FS.syncfs(true, function (error) {
      if (error) console.warn('WEB: the saved game could not be read from the browser storage', error);
      removeRunDependency('beltdrop-save');
    });
  });

  // The game's log lines carry their level: errors stay errors on the console.
  Module.printErr = function (text) {
    // "beltdrop: ..." is a refused command line (a bad grant in the address): the game did not start.
    if (/\[(error|critical)\]/.test(text) || /^beltdrop: /.test(text)) console.error(text);
    else if (/\[warning\]/.test(text)) console.warn(text);
    else console.log(text);
  };
  Module.print = function (text) { console.log(text); };

  // A hidden page gets no frames: the pause path runs now and its save goes out at once.
  function setHidden(hidden) {
    if (Module.calledRun && Module._BeltdropPageHidden) Module._BeltdropPageHidden(hidden ? 1 : 0);
    if (hidden && Module.calledRun) syncNow();
  }
  document.addEventListener('visibilitychange', function () { setHidden(document.hidden); });
  window.addEventListener('pagehide', function () { setHidden(true); });
  window.addEventListener('pageshow', function (event) { if (event.persisted) setHidden(document.hidden); });
  Module.beltdropSyncNow = syncNow;
})();
