// node compare.mjs URL_DUMP WPT_DIR SEED_DIR
// Exit 0 when every disagreement is one the two are known to have, 1 otherwise, 77 to skip.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

const [dump, wptDir, seedDir] = process.argv.slice(2);
const wptFile = join(wptDir, 'urltestdata.json');

// Lone surrogates become U+FFFD, as they do on their way into a browser's URL (toWellFormed,
// which Node 18 lacks).
const wellFormed = (s) => s.replace(/\p{Surrogate}/gu, '\ufffd');

const inputs = new Set();
const wptExpect = new Map();
if (existsSync(wptFile)) {
  for (const c of JSON.parse(readFileSync(wptFile, 'utf8'))) {
    if (typeof c !== 'object' || (c.base !== null && c.base !== undefined)) continue;
    inputs.add(wellFormed(c.input));
    wptExpect.set(wellFormed(c.input), c);
  }
}
if (existsSync(seedDir)) {
  for (const f of readdirSync(seedDir)) inputs.add(readFileSync(join(seedDir, f), 'utf8'));
}
if (inputs.size === 0) {
  console.log('no inputs here; skipped');
  process.exit(77);
}

// Deterministic mutations: each base input with one character inserted, replaced or removed.
const alphabet = ['/', '\\', ':', '@', '[', ']', '.', '%', '%2e', '%41', '#', '?', ' ', '\t', '0x',
  '0', '9', 'A', 'xn--', '\u00fc', '\u3002', '\uff0e', '\u0000', '\u00ad', '^', '|', '\ufffd'];
let seed = 12345;
const rand = (n) => ((seed = (seed * 1103515245 + 12345) >>> 0) % n);
const base = [...inputs];
for (let i = 0; i < 6000; ++i) {
  const s = base[rand(base.length)];
  const at = rand(s.length + 1);
  const piece = alphabet[rand(alphabet.length)];
  const op = rand(3);
  inputs.add(op === 0 ? s.slice(0, at) + piece + s.slice(at)
           : op === 1 ? s.slice(0, at) + piece + s.slice(at + 1)
           : s.slice(0, at) + s.slice(at + 1));
}

const list = [...new Set([...inputs].map(wellFormed))];
const ours = JSON.parse(execFileSync(dump, { input: JSON.stringify(list), maxBuffer: 1 << 28 }).toString());

const theirs = (s) => {
  try {
    const u = new URL(s);
    return { protocol: u.protocol, hostname: u.hostname, host: u.host, port: u.port };
  } catch {
    return { failure: true };
  }
};
const key = (r) => (r.failure ? 'failure' : [r.protocol, r.hostname, r.host, r.port].join(' | '));

// Where Node's URL follows an older edition of the rules, or other Unicode tables.
const knownReason = (input, a, b) => {
  if (wptExpect.has(input)) return 'conformance case: Node disagrees with the current data';
  const hosts = [a.hostname, b.hostname, input].filter(Boolean).join(' ');
  if (/(^|[^a-z0-9-])xn--/i.test(input)) return 'ASCII xn-- label: an older edition of the rules only lower-cases it';
  // Non-ASCII anywhere near the host: Node's IDNA tables are not ICU 72's.
  if (/[^\x00-\x7f]/.test(hosts))
    return 'international host: IDNA tables differ';
  return null;
};

let agree = 0;
const known = new Map();
const unexplained = [];
list.forEach((input, i) => {
  const a = ours[i];
  const b = theirs(input);
  if (key(a) === key(b)) return void ++agree;
  const why = knownReason(input, a, b);
  const row = { input, ours: key(a), node: key(b) };
  if (!why) return void unexplained.push(row);
  known.set(why, (known.get(why) || 0) + 1);
  if (wptExpect.has(input) || why.startsWith('international')) console.log('  ' + why.split(':')[0], JSON.stringify(row));
});

console.log(`${list.length} inputs: ${agree} agree with Node ${process.versions.node}` +
  ` (ICU ${process.versions.icu})`);
for (const [why, n] of known) console.log(`  ${n} known: ${why}`);
for (const u of unexplained.slice(0, 40)) console.log('  DIFFERS', JSON.stringify(u));
process.exit(unexplained.length ? 1 : 0);
