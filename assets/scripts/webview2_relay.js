// The relay of the WebView2 host, the first script of every document: it carries calls from the
// page API to the host and the host's answers back. Top frame only.
//
// WebView2 has no script world of its own for it, so it shares the page's and keeps the invoke key
// where no page script can reach it: in this closure, written only after the top-frame check, used
// only with functions captured before any page script ran, and only ever joined into text by
// string concatenation (no method call, getter or toJSON of the page's ever sees it).
// Page -> relay: "brelvik:invoke" with the detail {"id":N,"cmd":"...","args":"<JSON text>"}.
// Relay -> host (postMessage): {"key":...,"cmd":...,"args":"<the same text>","href":...,"id":"D.n"}
// where D names this document. Host -> relay (a posted string): "D.n {"ok":value}" or
// "D.n {"err":value}"; a call the host drops gets nothing. Relay -> page: "brelvik:reply" with
// {"id":N,"ok":value} or {"id":N,"err":value}.
(() => {
  'use strict';
  if (window !== window.top) return;
  const webview = window.chrome && window.chrome.webview;
  if (!webview || typeof webview.postMessage !== 'function') return;
  const post = webview.postMessage.bind(webview);
  const parse = JSON.parse, stringify = JSON.stringify, isSafeInteger = Number.isSafeInteger;
  const dispatch = window.dispatchEvent.bind(window);
  const Reply = CustomEvent;
  const doc = Math.floor(Math.random() * 4294967296).toString(36) + Date.now().toString(36);
  const pending = Object.create(null);
  let next = 1;
  window.addEventListener('brelvik:invoke', (ev) => {
    const detail = ev.detail;
    if (typeof detail !== 'string') return;
    let msg;
    try { msg = parse(detail); } catch (e) { return; }
    if (!msg || typeof msg !== 'object') return;
    const id = msg.id, cmd = msg.cmd, args = msg.args;
    if (!isSafeInteger(id) || typeof cmd !== 'string' || typeof args !== 'string') return;
    const call = doc + '.' + next++;
    pending[call] = id;
    post('{"key":"__BRELVIK_INVOKE_KEY__","cmd":' + stringify(cmd) + ',"args":' + stringify(args) +
         ',"href":' + stringify(location.href) + ',"id":"' + call + '"}');
  });
  webview.addEventListener('message', (ev) => {
    const data = ev.data;
    if (typeof data !== 'string') return;
    const space = data.indexOf(' ');
    if (space < 1) return;
    const call = data.slice(0, space);
    const env = data.slice(space + 1);
    const id = pending[call];
    if (id === undefined || env.length < 2 || env[0] !== '{') return;
    delete pending[call];
    dispatch(new Reply('brelvik:reply', { detail: '{"id":' + id + ',' + env.slice(1) }));
  });
})();
