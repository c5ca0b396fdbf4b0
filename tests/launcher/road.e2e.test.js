'use strict';
// The whole road in the real agent: launcher, server form, the shop's web application, a printed
// ticket and an opened drawer at a loopback printer, and back to the form from the tray.
// Runs under its own D-Bus session (dbus-run-session) on its own Xvfb display with openbox; the
// agent is a build whose vendor domain is localhost, so its default probe stays on this machine.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFile } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');

const AGENT = process.env.BRELVIK_ROAD_AGENT;
const TRAY_HOST = path.join(__dirname, 'tray_host.py');
const SHOTS = process.env.BRELVIK_ROAD_SCREENSHOTS || path.join(os.tmpdir(), 'brelvik-road-screens');

const TICKET_TEXT = 'Ticket 0001\nSeñor Muñoz\nTotal: 12,50\n';
const PRINTER_TEXT = 'Ticket 0001\nSenor Munoz\nTotal: 12,50\n';
const DRAWER_PULSE = Buffer.from([0x1b, 0x70, 0x00, 0x19, 0xfa, 0x1b, 0x70, 0x01, 0x19, 0xfa]);
const TICKET_BYTES = Buffer.concat([
  Buffer.from([0x1b, 0x40, 0x1b, 0x61, 0x00]),
  Buffer.from(PRINTER_TEXT, 'ascii'),
  Buffer.from([0x0a, 0x0a, 0x0a, 0x0a, 0x1d, 0x56, 0x42, 0x00]),
]);
const TRAY_BUILT = true;
// Colours of the launcher's status box, as the window draws them.
const ERROR_BACKGROUND = [0xfe, 0xf2, 0xf2];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function run(cmd, args, env, { encoding = 'utf8' } = {}) {
  return new Promise((resolve, reject) => {
    execFile(cmd, args, { env, encoding, maxBuffer: 64 << 20, timeout: 30000 }, (err, stdout, stderr) => {
      if (err) reject(new Error(`${cmd} ${args.join(' ')}: ${err.message} ${stderr}`));
      else resolve(stdout);
    });
  });
}

async function until(what, fn, timeoutMs = 30000, stepMs = 250) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    try {
      const v = await fn();
      if (v) return v;
    } catch (e) {
      last = e;
    }
    await sleep(stepMs);
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
}

// Every process the test starts, stopped by its id at the end, last started first.
const started = [];
function start(cmd, args, options) {
  const child = spawn(cmd, args, options);
  started.push(child);
  return child;
}
async function stopAll() {
  for (const child of started.reverse()) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    child.kill('SIGTERM');
    const exited = await Promise.race([new Promise((r) => child.once('exit', () => r(true))), sleep(5000)]);
    if (!exited) child.kill('SIGKILL');
  }
}

function lines(stream) {
  const rl = readline.createInterface({ input: stream });
  const queue = [];
  const waiters = [];
  rl.on('line', (line) => {
    const w = waiters.findIndex((x) => x.match(line));
    if (w >= 0) waiters.splice(w, 1)[0].resolve(line);
    else queue.push(line);
  });
  return (match, timeoutMs = 20000) => {
    const i = queue.findIndex(match);
    if (i >= 0) return Promise.resolve(queue.splice(i, 1)[0]);
    return new Promise((resolve, reject) => {
      const waiter = { match, resolve };
      waiters.push(waiter);
      setTimeout(() => {
        const k = waiters.indexOf(waiter);
        if (k >= 0) {
          waiters.splice(k, 1);
          reject(new Error('timed out waiting for a line'));
        }
      }, timeoutMs);
    });
  };
}

async function startDisplay(env) {
  const xvfb = start('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x900x24', '-nolisten', 'tcp'],
                     { stdio: ['ignore', 'ignore', 'inherit', 'pipe'] });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.trim());
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  const display = `:${number}`;
  const denv = { ...env, DISPLAY: display };
  start('openbox', ['--sm-disable'], { env: denv, stdio: 'ignore' });
  await until('the window manager', async () => /window id/.test(
    await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], denv)));
  return denv;
}

// The screen as raw RGB, and a PNG copy kept for whoever reads the test's results.
async function screen(env, name) {
  if (name) await run('import', ['-window', 'root', path.join(SHOTS, `${name}.png`)], env);
  const rgb = await run('import', ['-window', 'root', '-depth', '8', 'rgb:-'], env, { encoding: 'buffer' });
  return rgb;
}

