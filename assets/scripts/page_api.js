// The page API of the desktop layer: window.__BRELVIK__ with its twelve modules and the internal
// bridge window.__BRELVIK_INTERNALS__. Injected into every page's own script world.
(function () {
  'use strict';
  if (window.__BRELVIK_INTERNALS__) return;

  // ---- Transport -----------------------------------------------------------------------------
  // The only piece that knows how a call leaves the page and how its answer comes back; the
  // desktop layer's relay (in an isolated script world, where the invoke key lives) is its
  // counterpart. A call goes out as a "brelvik:invoke" event on window whose detail is the JSON
  // text {"id":N,"cmd":"...","args":"..."}, where args is a string: the arguments' JSON text as
  // JSON.stringify wrote it here, which the relay passes on unread, so numbers reach the native
  // reader as the page wrote them; the answer comes back as a "brelvik:reply" event whose
  // detail is the JSON text {"id":N,"ok":value} or {"id":N,"err":value}. Only JSON text crosses,
  // so nothing depends on how objects pass between script worlds.
  const transport = {
    send(message) {
      window.dispatchEvent(new CustomEvent('brelvik:invoke', { detail: JSON.stringify(message) }));
    },
    listen(onReply) {
      window.addEventListener('brelvik:reply', (event) => {
        let reply;
        try {
          reply = typeof event.detail === 'string' ? JSON.parse(event.detail) : event.detail;
        } catch (_) {
          return;
        }
        if (reply && typeof reply.id === 'number') onReply(reply);
      });
    },
  };
  // ---- End of transport ----------------------------------------------------------------------

  const pending = new Map();
  let nextId = 1;
  transport.listen((reply) => {
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (Object.prototype.hasOwnProperty.call(reply, 'err')) call.reject(reply.err);
    else call.resolve(reply.ok);
  });

  function sendInvoke(cmd, args) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      try {
        // A value JSON has no text for (a function) goes as null, which the native side refuses.
        const text = JSON.stringify(args === undefined ? {} : args);
        transport.send({ id, cmd: String(cmd), args: text === undefined ? 'null' : text });
      } catch (error) {
        pending.delete(id);
        reject(String(error));
      }
    });
  }

  // Functions the native side calls back by number (event handlers, channels).
  const callbacks = new Map();
  let nextCallback = 1;
  function transformCallback(callback, once = false) {
    const id = nextCallback++;
    callbacks.set(id, (payload) => {
      if (once) callbacks.delete(id);
      if (typeof callback === 'function') callback(payload);
    });
    return id;
  }
  function runCallback(id, payload) {
    const fn = callbacks.get(id);
    if (fn) fn(payload);
  }
  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  let mockHandler = null;
  function invoke(cmd, args = {}) {
    if (mockHandler) {
      try {
        return Promise.resolve(mockHandler(cmd, args));
      } catch (error) {
        return Promise.reject(error);
      }
    }
    return sendInvoke(cmd, args);
  }

  const metadata = { currentWindow: { label: 'main' }, currentWebview: { label: 'main', windowLabel: 'main' } };

  const internals = Object.freeze({
    invoke,
    transformCallback,
    runCallback,
    unregisterCallback,
    metadata,
  });
  Object.defineProperty(window, '__BRELVIK_INTERNALS__', { value: internals, configurable: false });

  // Channels: the application sends data to a page-held callback; the page fetches a large
  // message with the channel-fetch command.
  class Channel {
    constructor(onmessage) {
      this.onmessage = onmessage || (() => {});
      this.id = transformCallback((message) => this.onmessage(message));
    }
    toJSON() {
      return '__CHANNEL__:' + this.id;
    }
  }

  const plugin = (module, command) => 'plugin:' + module + '|' + command;
  const call = (module, command, args) => invoke(plugin(module, command), args);

  const core = Object.freeze({
    invoke,
    transformCallback,
    Channel,
    isBrelvik: () => true,
    convertFileSrc: (path) => String(path),
  });

  const app = Object.freeze({
    getVersion: () => call('app', 'version'),
    getName: () => call('app', 'name'),
    getToolkitVersion: () => call('app', 'toolkit_version'),
    getIdentifier: () => call('app', 'identifier'),
    getBundleType: () => call('app', 'bundle_type'),
    supportsMultipleWindows: () => call('app', 'supports_multiple_windows'),
  });

  class LogicalSize {
    constructor(width, height) { this.type = 'Logical'; this.width = width; this.height = height; }
    toPhysical(scale) { return new PhysicalSize(this.width * scale, this.height * scale); }
  }
  class PhysicalSize {
    constructor(width, height) { this.type = 'Physical'; this.width = width; this.height = height; }
    toLogical(scale) { return new LogicalSize(this.width / scale, this.height / scale); }
  }
  class LogicalPosition {
    constructor(x, y) { this.type = 'Logical'; this.x = x; this.y = y; }
    toPhysical(scale) { return new PhysicalPosition(this.x * scale, this.y * scale); }
  }
  class PhysicalPosition {
    constructor(x, y) { this.type = 'Physical'; this.x = x; this.y = y; }
    toLogical(scale) { return new LogicalPosition(this.x / scale, this.y / scale); }
  }
  const dpi = Object.freeze({ LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition });

  async function listen(event, handler, options = {}) {
    const target = options.target || { kind: 'Any' };
    // The page-side callback is released by its own id, the listener by the event id.
    const handlerId = transformCallback(handler);
    const id = await call('event', 'listen', { event, target, handler: handlerId });
    return () => {
      unregisterCallback(handlerId);
      return call('event', 'unlisten', { event, eventId: id });
    };
  }
  async function once(event, handler, options = {}) {
    const unlisten = await listen(event, (e) => { unlisten(); handler(e); }, options);
    return unlisten;
  }
  const event = Object.freeze({
    listen,
    once,
    emit: (name, payload) => call('event', 'emit', { event: name, payload }),
    emitTo: (target, name, payload) =>
      call('event', 'emit_to', { target: typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target, event: name, payload }),
  });

  class Resource {
    constructor(rid) { this.rid = rid; }
    close() { return call('resources', 'close', { rid: this.rid }); }
  }

  class Image extends Resource {
    static async new(rgba, width, height) { return new Image(await call('image', 'new', { rgba, width, height })); }
    static async fromBytes(bytes) { return new Image(await call('image', 'from_bytes', { bytes })); }
    static async fromPath(path) { return new Image(await call('image', 'from_path', { path })); }
    rgba() { return call('image', 'rgba', { rid: this.rid }); }
    size() { return call('image', 'size', { rid: this.rid }); }
  }
  const image = Object.freeze({ Image });

  class Menu extends Resource {
    static async new(options = {}) { return new Menu(await call('menu', 'new', { kind: 'Menu', options })); }
    static async default() { return new Menu(await call('menu', 'create_default')); }
    append(items) { return call('menu', 'append', { rid: this.rid, kind: 'Menu', items }); }
    prepend(items) { return call('menu', 'prepend', { rid: this.rid, kind: 'Menu', items }); }
    insert(items, position) { return call('menu', 'insert', { rid: this.rid, kind: 'Menu', items, position }); }
    remove(item) { return call('menu', 'remove', { rid: this.rid, kind: 'Menu', item }); }
    removeAt(position) { return call('menu', 'remove_at', { rid: this.rid, kind: 'Menu', position }); }
    items() { return call('menu', 'items', { rid: this.rid, kind: 'Menu' }); }
    get(id) { return call('menu', 'get', { rid: this.rid, kind: 'Menu', id }); }
    popup(at, window) { return call('menu', 'popup', { rid: this.rid, kind: 'Menu', window, at }); }
    setAsAppMenu() { return call('menu', 'set_as_app_menu', { rid: this.rid }); }
    setAsWindowMenu(window) { return call('menu', 'set_as_window_menu', { rid: this.rid, window }); }
  }
  const menu = Object.freeze({ Menu });

  const mocks = Object.freeze({
    mockIPC(handler) { mockHandler = handler; },
    clearMocks() { mockHandler = null; },
  });

  const path = Object.freeze({
    sep: () => '/',
    basename: (p, ext) => call('path', 'basename', { path: p, ext }),
    dirname: (p) => call('path', 'dirname', { path: p }),
    extname: (p) => call('path', 'extname', { path: p }),
    isAbsolute: (p) => call('path', 'is_absolute', { path: p }),
    join: (...paths) => call('path', 'join', { paths }),
    normalize: (p) => call('path', 'normalize', { path: p }),
    resolve: (...paths) => call('path', 'resolve', { paths }),
    resolveResource: (p) => call('path', 'resolve_directory', { directory: 'Resource', path: p }),
  });

  class TrayIcon extends Resource {
    constructor(rid, id) { super(rid); this.id = id; }
    static async new(options = {}) {
      const [rid, id] = await call('tray', 'new', { options });
      return new TrayIcon(rid, id);
    }
    static async getById(id) {
      const rid = await call('tray', 'get_by_id', { id });
      return rid == null ? null : new TrayIcon(rid, id);
    }
    static removeById(id) { return call('tray', 'remove_by_id', { id }); }
    setIcon(icon) { return call('tray', 'set_icon', { rid: this.rid, icon }); }
    setMenu(m) { return call('tray', 'set_menu', { rid: this.rid, menu: m && [m.rid, 'Menu'] }); }
    setTooltip(tooltip) { return call('tray', 'set_tooltip', { rid: this.rid, tooltip }); }
    setTitle(title) { return call('tray', 'set_title', { rid: this.rid, title }); }
    setVisible(visible) { return call('tray', 'set_visible', { rid: this.rid, visible }); }
  }
  const tray = Object.freeze({ TrayIcon });

  class Webview {
    constructor(label, windowLabel) { this.label = label; this.windowLabel = windowLabel; }
    position() { return call('webview', 'webview_position', { label: this.label }); }
    size() { return call('webview', 'webview_size', { label: this.label }); }
  }
  const currentWebview = () => new Webview(metadata.currentWebview.label, metadata.currentWebview.windowLabel);
  const webview = Object.freeze({
    Webview,
    getCurrentWebview: currentWebview,
    getAllWebviews: async () =>
      (await call('webview', 'get_all_webviews')).map((w) => new Webview(w.label, w.windowLabel)),
  });

  class Window {
    constructor(label) { this.label = label; }
    static getCurrent() { return new Window(metadata.currentWindow.label); }
    static async getAll() { return (await call('window', 'get_all_windows')).map((l) => new Window(l)); }
  }
  const windowQueries = {
    scaleFactor: 'scale_factor', innerPosition: 'inner_position', outerPosition: 'outer_position',
    innerSize: 'inner_size', outerSize: 'outer_size', isFullscreen: 'is_fullscreen',
    isMinimized: 'is_minimized', isMaximized: 'is_maximized', isFocused: 'is_focused',
    isDecorated: 'is_decorated', isResizable: 'is_resizable', isMaximizable: 'is_maximizable',
    isMinimizable: 'is_minimizable', isClosable: 'is_closable', isVisible: 'is_visible',
    isEnabled: 'is_enabled', title: 'title', theme: 'theme', isAlwaysOnTop: 'is_always_on_top',
    currentMonitor: 'current_monitor', primaryMonitor: 'primary_monitor',
    availableMonitors: 'available_monitors', cursorPosition: 'cursor_position',
    toggleMaximize: 'internal_toggle_maximize',
  };
  for (const [method, command] of Object.entries(windowQueries)) {
    Window.prototype[method] = function () { return call('window', command, { label: this.label }); };
  }
  const windowModule = Object.freeze({
    Window,
    getCurrentWindow: () => Window.getCurrent(),
    getAllWindows: () => Window.getAll(),
  });

  class WebviewWindow extends Window {
    static getCurrent() { return new WebviewWindow(metadata.currentWindow.label); }
  }
  const webviewWindow = Object.freeze({
    WebviewWindow,
    getCurrentWebviewWindow: () => WebviewWindow.getCurrent(),
  });

  // Extensible on purpose: the facility scripts add their members to it.
  window.__BRELVIK__ = {
    app, core, dpi, event, image, menu, mocks, path, tray, webview, webviewWindow, window: windowModule,
  };
})();
