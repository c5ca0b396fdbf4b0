'use strict';
// The launcher page in headless Chromium. The agent's bridge is a scripted command-call function
// whose answers the test gives one by one; timers run on the browser's fake clock; the servers the
// page leaves for are answered by request routing, so nothing reaches the network.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { chromium } = require('playwright-core');

const PAGE = fs.readFileSync(process.env.BRELVIK_LAUNCHER_PAGE);
const DOMAIN = process.env.BRELVIK_VENDOR_DOMAIN;
const DEFAULT_URL = `https://${DOMAIN}/impresor`;
const STORAGE_KEY = 'brelvik_print_app_url';
const SCREENSHOTS = process.env.BRELVIK_SCREENSHOT_DIR;
const LAN = 'http://192.168.1.50:8080/impresor';
const PROBING = 'Verificando conexión con el servidor...';
const RETRYING = 'Sin conexión a internet — Reintentando automáticamente en ';
const NO_RETRY = 'No se pudo conectar con el servidor.';
const REFUSED = 'Dirección de servidor no válida';
const UNREACHABLE = { ok: false, host: '192.168.1.50', port: 8080, latencyMs: null,
                      error: 'Connection refused (os error 111)' };
// Stands for a storage that throws on every access.
const STORAGE_FAILS = Symbol('storage fails');
const CLOCK_START = Date.parse('2025-03-03T09:00:00Z');

let server;
let origin;
let browser;

before(async () => {
  server = http.createServer((req, res) => {
    if (req.url.split('?')[0] === '/index.html') {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end(PAGE);
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: process.env.BRELVIK_CHROMIUM || '/usr/bin/chromium',
    // Belt and braces to the routing below: no name is ever resolved.
    args: ['--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
    timeout: 60000,
  });
  if (SCREENSHOTS) fs.mkdirSync(SCREENSHOTS, { recursive: true });
});

after(async () => {
  if (browser) await browser.close();
  if (server) await new Promise((resolve) => server.close(resolve));
});

// Runs in the page before its own script: the scripted bridge and the seeded storage.
function pageSetup({ bridge, seed, storageFails, launcherOrigin, key }) {
  if (location.origin !== launcherOrigin) return;
  if (storageFails) {
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get() { throw new DOMException('Storage disabled', 'SecurityError'); },
    });
  } else if (!sessionStorage.getItem('seeded')) {
    sessionStorage.setItem('seeded', '1');
    if (seed !== null) localStorage.setItem(key, seed);
  }
  window.__calls = [];
  window.__pending = [];
  const make = (via) => (cmd, args) => {
    let saved;
    try { saved = localStorage.getItem(key); } catch (e) { saved = 'unreadable'; }
    window.__calls.push({ via, cmd, args: JSON.parse(JSON.stringify(args)), saved });
    return new Promise((resolve, reject) => window.__pending.push({ resolve, reject }));
  };
  if (bridge === 'core' || bridge === 'both') window.__BRELVIK__ = { core: { invoke: make('core') } };
  if (bridge === 'not-a-function') window.__BRELVIK__ = { core: { invoke: 'invoke' } };
  if (bridge === 'internals' || bridge === 'both' || bridge === 'not-a-function') {
    window.__BRELVIK_INTERNALS__ = { invoke: make('internals') };
  }
}

