// The window-state facility's page API: window.__BRELVIK__.windowState.
(function () {
  'use strict';
  const api = window.__BRELVIK__;
  if (!api || !api.core || typeof api.core.invoke !== 'function') return;
  const invoke = api.core.invoke;
  const StateFlags = Object.freeze({
    SIZE: 1, POSITION: 2, MAXIMIZED: 4, VISIBLE: 8, DECORATIONS: 16, FULLSCREEN: 32, ALL: 63,
  });
  const currentLabel = () => {
    const internals = window.__BRELVIK_INTERNALS__;
    return (internals && internals.metadata && internals.metadata.currentWindow.label) || 'main';
  };
  const restoreState = (label, flags = StateFlags.ALL) =>
    invoke('plugin:window-state|restore_state', { label, flags });
  api.windowState = Object.freeze({
    StateFlags,
    filename: () => invoke('plugin:window-state|filename'),
    restoreState,
    restoreStateCurrent: (flags = StateFlags.ALL) => restoreState(currentLabel(), flags),
    saveWindowState: (flags = StateFlags.ALL) => invoke('plugin:window-state|save_window_state', { flags }),
  });
})();
