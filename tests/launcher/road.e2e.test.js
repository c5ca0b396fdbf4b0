'use strict';
// The whole road in the real agent: launcher, server form, the shop's web application, a printed
// ticket and an opened drawer at a loopback printer, and back to the form from the tray.
// Runs under its own D-Bus session (dbus-run-session) on its own Xvfb display with openbox; the
// agent is a build whose vendor domain is localhost, so its default probe stays on this machine.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const {
  agentEnv, removeHome, run, screen, sleep, startAgent, startDisplay, startTrayHost, stopAll,
  submitServerForm, until, waitForCountdown,
} = require('./agent_session.js');

const AGENT = process.env.BRELVIK_ROAD_AGENT;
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
    removeHome(home);
  });

  const denv = await startDisplay(agentEnv(home));
  const { tray, trayLine } = await startTrayHost(denv);
  const { ended: agentExit, wid } = await startAgent(AGENT, denv, path.join(SHOTS, 'agent.log'));

  await t.test('the default probe is refused, so the launcher counts down', async () => {
    await waitForCountdown(denv, SHOTS, '1-launcher-countdown');
  });

  await t.test('the form takes the web application\'s address and the window goes there', async () => {
    await submitServerForm(denv, wid, `http://127.0.0.1:${app.port}/impresor`, SHOTS, '2-launcher-form');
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
    await screen(denv, SHOTS, '3-web-application');
  });

  // The agent has no tray icon yet; this step reports as to-do until it has one.
  await t.test('the tray\'s launcher item brings back the form', { todo: !TRAY_BUILT }, async () => {
    await trayLine((l) => l.startsWith('registered '), TRAY_BUILT ? 20000 : 5000);
    tray.stdin.write('click Cambiar servidor (Nube / LAN)\n');
    const reply = await trayLine((l) => l.startsWith('clicked ') || l.startsWith('error '));
    assert.match(reply, /^clicked /);
    await app.waitFor((e) => e.kind === 'left', 'the web application to be left');
    await sleep(1000);
    await screen(denv, SHOTS, '4-launcher-manual');
    // Manual mode probes nothing by itself; the form is open, its field fourth in the tab order.
    await run('xdotool', ['windowactivate', '--sync', wid], denv);
    await run('xdotool', ['key', '--delay', '80', 'Tab', 'Tab', 'Tab', 'Tab', 'ctrl+a'], denv);
    await run('xdotool', ['type', '--delay', '20', `http://127.0.0.1:${app.port}/otra`], denv);
    await screen(denv, SHOTS, '5-launcher-new-address');
    await run('xdotool', ['key', 'Return'], denv);
    await app.waitFor((e) => e.kind === 'page' && e.path === '/otra', 'the new address');
    assert.equal(app.seen.filter((e) => e.kind === 'page' && e.path === '/impresor').length, 1);
    await screen(denv, SHOTS, '6-web-application-again');
  });

  const ended = await Promise.race([agentExit, sleep(0).then(() => null)]);
  assert.equal(ended, null, `the agent ended early: ${JSON.stringify(ended)}`);
});