// Opens the launcher with a fresh profile. seed: the stored address (null: none).
async function openLauncher(t, { bridge = 'core', seed = null, query = '' } = {}) {
  const context = await browser.newContext({ viewport: { width: 1120, height: 760 } });
  t.after(() => context.close());
  const requests = [];
  const left = [];
  context.on('request', (r) => requests.push(r.url()));
  await context.route((url) => url.origin !== origin, (route) => {
    left.push(route.request().url());
    return route.fulfill({ status: 200, contentType: 'text/html',
                           body: '<!DOCTYPE html><title>Servidor</title><p>Aplicación del comercio</p>' });
  });
  // Paused: time moves only when the test runs it forward.
  await context.clock.install({ time: CLOCK_START });
  await context.clock.pauseAt(CLOCK_START + 1000);
  await context.addInitScript(pageSetup, {
    bridge, seed: seed === STORAGE_FAILS ? null : seed, storageFails: seed === STORAGE_FAILS,
    launcherOrigin: origin, key: STORAGE_KEY,
  });
  const page = await context.newPage();
  const url = `${origin}/index.html${query}`;
  await page.goto(url);
  const historyAtLoad = await page.evaluate(() => history.length);

  const L = {
    page, url, requests, left, historyAtLoad,
    calls: () => page.evaluate(() => window.__calls),
    resolve: (value) => page.evaluate((v) => window.__pending.shift().resolve(v), value),
    reject: (value) => page.evaluate((v) => window.__pending.shift().reject(v), value),
    // A rejection value that JSON cannot carry, built in the page from source text.
    rejectWith: (source) => page.evaluate((s) => window.__pending.shift().reject(new Function(`return ${s}`)()), source),
    tick: (ms) => page.clock.runFor(ms),
    status: () => page.evaluate((key) => {
      const $ = (id) => document.getElementById(id);
      let saved;
      try { saved = localStorage.getItem(key); } catch (e) { saved = 'unreadable'; }
      return {
        state: $('statusBox').className.replace(/\bstatus\b/, '').trim(),
        title: $('statusTitle').textContent,
        detail: $('statusDetail').textContent,
        form: !$('serverPanel').hidden,
        toggle: $('toggleLanBtn').textContent,
        field: $('printUrl').value,
        heading: $('heading').textContent,
        saved,
      };
    }, STORAGE_KEY),
    // The page has left for target, by replacing itself in the history.
    assertLeftFor: async (target) => {
      await page.waitForURL(target, { timeout: 10000 });
      assert.deepEqual(L.left, [target]);
      assert.equal(await page.evaluate(() => history.length), L.historyAtLoad);
      assert.equal(await page.goBack(), null);
    },
    assertStayed: () => {
      assert.equal(page.url(), url);
      assert.deepEqual(L.left, []);
    },
    shot: async (name) => {
      if (SCREENSHOTS) {
        await page.screenshot({ path: path.join(SCREENSHOTS, `${name}.png`), animations: 'disabled' });
      }
    },
  };
  return L;
}

function retrying(seconds, target, reason) {
  return { state: 'error', title: `${RETRYING}${seconds}s`, detail: reason ? `${target} · ${reason}` : target };
}

function pick(status, keys) {
  return Object.fromEntries(keys.map((k) => [k, status[k]]));
}

test('at load the saved address is trimmed, shown and saved before the probe starts', async (t) => {
  const cases = [
    { name: 'first start', seed: null, target: DEFAULT_URL, saved: DEFAULT_URL },
    { name: 'only white space', seed: ' \t\n ', target: DEFAULT_URL, saved: DEFAULT_URL },
    { name: 'spaces around', seed: `  ${LAN} \t`, target: LAN, saved: LAN },
    { name: 'storage fails', seed: STORAGE_FAILS, target: DEFAULT_URL, saved: 'unreadable' },
  ];
  for (const c of cases) {
    await t.test(c.name, async (t) => {
      const L = await openLauncher(t, { seed: c.seed });
      assert.deepEqual(await L.calls(),
                       [{ via: 'core', cmd: 'check_server_health', args: { url: c.target }, saved: c.saved }]);
      const s = await L.status();
      assert.deepEqual(pick(s, ['state', 'title', 'detail', 'field', 'form', 'toggle', 'heading', 'saved']), {
        state: '', title: PROBING, detail: c.target, field: c.target, form: false,
        toggle: 'Editar servidor LAN / Nube', heading: 'Conectando tu Impresor Automático', saved: c.saved,
      });
      if (c.name === 'first start') await L.shot('automatic');
    });
  }
});

test('the page fetches nothing but itself', async (t) => {
  const L = await openLauncher(t, { seed: LAN });
  assert.deepEqual(L.requests.filter((u) => !u.endsWith('/favicon.ico')), [L.url]);
  assert.equal(await L.page.title(), 'Brelvik Print · Impresor Automático');
  assert.equal(await L.page.evaluate(() => document.documentElement.lang), 'es');
});

