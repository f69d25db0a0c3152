// Runs in the page before the game's main(): where the game's folders are, and the settings
// kept in IndexedDB across reloads (engine/web/settings_web.cpp).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // Only the data folder (the settings store) is kept; the log and caches live for one visit.
  ENV.XDG_DATA_HOME = '/persist/data';
  ENV.XDG_STATE_HOME = '/tmp/state';
  ENV.XDG_CACHE_HOME = '/tmp/cache';
  // The page is its own window system; the desktop's look for DISPLAY would find none.
  ENV.SDL_VIDEODRIVER = 'emscripten';
  // The development server serves the page beside the game's messages (/play/): the game talks
  // to the address the page came from.
  if (location.protocol === 'http:' || location.protocol === 'https:')
    ENV.TILEBLOOM_SERVER_BASE_URL = location.origin;
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  addRunDependency('tb-persist');
  FS.syncfs(true, function (error) {
    // Without IndexedDB (a private window may refuse it) the game starts with empty settings.
    if (error) console.error('tilebloom: the kept settings could not be read: ' + error);
    removeRunDependency('tb-persist');
  });
});

// Copies /persist to IndexedDB; a call while a copy runs makes one more copy after it, so the
// last change always gets there. Module.tbPersistedCount counts finished copies.
Module.tbPersistedCount = 0;
Module.tbPersist = (function () {
  var running = false;
  var again = false;
  function copy() {
    running = true;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) console.error('tilebloom: the settings could not be kept: ' + error);
      else Module.tbPersistedCount++;
      if (again) {
        again = false;
        copy();
      }
    });
  }
  return function () {
    if (running) again = true;
    else copy();
  };
})();
addEventListener('pagehide', function () { Module.tbPersist(); });
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') Module.tbPersist();
});

// SDL's audio for the browser calls this helper of a later emscripten than Debian's: a browser
// keeps sound off until the player touches the page, so the audio starts at the first input.
function autoResumeAudioContext(context) {
  if (context.state === 'running') return;
  var kinds = ['keydown', 'mousedown', 'touchstart'];
  function resume() {
    context.resume();
    kinds.forEach(function (kind) { document.removeEventListener(kind, resume); });
  }
  kinds.forEach(function (kind) { document.addEventListener(kind, resume); });
}

// SDL's audio callback is called through emscripten's dynCall, which Debian's emscripten keeps
// out of the page unless something of its own asks for it.
function dynCall(signature, pointer, args) {
  return wasmTable.get(pointer).apply(null, args || []);
}
