// Runs the three global page scripts in a fresh script context that stands in for a page, with a
// relay on the other side of the transport that answers like the desktop layer's.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const dir = process.argv[2];
const read = (name) => fs.readFileSync(path.join(dir, name), 'utf8');
const scripts = ['page_api.js', 'autostart_api.js', 'window_state_api.js'].map(read);
// Node 18 (Debian 12's) has Event but no global CustomEvent; the scripts need only its detail.
const CustomEvent = globalThis.CustomEvent ?? class CustomEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.detail = init.detail ?? null;
  }
};

function makePage(answer) {
  const target = new EventTarget();
  const window = {
    addEventListener: target.addEventListener.bind(target),
    removeEventListener: target.removeEventListener.bind(target),
    dispatchEvent: target.dispatchEvent.bind(target),
  };
  const calls = [];
  // The relay: takes the outgoing event and answers with a reply event. The arguments travel as
  // their JSON text, which the relay hands on unread.
  target.addEventListener('brelvik:invoke', (event) => {
    const message = JSON.parse(event.detail);
    assert.equal(typeof message.args, 'string');
    message.argsText = message.args;
    message.args = JSON.parse(message.args);
    calls.push(message);
    const reply = answer(message);
    if (reply === undefined) return;  // never answered
    queueMicrotask(() =>
      target.dispatchEvent(new CustomEvent('brelvik:reply', { detail: JSON.stringify({ id: message.id, ...reply }) })));
  });
  const context = vm.createContext({ window, CustomEvent, EventTarget, Promise, JSON, Object, Map, String, queueMicrotask });
  return { context, window, calls, run: (code) => vm.runInContext(code, context) };
}

const tests = [];
const test = (name, fn) => tests.push([name, fn]);

test('the global object has the twelve modules and the facilities', async () => {
  const page = makePage(() => ({ ok: null }));
  scripts.forEach(page.run);
  const api = page.window.__BRELVIK__;
  assert.deepEqual(Object.keys(api).sort(), ['app', 'autostart', 'core', 'dpi', 'event', 'image', 'menu', 'mocks',
    'path', 'tray', 'webview', 'webviewWindow', 'window', 'windowState'].sort());
  assert.equal(typeof page.window.__BRELVIK_INTERNALS__.invoke, 'function');
  assert.equal(typeof api.core.invoke, 'function');
  assert.deepEqual(Object.keys(api.autostart).sort(), ['disable', 'enable', 'isEnabled']);
  assert.deepEqual(Object.keys(api.windowState).sort(),
    ['StateFlags', 'filename', 'restoreState', 'restoreStateCurrent', 'saveWindowState']);
  assert.deepEqual({ ...api.windowState.StateFlags },
    { SIZE: 1, POSITION: 2, MAXIMIZED: 4, VISIBLE: 8, DECORATIONS: 16, FULLSCREEN: 32, ALL: 63 });
});

test('invoke resolves with the reply value and rejects with the bare string', async () => {
  const page = makePage((m) => (m.cmd === 'fails' ? { err: 'Impresora no encontrada' } : { ok: { echo: m.args } }));
  scripts.forEach(page.run);
  const invoke = page.window.__BRELVIK__.core.invoke;
  assert.deepEqual(await invoke('print_escpos_silent', { req: { mode: 'tcp' } }), { echo: { req: { mode: 'tcp' } } });
  await assert.rejects(invoke('fails'), (e) => e === 'Impresora no encontrada');
  const internals = page.window.__BRELVIK_INTERNALS__.invoke;
  assert.deepEqual(await internals('x'), { echo: {} });
  assert.deepEqual(page.calls.map((c) => c.cmd), ['print_escpos_silent', 'fails', 'x']);
});

test('the arguments leave as the JSON text the page wrote', async () => {
  const page = makePage(() => ({ ok: null }));
  scripts.forEach(page.run);
  const invoke = page.window.__BRELVIK__.core.invoke;
  await invoke('print_escpos_silent', { req: { mode: 'tcp', text: 'Se\u00f1or \ud800' } });
  await invoke('x', () => {});
  const texts = [String.raw`{"req":{"mode":"tcp","text":"Señor \ud800"}}`, 'null'];
  // Numbers a page writes as raw JSON text (where the script engine has it) are not rewritten.
  if (typeof JSON.rawJSON === 'function') {
    await invoke('print_escpos_silent', { req: { mode: 'tcp', copies: JSON.rawJSON('1e400'),
      printerPort: JSON.rawJSON('9100.0'), baud: JSON.rawJSON('1' + '0'.repeat(399)) } });
    texts.push(`{"req":{"mode":"tcp","copies":1e400,"printerPort":9100.0,"baud":1${'0'.repeat(399)}}}`);
  }
  assert.deepEqual(page.calls.map((c) => c.argsText), texts);
});

