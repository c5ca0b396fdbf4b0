'use strict';
// What the end-to-end tests of the real agent share: its own Xvfb display with openbox, the tray
// host, the agent's environment under a fresh home, the screen as pixels, and every process they
// start, stopped by its id at the end.

const { spawn, execFile } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');

const TRAY_HOST = path.join(__dirname, 'tray_host.py');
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
  for (const child of started.splice(0).reverse()) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    child.kill('SIGTERM');
    const exited = await Promise.race([new Promise((r) => child.once('exit', () => r(true))), sleep(5000)]);
    if (!exited) child.kill('SIGKILL');
  }
}

// The web view's helper processes may still write to the home for a moment after the agent ends,
// so its removal retries instead of failing on a folder that filled up again.
function removeHome(dir) {
  fs.rmSync(dir, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
}

// A reader of a stream's lines: waits for the first line that matches, unread lines kept.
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

// The agent's environment: a fresh home with its own XDG folders, on the test's session bus.
function agentEnv(home) {
  return {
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
}

// Xvfb with openbox on a display of its own; gives env with DISPLAY set.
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

// The tray host on the session bus, ready; gives it and the reader of its lines.
async function startTrayHost(env) {
  const tray = start(process.env.BRELVIK_SYSTEM_PYTHON || '/usr/bin/python3', [TRAY_HOST],
                     { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const trayLine = lines(tray.stdout);
  await trayLine((l) => l === 'ready');
  return { tray, trayLine };
}

// Clicks the tray menu item with that label, once the agent's tray icon has registered.
async function clickTrayItem({ tray, trayLine }, label) {
  await trayLine((l) => l.startsWith('registered '));
  tray.stdin.write(`click ${label}\n`);
  const reply = await trayLine((l) => l.startsWith('clicked ') || l.startsWith('error '));
  if (!reply.startsWith('clicked ')) throw new Error(`tray click ${label}: ${reply}`);
}

// Starts the agent with its output in logPath; gives it, a promise of its end, and its window.
async function startAgent(agentPath, env, logPath) {
  const log = fs.openSync(logPath, 'w');
  const agent = start(agentPath, [], { env, stdio: ['ignore', log, log] });
  fs.closeSync(log);
  const ended = new Promise((r) => agent.once('exit', (code, signal) => r({ code, signal })));
  const wid = await until('the agent window', async () =>
    (await run('xdotool', ['search', '--onlyvisible', '--name', 'Brelvik Print'], env)).trim().split('\n')[0]);
  return { agent, ended, wid };
}

// The screen as raw RGB, and a PNG copy in shots for whoever reads the test's results.
async function screen(env, shots, name) {
  if (name) await run('import', ['-window', 'root', path.join(shots, `${name}.png`)], env);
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

// The launcher counts down once its default probe was refused: its page is up and waiting.
async function waitForCountdown(env, shots, name) {
  await until('the countdown on screen', async () =>
    countColour(await screen(env, shots), ERROR_BACKGROUND) > 2000, 30000, 500);
  await screen(env, shots, name);
}

// Opens the launcher's server form from the top of the page ("Reintentar ahora", "Usar Nube",
// then the form's toggle, which focuses the address field with its text selected), types address
// and presses Enter, as a user would.
async function submitServerForm(env, wid, address, shots, name) {
  await run('xdotool', ['windowactivate', '--sync', wid], env);
  await run('xdotool', ['key', '--delay', '80', 'Tab', 'Tab', 'Tab', 'space'], env);
  await sleep(500);
  await run('xdotool', ['type', '--delay', '20', address], env);
  await screen(env, shots, name);
  await run('xdotool', ['key', 'Return'], env);
}

module.exports = {
  agentEnv, clickTrayItem, lines, removeHome, run, screen, sleep, start, startAgent, startDisplay,
  startTrayHost, stopAll, submitServerForm, until, waitForCountdown,
};
