'use strict';
// The saved server address survives a restart of the real agent: two starts with the same home.
// The first saves an address through the launcher's form, opens it and quits from the tray; the
// second start opens that address by itself. Runs like the road test: its own D-Bus session, its
// own Xvfb display with openbox, an agent whose vendor domain is localhost (whose default probe is
// refused on this machine, so only the saved address can lead to the web application).

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const {
  agentEnv, clickTrayItem, removeHome, screen, sleep, startAgent, startDisplay, startTrayHost,
  stopAll, submitServerForm, until, waitForCountdown,
} = require('./agent_session.js');

const AGENT = process.env.BRELVIK_ROAD_AGENT;
const SHOTS = process.env.BRELVIK_SAVED_ADDRESS_SCREENSHOTS ||
  path.join(os.tmpdir(), 'brelvik-saved-address-screens');

// A web application that only counts the pages it served, by path.
function startWebApp() {
  const pages = new Map();
  const server = http.createServer((req, res) => {
    if (req.method === 'GET' && req.url !== '/favicon.ico') {
      pages.set(req.url, (pages.get(req.url) || 0) + 1);
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end('<!DOCTYPE html><html lang="es"><head><meta charset="utf-8"><title>Caja guardada</title>' +
              '</head><body><h1>Caja guardada</h1></body></html>');
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  const served = (p) => pages.get(p) || 0;
  return new Promise((resolve) => server.listen(0, '127.0.0.1',
    () => resolve({ server, served, port: server.address().port })));
}

test('the saved server address survives a restart', { timeout: 240000 }, async (t) => {
  assert.ok(AGENT && fs.existsSync(AGENT), `agent not built: ${AGENT}`);
  assert.ok(process.env.DBUS_SESSION_BUS_ADDRESS, 'needs its own D-Bus session (dbus-run-session)');
  fs.mkdirSync(SHOTS, { recursive: true });
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'brelvik-saved-'));
  const app = await startWebApp();
  t.after(async () => {
    await stopAll();
    app.server.close();
    removeHome(home);
  });
  const address = `http://127.0.0.1:${app.port}/guardada`;

  // One environment, and so one home and one set of XDG folders, for both starts.
  const denv = await startDisplay(agentEnv(home));
  const trayHost = await startTrayHost(denv);

  await t.test('the first start saves the address given in the form, and quits', async () => {
    const first = await startAgent(AGENT, denv, path.join(SHOTS, 'agent-1.log'));
    await waitForCountdown(denv, SHOTS, '1-first-start-countdown');
    await submitServerForm(denv, first.wid, address, SHOTS, '2-first-start-form');
    await until('the saved address to open', () => app.served('/guardada') === 1);
    await screen(denv, SHOTS, '3-first-start-web-application');
    await clickTrayItem(trayHost, 'Salir completamente');
    const end = await Promise.race([first.ended, sleep(20000).then(() => 'still running')]);
    assert.deepEqual(end, { code: 0, signal: null });
  });

  await t.test('the second start opens the saved address by itself', async () => {
    await startAgent(AGENT, denv, path.join(SHOTS, 'agent-2.log'));
    await until('the saved address to open again', () => app.served('/guardada') === 2);
    await screen(denv, SHOTS, '4-second-start-web-application');
  });
});