function countColour(rgb, [r, g, b]) {
  let n = 0;
  for (let i = 0; i + 2 < rgb.length; i += 3) {
    if (rgb[i] === r && rgb[i + 1] === g && rgb[i + 2] === b) n++;
  }
  return n;
}

function startPrinter() {
  const jobs = [];
  const server = net.createServer((socket) => {
    const chunks = [];
    socket.on('data', (d) => chunks.push(d));
    socket.on('end', () => { jobs.push(Buffer.concat(chunks)); socket.end(); });
    socket.on('error', () => {});
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, jobs })));
}

// The shop's web application: a page that prints a ticket, opens the drawer and reports back.
function webAppPage(printerPort) {
  return `<!DOCTYPE html><html lang="es"><head><meta charset="utf-8"><title>Caja de prueba</title>
<style>body{font:16px sans-serif;margin:40px}pre{white-space:pre-wrap}</style></head>
<body><h1>Caja de prueba</h1><pre id="out">Imprimiendo...</pre><script>
(async () => {
  const out = {};
  const api = window.__BRELVIK__;
  if (!api || !api.core || typeof api.core.invoke !== 'function') {
    out.bridge = 'missing';
  } else {
    const printer = { mode: 'tcp', printerIp: '127.0.0.1', printerPort: ${printerPort} };
    try {
      out.print = await api.core.invoke('print_escpos_silent',
          { req: { ...printer, text: ${JSON.stringify(TICKET_TEXT)}, openDrawer: false } });
    } catch (e) { out.printError = e; }
    try {
      out.drawer = await api.core.invoke('open_cash_drawer', { req: printer });
    } catch (e) { out.drawerError = e; }
  }
  document.getElementById('out').textContent = JSON.stringify(out, null, 2);
  await fetch('/result', { method: 'POST', body: JSON.stringify(out) });
})();
addEventListener('pagehide', () => navigator.sendBeacon('/left', location.pathname));
</script></body></html>`;
}