test('a reachable server shows the latency and is opened 200 ms later in place of the launcher', async (t) => {
  const cases = [
    { latencyMs: 42, title: 'Conectado (42 ms) · Abriendo...' },
    { latencyMs: 0, title: 'Conectado (0 ms) · Abriendo...' },
    { latencyMs: null, title: 'Conectado · Abriendo...' },
  ];
  for (const c of cases) {
    await t.test(c.title, async (t) => {
      const L = await openLauncher(t, { seed: LAN });
      await L.resolve({ ok: true, host: '192.168.1.50', port: 8080, latencyMs: c.latencyMs, error: null });
      assert.deepEqual(pick(await L.status(), ['state', 'title', 'detail']),
                       { state: 'ok', title: c.title, detail: LAN });
      if (c.latencyMs === 42) await L.shot('reachable');
      await L.tick(199);
      L.assertStayed();
      await L.tick(1);
      await L.assertLeftFor(LAN);
    });
  }
});

test('an unreachable server is probed again every 5 seconds, without end', async (t) => {
  const L = await openLauncher(t, { seed: LAN });
  await L.resolve(UNREACHABLE);
  assert.deepEqual(pick(await L.status(), ['state', 'title', 'detail']), retrying(5, LAN, UNREACHABLE.error));
  for (const s of [4, 3, 2, 1]) {
    await L.tick(1000);
    assert.deepEqual(pick(await L.status(), ['state', 'title', 'detail']), retrying(s, LAN, UNREACHABLE.error));
    if (s === 3) await L.shot('retrying');
  }
  assert.equal((await L.calls()).length, 1);
  await L.tick(1000);
  assert.equal((await L.calls()).length, 2);
  assert.deepEqual(pick(await L.status(), ['state', 'title', 'detail']), { state: '', title: PROBING, detail: LAN });

  // Without an error text the reason is the fallback.
  for (const error of [null, '']) {
    const before = (await L.calls()).length;
    await L.resolve({ ok: false, host: '192.168.1.50', port: 8080, latencyMs: null, error });
    assert.deepEqual(pick(await L.status(), ['state', 'title', 'detail']),
                     retrying(5, LAN, 'Servidor inalcanzable.'));
    await L.tick(4999);
    assert.equal((await L.calls()).length, before);
    await L.tick(1);
    assert.equal((await L.calls()).length, before + 1);
  }
  const calls = await L.calls();
  assert.ok(calls.every((c) => c.args.url === LAN && c.saved === LAN));
  L.assertStayed();
});

test('opening the form stops the countdown and a pending navigation', async (t) => {
  await t.test('during the countdown', async (t) => {
    const L = await openLauncher(t, { seed: LAN });
    await L.resolve(UNREACHABLE);
    await L.tick(2000);
    await L.page.click('#toggleLanBtn');
    const s = await L.status();
    assert.deepEqual(pick(s, ['form', 'toggle', 'title']),
                     { form: true, toggle: 'Ocultar configuración de servidor', title: `${RETRYING}3s` });
    assert.deepEqual(await L.page.evaluate(() => {
      const f = document.getElementById('printUrl');
      return { focused: document.activeElement === f, start: f.selectionStart, end: f.selectionEnd };
    }), { focused: true, start: 0, end: LAN.length });
    await L.shot('editing');
    await L.tick(20000);
    assert.equal((await L.status()).title, `${RETRYING}3s`);
    assert.equal((await L.calls()).length, 1);

    // Hiding the form again starts nothing.
    await L.page.click('#toggleLanBtn');
    assert.deepEqual(pick(await L.status(), ['form', 'toggle', 'title']),
                     { form: false, toggle: 'Editar servidor LAN / Nube', title: `${RETRYING}3s` });
    await L.tick(20000);
    assert.equal((await L.calls()).length, 1);
  });

  await t.test('while a probe is out: its failure starts no countdown', async (t) => {
    const L = await openLauncher(t, { seed: LAN });
    await L.page.click('#toggleLanBtn');
    await L.page.fill('#printUrl', 'http://10.0.0');
    await L.resolve(UNREACHABLE);
    assert.deepEqual(pick(await L.status(), ['state', 'title', 'detail', 'field']),
                     { state: 'error', title: NO_RETRY, detail: UNREACHABLE.error, field: 'http://10.0.0' });
    await L.tick(20000);
    assert.equal((await L.calls()).length, 1);
    assert.equal((await L.status()).field, 'http://10.0.0');
    // The next probe the user starts retries again.
    await L.page.click('#connectBtn');
    await L.resolve(UNREACHABLE);
    assert.equal((await L.status()).title, `${RETRYING}5s`);
  });

  await t.test('within 200 ms after a success', async (t) => {
    const L = await openLauncher(t, { seed: LAN });
    await L.resolve({ ok: true, host: '192.168.1.50', port: 8080, latencyMs: 3, error: null });
    await L.tick(150);
    await L.page.click('#toggleLanBtn');
    await L.tick(5000);
    L.assertStayed();
    assert.deepEqual(pick(await L.status(), ['state', 'title', 'form']),
                     { state: 'ok', title: 'Conectado (3 ms) · Abriendo...', form: true });
  });
});