test('replies are matched to their calls by id, in any order', async () => {
  const held = [];
  const page = makePage((m) => { held.push(m); return undefined; });
  scripts.forEach(page.run);
  const invoke = page.window.__BRELVIK__.core.invoke;
  const first = invoke('a');
  const second = invoke('b');
  const reply = (m, body) => page.window.dispatchEvent(new CustomEvent('brelvik:reply', { detail: JSON.stringify({ id: m.id, ...body }) }));
  reply(held[1], { ok: 'B' });
  reply(held[0], { ok: 'A' });
  reply(held[0], { ok: 'again' });  // a second answer is ignored
  page.window.dispatchEvent(new CustomEvent('brelvik:reply', { detail: 'not json' }));
  assert.equal(await second, 'B');
  assert.equal(await first, 'A');
});

test('facility calls use their command keys and arguments', async () => {
  const page = makePage((m) => ({ ok: m.cmd.endsWith('is_enabled') ? true : m.cmd.endsWith('filename') ? '.window-state.json' : null }));
  scripts.forEach(page.run);
  const { autostart, windowState } = page.window.__BRELVIK__;
  assert.equal(await autostart.enable(), undefined);
  assert.equal(await autostart.disable(), undefined);
  assert.equal(await autostart.isEnabled(), true);
  assert.equal(await windowState.filename(), '.window-state.json');
  await windowState.restoreState('main', 3);
  await windowState.restoreStateCurrent();
  await windowState.saveWindowState(windowState.StateFlags.SIZE);
  assert.deepEqual(page.calls.map((c) => [c.cmd, c.args]), [
    ['plugin:autostart|enable', {}],
    ['plugin:autostart|disable', {}],
    ['plugin:autostart|is_enabled', {}],
    ['plugin:window-state|filename', {}],
    ['plugin:window-state|restore_state', { label: 'main', flags: 3 }],
    ['plugin:window-state|restore_state', { label: 'main', flags: 63 }],
    ['plugin:window-state|save_window_state', { flags: 1 }],
  ]);
});

test('unlisten releases the page-side handler, not only the listener', async () => {
  const page = makePage((m) => ({ ok: m.cmd === 'plugin:event|listen' ? 7 : null }));
  scripts.forEach(page.run);
  const seen = [];
  const unlisten = await page.window.__BRELVIK__.event.listen('tick', (e) => seen.push(e));
  const handlerId = page.calls[0].args.handler;
  page.window.__BRELVIK_INTERNALS__.runCallback(handlerId, 'one');
  await unlisten();
  page.window.__BRELVIK_INTERNALS__.runCallback(handlerId, 'two');
  assert.deepEqual(seen, ['one']);
  assert.deepEqual(page.calls[1].args, { event: 'tick', eventId: 7 });
});

test('facility scripts do nothing without the global object', async () => {
  const page = makePage(() => ({ ok: null }));
  page.run(scripts[1]);
  page.run(scripts[2]);
  assert.equal(page.window.__BRELVIK__, undefined);
  assert.equal(page.calls.length, 0);
});

test('a second injection keeps the first object', async () => {
  const page = makePage(() => ({ ok: 1 }));
  page.run(scripts[0]);
  const first = page.window.__BRELVIK__;
  page.run(scripts[0]);
  assert.equal(page.window.__BRELVIK__, first);
});

test('mocks replace the transport', async () => {
  const page = makePage(() => ({ ok: 'native' }));
  scripts.forEach(page.run);
  const { core, mocks } = page.window.__BRELVIK__;
  mocks.mockIPC((cmd) => 'mocked ' + cmd);
  assert.equal(await core.invoke('x'), 'mocked x');
  mocks.clearMocks();
  assert.equal(await core.invoke('x'), 'native');
});

(async () => {
  let failed = 0;
  for (const [name, fn] of tests) {
    try {
      await fn();
      console.log('ok - ' + name);
    } catch (error) {
      failed++;
      console.log('not ok - ' + name + '\n' + (error && error.stack));
    }
  }
  process.exit(failed ? 1 : 0);
})();