function startWebApp(printerPort) {
  const seen = [];
  const waiting = [];
  const note = (entry) => {
    seen.push(entry);
    for (const w of waiting.splice(0)) w();
  };
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (d) => { body += d; });
    req.on('end', () => {
      const url = req.url;
      if (req.method === 'GET' && (url === '/impresor' || url === '/otra')) {
        note({ kind: 'page', path: url });
        res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
        res.end(webAppPage(printerPort));
      } else if (req.method === 'POST' && url === '/result') {
        note({ kind: 'result', value: JSON.parse(body) });
        res.writeHead(204);
        res.end();
      } else if (req.method === 'POST' && url === '/left') {
        note({ kind: 'left', path: body });
        res.writeHead(204);
        res.end();
      } else {
        res.writeHead(404);
        res.end();
      }
    });
  });
  const waitFor = async (pred, what, timeoutMs = 30000) => {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const hit = seen.find(pred);
      if (hit) return hit;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}; seen ${JSON.stringify(seen)}`);
      await Promise.race([new Promise((r) => waiting.push(r)), sleep(500)]);
    }
  };
  return new Promise((resolve) => server.listen(0, '127.0.0.1',
    () => resolve({ server, seen, waitFor, port: server.address().port })));
}

test('from the launcher to a printed ticket, and back to the form from the tray', { timeout: 240000 }, async (t) => {
  assert.ok(AGENT && fs.existsSync(AGENT), `agent not built: ${AGENT}`);
  assert.ok(process.env.DBUS_SESSION_BUS_ADDRESS, 'needs its own D-Bus session (dbus-run-session)');
  fs.mkdirSync(SHOTS, { recursive: true });
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'brelvik-road-'));
  const printer = await startPrinter();
  const app = await startWebApp(printer.server.address().port);
  t.after(async () => {
    await stopAll();
    printer.server.close();
    app.server.close();
    fs.rmSync(home, { recursive: true, force: true });
  });

  const env = {
    PATH: process.env.PATH,
    DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_RUNTIME_DIR: fs.mkdtempSync(path.join(home, 'run-')),
    LANG: 'C.UTF-8',
    NO_AT_BRIDGE: '1',
  };
  const denv = await startDisplay(env);

  const tray = start(process.env.BRELVIK_SYSTEM_PYTHON || '/usr/bin/python3', [TRAY_HOST], { env: denv, stdio: ['pipe', 'pipe', 'inherit'] });
  const trayLine = lines(tray.stdout);
  await trayLine((l) => l === 'ready');

  const log = fs.openSync(path.join(SHOTS, 'agent.log'), 'w');
  const agent = start(AGENT, [], { env: denv, stdio: ['ignore', log, log] });
  const agentExit = new Promise((r) => agent.once('exit', (code, signal) => r({ code, signal })));

  const wid = await until('the agent window', async () =>
    (await run('xdotool', ['search', '--onlyvisible', '--name', 'Brelvik Print'], denv)).trim().split('\n')[0]);

  await t.test('the default probe is refused, so the launcher counts down', async () => {
    await until('the countdown on screen', async () =>
      countColour(await screen(denv), ERROR_BACKGROUND) > 2000, 30000, 500);
    await screen(denv, '1-launcher-countdown');
  });

  await t.test('the form takes the web application\'s address and the window goes there', async () => {
    await run('xdotool', ['windowactivate', '--sync', wid], denv);
    // From the top of the page: "Reintentar ahora", "Usar Nube", then the form's toggle, which
    // focuses the address field with its text selected.
    await run('xdotool', ['key', '--delay', '80', 'Tab', 'Tab', 'Tab', 'space'], denv);
    await sleep(500);
    await run('xdotool', ['type', '--delay', '20', `http://127.0.0.1:${app.port}/impresor`], denv);
    await screen(denv, '2-launcher-form');
    await run('xdotool', ['key', 'Return'], denv);
    await app.waitFor((e) => e.kind === 'page' && e.path === '/impresor', 'the web application page');
  });

  await t.test('the web application prints the ticket and opens the drawer', async () => {
    const { value } = await app.waitFor((e) => e.kind === 'result', 'the page\'s report');
    const port = printer.server.address().port;
    assert.deepEqual(value, {
      print: { ok: true, bytesSent: TICKET_BYTES.length, mode: 'tcp', detail: `Impreso por TCP 127.0.0.1:${port}` },
      drawer: { ok: true, bytesSent: 10, mode: 'tcp', detail: `Pulso RJ-11 enviado a 127.0.0.1:${port}` },
    });
    await until('both jobs at the printer', () => printer.jobs.length >= 2, 5000);
    assert.equal(printer.jobs.length, 2);
    assert.deepEqual(printer.jobs[0], TICKET_BYTES);
    assert.deepEqual(printer.jobs[1], DRAWER_PULSE);
    await screen(denv, '3-web-application');
  });

  // The agent has no tray icon yet; this step reports as to-do until it has one.
  await t.test('the tray\'s launcher item brings back the form', { todo: !TRAY_BUILT }, async () => {
    await trayLine((l) => l.startsWith('registered '), TRAY_BUILT ? 20000 : 5000);
    tray.stdin.write('click Cambiar servidor (Nube / LAN)\n');
    const reply = await trayLine((l) => l.startsWith('clicked ') || l.startsWith('error '));
    assert.match(reply, /^clicked /);
    await app.waitFor((e) => e.kind === 'left', 'the web application to be left');
    await sleep(1000);
    await screen(denv, '4-launcher-manual');
    // Manual mode probes nothing by itself; the form is open, its field fourth in the tab order.
    await run('xdotool', ['windowactivate', '--sync', wid], denv);
    await run('xdotool', ['key', '--delay', '80', 'Tab', 'Tab', 'Tab', 'Tab', 'ctrl+a'], denv);
    await run('xdotool', ['type', '--delay', '20', `http://127.0.0.1:${app.port}/otra`], denv);
    await screen(denv, '5-launcher-new-address');
    await run('xdotool', ['key', 'Return'], denv);
    await app.waitFor((e) => e.kind === 'page' && e.path === '/otra', 'the new address');
    assert.equal(app.seen.filter((e) => e.kind === 'page' && e.path === '/impresor').length, 1);
    await screen(denv, '6-web-application-again');
  });

  const ended = await Promise.race([agentExit, sleep(0).then(() => null)]);
  assert.equal(ended, null, `the agent ended early: ${JSON.stringify(ended)}`);
});