test('a rejection is a refused address or a failed connection by its words', async (t) => {
  const refusal = (reason) => ({ refused: true, reason });
  const failure = (reason) => ({ refused: false, reason });
  const cases = [
    { name: 'scheme', value: "Protocolo no permitido ('ftp://'). Solo se permite https:// o http:// en LAN local.",
      expect: refusal("Protocolo no permitido ('ftp://'). Solo se permite https:// o http:// en LAN local.") },
    { name: 'invalid URL', value: "URL del servidor inválida: '192.168.1.10:8080'",
      expect: refusal("URL del servidor inválida: '192.168.1.10:8080'") },
    { name: 'invalid Punycode label', value: "URL del servidor inválida: 'https://xn--a.com'",
      expect: refusal("URL del servidor inválida: 'https://xn--a.com'") },
    { name: 'empty URL', value: 'La URL del servidor no puede estar vacía.',
      expect: refusal('La URL del servidor no puede estar vacía.') },
    { name: 'plain http',
      value: "Por seguridad, HTTP sin cifrar solo está permitido para localhost o red LAN privada (no '203.0.113.5'). Usa HTTPS.",
      expect: refusal("Por seguridad, HTTP sin cifrar solo está permitido para localhost o red LAN privada (no '203.0.113.5'). Usa HTTPS.") },
    { name: 'refusal as an object', value: { message: "URL del servidor inválida: 'x'" },
      expect: refusal("URL del servidor inválida: 'x'") },
    { name: 'the words are case-sensitive', value: 'la url no responde', expect: failure('la url no responde') },
    { name: 'empty text', value: '', expect: failure('') },
    { name: 'object with a message', value: { message: 'Tarea de sondeo cancelada' },
      expect: failure('Tarea de sondeo cancelada') },
    { name: 'an Error', source: "new Error('Fallo del puente')", expect: failure('Fallo del puente') },
    { name: 'empty message', value: { message: '' }, expect: failure('Error de conexión') },
    { name: 'object without message', value: { code: 7 }, expect: failure('Error de conexión') },
    { name: 'null', value: null, expect: failure('Error de conexión') },
    { name: 'a number', value: 42, expect: failure('Error de conexión') },
    { name: 'undefined', source: 'undefined', expect: failure('Error de conexión') },
  ];
  for (const c of cases) {
    await t.test(c.name, async (t) => {
      const L = await openLauncher(t, { seed: LAN });
      if ('source' in c) await L.rejectWith(c.source); else await L.reject(c.value);
      const s = await L.status();
      if (c.expect.refused) {
        assert.deepEqual(pick(s, ['state', 'title', 'detail', 'form', 'toggle', 'saved']), {
          state: 'error', title: REFUSED, detail: c.expect.reason, form: true,
          toggle: 'Ocultar configuración de servidor', saved: LAN,
        });
        if (c.name === 'plain http') await L.shot('refused');
        await L.tick(20000);
        assert.equal((await L.status()).title, REFUSED);
        assert.equal((await L.calls()).length, 1);
      } else {
        assert.deepEqual(pick(s, ['state', 'title', 'detail', 'form']),
                         { ...retrying(5, LAN, c.expect.reason), form: false });
        await L.tick(5000);
        assert.equal((await L.calls()).length, 2);
      }
      L.assertStayed();
    });
  }
});

