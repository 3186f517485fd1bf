// The page around the game: checks, loading bar, one game per browser, the offline cache.
(function () {
  'use strict';

  // A 3x phone screen drawn at full resolution costs more than the frame allows; 2x looks the
  // same at arm's length.
  const kPixelRatioCap = 2;
  const overlay = document.getElementById('overlay');
  const fill = document.getElementById('fill');
  const message = document.getElementById('message');
  const canvas = document.getElementById('canvas');

  function say(text) {
    overlay.style.display = 'flex';
    message.textContent = text;
  }

  // The drawing size follows the device's pixel ratio up to the cap (the game reads it from
  // window.devicePixelRatio through SDL).
  const ratio = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
    Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
  if (ratio && ratio.get && ratio.configurable !== false) {
    Object.defineProperty(window, 'devicePixelRatio', {
      configurable: true,
      get: function () { return Math.min(ratio.get.call(window), kPixelRatioCap); },
    });
  }

  // Gestures belong to the game, not to the page.
  const stop = function (event) { event.preventDefault(); };
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('gesturestart', stop);
  document.addEventListener('contextmenu', stop);
  document.addEventListener('dblclick', stop);

  // What the address asks for, from a fixed list: nothing else reaches the game's command line.
  const query = new URLSearchParams(location.search);
  const args = ['--profile', '/save'];
  const ads = query.get('ads');
  if (ads !== null) {
    if (['demo', 'none', 'success', 'fail'].includes(ads)) args.push('--ads', ads);
    else console.warn('WEB: ads=' + ads + ' is not one of demo, none, success, fail; playing with demo');
  }
  const scene = query.get('scene');
  if (scene !== null) {
    if (['main', 'match'].includes(scene)) args.push('--scene', scene);
    else console.warn('WEB: scene=' + scene + ' is not one of main, match; playing main');
  }

  // Developer options, as the desktop's `--grant KEY=VALUE` (repeatable: a saved value written
  // before the game starts), `--tuning FILE` (a tuning file in the save folder, written there
  // by a developer's script) and `--refill-belts`. Only a page served from this machine takes
  // them, so a link to a published copy cannot rewrite a player's save; the game checks the
  // values itself.
  const local = ['127.0.0.1', 'localhost', '[::1]'].includes(location.hostname);
  const developer = function (name, value, pattern, what) {
    if (!local) console.warn('WEB: ' + name + '=' + value + ' is taken only from a page served on this machine');
    else if (pattern.test(value)) args.push('--' + name, value);
    else console.warn('WEB: ' + name + '=' + value + ' is not ' + what + '; ignored');
  };
  query.getAll('grant').forEach(function (grant) {
    developer('grant', grant, /^[A-Za-z][A-Za-z0-9_.]{0,80}=(((int|float):)?[-+0-9.eE]{1,32}|text:[-+A-Za-z0-9_.]{0,64})$/,
              'KEY=NUMBER or KEY=text:WORD');
  });
  const tuning = query.get('tuning');
  if (tuning !== null) developer('tuning', tuning, /^\/save\/[A-Za-z0-9_-]{1,40}\.json$/, 'a /save/NAME.json file');
  // `refill-belts` (no value) like `--refill-belts`: a car that falls is made again at its
  // belt's far end, so a measurement keeps its cars for as long as it runs.
  if (query.has('refill-belts')) {
    if (!local) console.warn('WEB: refill-belts is taken only from a page served on this machine');
    else if (query.get('refill-belts') === '') args.push('--refill-belts');
    else console.warn('WEB: refill-belts takes no value; ignored');
  }

  // The offline copy: a new build's worker takes over and the page offers a restart.
  if ('serviceWorker' in navigator) {
    const hadController = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('WEB: no offline copy: ' + error);
    });
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (!hadController) return;  // the first install: this page is already the newest
      const button = document.getElementById('update');
      button.style.display = 'block';
      button.addEventListener('click', function () { location.reload(); });
    });
  }

  function hasWebGl2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (error) {
      return false;
    }
  }

  function start() {
    window.beltdropTimes = { navigationToStart: performance.now() };
    window.Module = {
      canvas: canvas,
      arguments: args,
      setStatus: function (text) {
        const parts = /\((\d+(\.\d+)?)\/(\d+)\)/.exec(text || '');
        if (parts) fill.style.width = (100 * Number(parts[1]) / Number(parts[3])).toFixed(1) + '%';
      },
      monitorRunDependencies: function (left) {
        if (left === 0) fill.style.width = '100%';
      },
      postRun: [function () {
        // main() has set up the loop; the browser's next frames draw the game.
        requestAnimationFrame(function () {
          requestAnimationFrame(function () {
            window.beltdropTimes.firstFrame = performance.now();
            overlay.style.display = 'none';
            canvas.focus();
          });
        });
      }],
      onAbort: function (what) {
        say('The game stopped: ' + what + '. Reload the page to play on; your progress is saved.');
      },
    };
    const script = document.createElement('script');
    script.src = 'beltdrop.js';
    script.onerror = function () { say('The game could not be loaded. Check the connection and reload.'); };
    document.body.appendChild(script);
  }

  if (!hasWebGl2()) {
    say('Beltdrop needs WebGL 2, which this browser does not offer (or has switched off). ' +
        'A current Chrome, Firefox or Safari plays it.');
    fill.parentElement.style.display = 'none';
    return;
  }

  // One game per browser: two pages writing one save would overwrite each other's progress.
  // A reload can meet the old page's lock for a moment, so the lock is asked for a few times.
  if (!navigator.locks) {
    start();
    return;
  }
  let tries = 0;
  (function ask() {
    navigator.locks.request('beltdrop-save', { ifAvailable: true }, function (lock) {
      if (lock === null) {
        if (++tries < 10) {
          setTimeout(ask, 200);
        } else {
          say('Beltdrop is already open in another tab or window. Close it there to play here.');
          fill.parentElement.style.display = 'none';
        }
        return undefined;
      }
      start();
      return new Promise(function () {});  // held while this page lives
    });
  })();
})();
