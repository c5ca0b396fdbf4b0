'use strict';
// The WebView2 host's relay script in headless Chromium, with a scripted window.chrome.webview in
// place of the runtime's: what it posts for a call, how answers find their call, that frames get
// no relay, and that page scripts which replace what they can never see the invoke key.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

const KEY = 'k-3f9a1c0e5b7d2468';
const RELAY = fs
  .readFileSync(path.join(__dirname, '..', '..', 'assets', 'scripts', 'webview2_relay.js'), 'utf8')
  .replace('"__BRELVIK_INVOKE_KEY__"', JSON.stringify(KEY));
const TOP = 'http://brelvik.localhost/index.html';
const FRAME = 'http://frame.invalid/frame.html';

let browser;

before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.BRELVIK_CHROMIUM || '/usr/bin/chromium',
    args: ['--host-resolver-rules=MAP * ~NOTFOUND'],
    timeout: 60000,
  });
});

after(async () => {
  if (browser) await browser.close();
});

// Runs first in every frame: the runtime's web-message object, recording what is posted.
function fakeWebview() {
  const posted = [];
  const listeners = [];
  const webview = {
    postMessage(text) { posted.push(text); },
    addEventListener(type, fn) { if (type === 'message') listeners.push(fn); },
  };
  Object.defineProperty(window, '__host', {
    value: { posted, deliver(data) { for (const f of listeners) f({ data }); } },
  });
  window.chrome = window.chrome || {};
  window.chrome.webview = webview;
}

// The page's side of the wire: a call as the page API sends it, and the replies it gets.
const PAGE_SIDE = `
  window.__replies = [];
  window.addEventListener('brelvik:reply', (e) => window.__replies.push(e.detail));
  window.__call = (id, cmd, args) => window.dispatchEvent(new CustomEvent('brelvik:invoke',
      { detail: JSON.stringify({ id, cmd, args }) }));
`;

async function open(body = '') {
  const context = await browser.newContext();
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url === TOP)
      return route.fulfill({ status: 200, contentType: 'text/html',
                             body: `<!doctype html><script>${PAGE_SIDE}</script>${body}` });
    if (url === FRAME)
      return route.fulfill({ status: 200, contentType: 'text/html',
                             body: `<!doctype html><script>${PAGE_SIDE}</script>` });
    return route.fulfill({ status: 404, body: '' });
  });
  await context.addInitScript(fakeWebview);
  await context.addInitScript(RELAY);
  const page = await context.newPage();
  await page.goto(TOP);
  return { context, page };
}

const posted = (frame) => frame.evaluate(() => window.__host.posted.slice());
const replies = (frame) => frame.evaluate(() => window.__replies.slice());

test('a call goes out with the key, its argument text unchanged and the page address', async () => {
  const { context, page } = await open();
  const args = '{"req":{"printer":"Caja 1","lines":["Total: 9,50 €","\\u00e9"]}}';
  await page.evaluate((a) => window.__call(7, 'print_escpos_silent', a), args);
  const [text] = await posted(page);
  const msg = JSON.parse(text);
  assert.deepEqual(Object.keys(msg), ['key', 'cmd', 'args', 'href', 'id']);
  assert.equal(msg.key, KEY);
  assert.equal(msg.cmd, 'print_escpos_silent');
  assert.equal(msg.args, args);
  assert.equal(msg.href, TOP);
  assert.match(msg.id, /^[0-9a-z]+\.1$/);
  await context.close();
});

test('answers reach their own call once; unknown, repeated and malformed answers are ignored',
     async () => {
  const { context, page } = await open();
  await page.evaluate(() => { window.__call(1, 'a', '{}'); window.__call(2, 'b', '{}'); });
  const ids = (await posted(page)).map((t) => JSON.parse(t).id);
  await page.evaluate(([first, second]) => {
    const h = window.__host;
    h.deliver(second + ' {"err":"Command b not allowed by ACL"}');
    h.deliver(second + ' {"ok":1}');
    h.deliver('zz.9 {"ok":1}');
    h.deliver(first);
    h.deliver(first + ' ');
    h.deliver({ id: first });
    h.deliver(first + ' {"ok":{"weight":1.25,"ok":true}}');
  }, ids);
  assert.deepEqual(await replies(page), [
    '{"id":2,"err":"Command b not allowed by ACL"}',
    '{"id":1,"ok":{"weight":1.25,"ok":true}}',
  ]);
  await context.close();
});

