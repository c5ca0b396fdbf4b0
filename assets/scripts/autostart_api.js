// The autostart facility's page API: window.__BRELVIK__.autostart.
(function () {
  'use strict';
  const api = window.__BRELVIK__;
  if (!api || !api.core || typeof api.core.invoke !== 'function') return;
  const invoke = api.core.invoke;
  api.autostart = Object.freeze({
    async enable() { await invoke('plugin:autostart|enable'); },
    async disable() { await invoke('plugin:autostart|disable'); },
    isEnabled() { return invoke('plugin:autostart|is_enabled'); },
  });
})();