test('the mode comes from the query: manual only for manual=1', async (t) => {
  for (const query of ['?manual=1', '?manual=true', '?manual=0', '?manual=', '?modo=1']) {
    await t.test(query, async (t) => {
      const L = await openLauncher(t, { query });
      await L.tick(10000);
      const calls = await L.calls();
      const s = await L.status();
      if (query === '?manual=1') {
        assert.deepEqual(calls, []);
        assert.deepEqual(pick(s, ['state', 'title', 'detail', 'heading', 'form', 'toggle', 'field', 'saved']), {
          state: 'manual', title: 'Modo configuración manual — Selecciona servidor Nube o LAN',
          detail: `Servidor actual: ${DEFAULT_URL}`, heading: 'Configurar Servidor de Impresión',
          form: true, toggle: 'Ocultar configuración de servidor', field: DEFAULT_URL, saved: null,
        });
        await L.shot('manual');
      } else {
        assert.deepEqual(calls.map((c) => c.args.url), [DEFAULT_URL]);
        assert.deepEqual(pick(s, ['heading', 'form']), { heading: 'Conectando tu Impresor Automático', form: false });
      }
    });
  }
});

test('in manual mode "Reintentar ahora" does not count down, "Guardar y conectar" does', async (t) => {
  const L = await openLauncher(t, { seed: LAN, query: '?manual=1' });
  assert.equal((await L.status()).detail, `Servidor actual: ${LAN}`);

  await L.page.click('#retryBtn');
  assert.deepEqual((await L.calls()).map((c) => c.args.url), [LAN]);
  await L.resolve(UNREACHABLE);
  assert.deepEqual(pick(await L.status(), ['state', 'title', 'detail']),
                   { state: 'error', title: NO_RETRY, detail: UNREACHABLE.error });
  await L.tick(20000);
  assert.equal((await L.calls()).length, 1);

  // A failed probe task is a connection failure too, and again not retried.
  await L.page.click('#retryBtn');
  await L.reject('La tarea de comprobación falló');
  assert.deepEqual(pick(await L.status(), ['title', 'detail']),
                   { title: NO_RETRY, detail: 'La tarea de comprobación falló' });
  await L.tick(20000);
  assert.equal((await L.calls()).length, 2);

  await L.page.click('#connectBtn');
  await L.resolve(UNREACHABLE);
  assert.deepEqual(pick(await L.status(), ['state', 'title', 'detail']), retrying(5, LAN, UNREACHABLE.error));
  await L.tick(5000);
  assert.equal((await L.calls()).length, 4);
});

test('the controls probe the address they name, one probe at a time', async (t) => {
  await t.test('Enter and "Guardar y conectar" take the field, trimmed', async (t) => {
    const L = await openLauncher(t, { seed: LAN, query: '?manual=1' });
    await L.page.fill('#printUrl', '  http://127.0.0.1:8080/caja  ');
    await L.page.press('#printUrl', 'Enter');
    assert.deepEqual(await L.calls(),
                     [{ via: 'core', cmd: 'check_server_health', args: { url: 'http://127.0.0.1:8080/caja' },
                        saved: 'http://127.0.0.1:8080/caja' }]);
    assert.equal((await L.status()).field, 'http://127.0.0.1:8080/caja');
    await L.resolve(UNREACHABLE);

    // An empty field means the cloud endpoint.
    await L.page.fill('#printUrl', '   ');
    await L.page.click('#connectBtn');
    assert.deepEqual((await L.calls()).map((c) => [c.args.url, c.saved]).at(-1), [DEFAULT_URL, DEFAULT_URL]);
    assert.equal((await L.status()).field, DEFAULT_URL);
  });

  for (const id of ['cloudBtn', 'resetCloudBtn']) {
    await t.test(`${id} switches to the cloud endpoint`, async (t) => {
      const L = await openLauncher(t, { seed: LAN, query: '?manual=1' });
      assert.equal(await L.page.textContent('#cloudBtn'), `Usar Nube (${DOMAIN})`);
      await L.page.click(`#${id}`);
      assert.deepEqual((await L.calls()).map((c) => [c.args.url, c.saved]), [[DEFAULT_URL, DEFAULT_URL]]);
      await L.resolve(UNREACHABLE);
      assert.deepEqual(pick(await L.status(), ['title', 'detail']),
                       pick(retrying(5, DEFAULT_URL, UNREACHABLE.error), ['title', 'detail']));
    });
  }

  await t.test('while a probe is in flight', async (t) => {
    const L = await openLauncher(t, { seed: LAN });
    await L.page.click('#toggleLanBtn');
    await L.page.fill('#printUrl', 'http://10.0.0.5/impresor');
    await L.page.click('#connectBtn');
    await L.page.click('#retryBtn');
    assert.equal((await L.calls()).length, 1);
    assert.deepEqual(pick(await L.status(), ['field', 'saved']),
                     { field: 'http://10.0.0.5/impresor', saved: LAN });
    // The cloud button still writes its address, and probes nothing.
    await L.page.click('#cloudBtn');
    assert.equal((await L.calls()).length, 1);
    assert.deepEqual(pick(await L.status(), ['field', 'saved']), { field: DEFAULT_URL, saved: DEFAULT_URL });
    await L.resolve({ ok: true, host: '192.168.1.50', port: 8080, latencyMs: 5, error: null });
    await L.tick(200);
    await L.assertLeftFor(LAN);
  });
});