test('what is not the page API\'s call is never posted', async () => {
  const { context, page } = await open();
  await page.evaluate(() => {
    const send = (detail) => window.dispatchEvent(new CustomEvent('brelvik:invoke', { detail }));
    send({ id: 1, cmd: 'a', args: '{}' });
    send('not json');
    send('null');
    send('[1,2]');
    send(JSON.stringify({ id: '1', cmd: 'a', args: '{}' }));
    send(JSON.stringify({ id: 1.5, cmd: 'a', args: '{}' }));
    send(JSON.stringify({ id: 1, cmd: 7, args: '{}' }));
    send(JSON.stringify({ id: 1, cmd: 'a', args: {} }));
    send(JSON.stringify({ id: 1, cmd: 'a' }));
    send(JSON.stringify({ id: 3, cmd: 'a', args: '{}' }));
  });
  const out = await posted(page);
  assert.equal(out.length, 1);
  assert.equal(JSON.parse(out[0]).args, '{}');
  await context.close();
});

test('an answer owed to the document before a reload matches nothing in the new one', async () => {
  const { context, page } = await open();
  await page.evaluate(() => window.__call(1, 'a', '{}'));
  const [old] = (await posted(page)).map((t) => JSON.parse(t).id);
  await page.reload();
  await page.evaluate(() => window.__call(1, 'a', '{}'));
  const [fresh] = (await posted(page)).map((t) => JSON.parse(t).id);
  assert.notEqual(old, fresh);
  await page.evaluate((id) => window.__host.deliver(id + ' {"ok":"stale"}'), old);
  assert.deepEqual(await replies(page), []);
  await context.close();
});

test('a frame gets no relay: its calls are never posted', async () => {
  const { context, page } = await open(`<iframe src="${FRAME}"></iframe>`);
  const frame = page.frames().find((f) => f.url() === FRAME) ||
                (await page.waitForEvent('frameattached'));
  await frame.waitForLoadState();
  await frame.evaluate(() => window.__call(1, 'print_escpos_silent', '{}'));
  assert.deepEqual(await posted(frame), []);
  assert.deepEqual(await posted(page), []);
  await context.close();
});

test('page scripts that replace what they can never see the invoke key', async () => {
  // Every override records what it is handed; the relay must keep working and keep the key out.
  const hostile = `<script>
    const seen = [];
    window.__seen = seen;
    // Objects are noted with their own values, so a key inside one is seen too.
    const note = (x) => {
      try {
        if (x && typeof x === 'object')
          for (const k of Object.keys(x)) seen.push(k + '=' + String(x[k]));
        else seen.push(String(x));
      } catch (e) { seen.push('?'); }
    };
    const json = JSON.stringify;
    JSON.stringify = function (...a) { a.forEach(note); return json.apply(JSON, a); };
    const parse = JSON.parse;
    JSON.parse = function (...a) { a.forEach(note); return parse.apply(JSON, a); };
    Object.defineProperty(Object.prototype, 'toJSON',
                          { configurable: true, value() { note(this); return this; } });
    Object.defineProperty(Object.prototype, 'key', { configurable: true, get() { note('key'); } });
    for (const name of ['concat', 'slice', 'indexOf', 'replace', 'toString', 'valueOf', 'split'])
      { const f = String.prototype[name];
        String.prototype[name] = function (...a) { note(this); a.forEach(note);
                                                   return f.apply(this, a); }; }
    const isSafe = Number.isSafeInteger;
    Number.isSafeInteger = (v) => { note(v); return isSafe(v); };
    const post = window.chrome.webview.postMessage;
    window.chrome.webview.postMessage = (t) => { note(t); return post(t); };
    const dispatch = EventTarget.prototype.dispatchEvent;
    EventTarget.prototype.dispatchEvent = function (e) { note(e.detail); return dispatch.call(this, e); };
    const add = EventTarget.prototype.addEventListener;
    EventTarget.prototype.addEventListener = function (t, f, o) { note(f); return add.call(this, t, f, o); };
    Function.prototype.toString = function () { note('toString'); return ''; };
  </script>`;
  const { context, page } = await open(hostile);
  await page.evaluate(() => window.__call(5, 'check_server_health', '{"url":"http://x/"}'));
  const out = await posted(page);
  assert.equal(out.length, 1);
  assert.equal(JSON.parse(out[0]).key, KEY);
  const seen = await page.evaluate(() => window.__seen.join('\n'));
  assert.ok(seen.length > 0, 'the overrides ran');
  assert.ok(!seen.includes(KEY), 'a page override saw the invoke key');
  await context.close();
});