test('the command-call function: the global API first, then the internal bridge, else none', async (t) => {
  for (const [bridge, via] of [['core', 'core'], ['both', 'core'], ['internals', 'internals'],
                               ['not-a-function', 'internals']]) {
    await t.test(bridge, async (t) => {
      const L = await openLauncher(t, { bridge, seed: LAN });
      assert.deepEqual((await L.calls()).map((c) => c.via), [via]);
    });
  }
  await t.test('no bridge', async (t) => {
    const L = await openLauncher(t, { bridge: 'none', seed: ` ${LAN} ` });
    assert.deepEqual(pick(await L.status(), ['state', 'title', 'detail', 'saved']),
                     { state: 'ok', title: 'Conectado · Abriendo...', detail: LAN, saved: LAN });
    await L.tick(199);
    L.assertStayed();
    await L.tick(1);
    await L.assertLeftFor(LAN);
  });
  await t.test('no bridge and an address the browser cannot open', async (t) => {
    const L = await openLauncher(t, { bridge: 'none', seed: 'http://[' });
    await L.tick(200);
    const s = await L.status();
    assert.deepEqual(pick(s, ['state', 'title']), { state: 'error', title: NO_RETRY });
    assert.notEqual(s.detail, '');
    L.assertStayed();
  });
});

test('the look of each state', async (t) => {
  const L = await openLauncher(t, { seed: LAN });
  const look = () => L.page.evaluate(() => {
    const css = (sel) => getComputedStyle(document.querySelector(sel));
    const box = css('#statusBox');
    const dot = css('#statusBox .dot');
    return { border: box.borderTopColor, background: box.backgroundColor, title: css('#statusTitle').color,
             dot: dot.backgroundColor, pulse: dot.animationName };
  });
  const card = await L.page.evaluate(() => {
    const c = getComputedStyle(document.querySelector('.card'));
    // The browser snaps used border widths to whole pixels, so the width is read as written.
    const rule = [...document.styleSheets[0].cssRules].find((r) => r.selectorText === '.card');
    return { maxWidth: c.maxWidth, border: `${rule.style.border.split(' ')[0]} ${c.borderTopStyle} ${c.borderTopColor}`,
             shadow: c.boxShadow, padding: c.paddingTop, background: c.backgroundColor };
  });
  assert.deepEqual(card, { maxWidth: '500px', border: '1.5px solid rgb(15, 15, 18)',
                           shadow: 'rgb(15, 15, 18) 6px 6px 0px 0px', padding: '30px',
                           background: 'rgb(255, 255, 255)' });
  const black = 'rgb(15, 15, 18)';
  const red = 'rgb(200, 16, 46)';
  const green = 'rgb(21, 128, 61)';
  assert.deepEqual(await look(), { border: black, background: 'rgb(245, 245, 246)', title: black,
                                   dot: 'rgb(82, 82, 91)', pulse: 'pulse' });
  await L.resolve(UNREACHABLE);
  assert.deepEqual(await look(), { border: red, background: 'rgb(254, 242, 242)', title: red, dot: red,
                                   pulse: 'pulse' });
  await L.tick(5000);
  await L.resolve({ ok: true, host: '192.168.1.50', port: 8080, latencyMs: 9, error: null });
  assert.deepEqual(await look(), { border: green, background: 'rgb(240, 253, 244)', title: green, dot: green,
                                   pulse: 'none' });

  const M = await openLauncher(t, { seed: LAN, query: '?manual=1' });
  const dot = await M.page.evaluate(() => {
    const d = getComputedStyle(document.querySelector('#statusBox .dot'));
    return { dot: d.backgroundColor, pulse: d.animationName };
  });
  assert.deepEqual(dot, { dot: black, pulse: 'none' });
});
