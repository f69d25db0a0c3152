// Loads the game's page in a headless Chromium and reads how the run ended from the page itself
// (the #verdict the page's shell writes, and the #log of what the game printed), through the
// browser's DevTools protocol.
//
//   node --experimental-websocket tools/web_check/check.mjs URL [--seconds N] [--screenshot FILE]
//        [--click X,Y]... [--reload-at S]
//
// Each --click taps the page at X,Y (CSS pixels of a 540x960 window), one every 3 s once the
// page has run for 8 s; --reload-at reloads the page (same browser profile, so its IndexedDB
// stays) S seconds after the start and the clicks begin again 8 s later; the screenshot is taken when the verdict comes or the time is up.
//
// Exits 0 when the page's verdict is "exit 0", 1 for any other verdict or none within N seconds
// (default 60), 2 when the browser cannot be driven. Prints the game's log either way.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const args = process.argv.slice(2);
const url = args[0];
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const seconds = Number(option('--seconds', '60'));
const reloadAt = Number(option('--reload-at', '0'));
const clicks = args.flatMap((arg, i) => (arg === '--click' && args[i + 1] ? [args[i + 1].split(',').map(Number)] : []));
const screenshot = option('--screenshot', '');
if (!url || !(seconds > 0)) {
  console.error('usage: check.mjs URL [--seconds N] [--screenshot FILE]');
  process.exit(2);
}

const profile = mkdtempSync(join(tmpdir(), 'tilebloom-web-check-'));
const browser = spawn(process.env.CHROMIUM || 'chromium', [
  '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--window-size=540,960',
  '--no-first-run', 'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe'] });

function finish(code) {
  browser.kill();
  try { rmSync(profile, { recursive: true, force: true }); } catch {}
  process.exit(code);
}

const endpoint = await new Promise((resolve) => {
  let text = '';
  const timer = setTimeout(() => resolve(null), 20000);
  browser.stderr.on('data', (chunk) => {
    text += chunk;
    const found = text.match(/DevTools listening on (ws:\/\/\S+)/);
    if (found) { clearTimeout(timer); resolve(found[1]); }
  });
});
if (!endpoint) { console.error('web check: the browser did not start'); finish(2); }

const port = new URL(endpoint).port;
const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
const page = targets.find((t) => t.type === 'page');
const socket = new WebSocket(page.webSocketDebuggerUrl);
await new Promise((resolve) => socket.addEventListener('open', resolve));
let nextId = 0;
const waiting = new Map();
socket.addEventListener('message', (event) => {
  const message = JSON.parse(event.data);
  if (message.id && waiting.has(message.id)) {
    waiting.get(message.id)(message);
    waiting.delete(message.id);
  }
});
const call = (method, params = {}) => new Promise((resolve) => {
  const id = ++nextId;
  waiting.set(id, resolve);
  socket.send(JSON.stringify({ id, method, params }));
});
const read = async (expression) =>
  (await call('Runtime.evaluate', { expression, returnByValue: true })).result?.result?.value;

await call('Page.enable');
await call('Page.navigate', { url });
let started = Date.now();
const deadline = started + seconds * 1000;
let reloaded = !(reloadAt > 0);
let verdict = '';
let clicked = 0;
while (!verdict && Date.now() < deadline) {
  await new Promise((resolve) => setTimeout(resolve, 250));
  if (!reloaded && Date.now() - started >= reloadAt * 1000) {
    reloaded = true;
    await call('Page.reload');
    started = Date.now();
    clicked = 0;
  }
  if (clicked < clicks.length && Date.now() - started >= 8000 + clicked * 3000) {
    const [x, y] = clicks[clicked++];
    for (const type of ['mousePressed', 'mouseReleased'])
      await call('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }
  verdict = (await read("document.getElementById('verdict')?.textContent || ''")) || '';
}
if (screenshot) {
  const shot = await call('Page.captureScreenshot', { format: 'png' });
  if (shot.result?.data) writeFileSync(screenshot, Buffer.from(shot.result.data, 'base64'));
}
const log = (await read("document.getElementById('log')?.textContent || ''")) || '';
process.stdout.write(log);
console.log(verdict ? `web check: ${verdict.split('\n')[0]}` : `web check: no verdict within ${seconds} s`);
finish(verdict === 'exit 0' ? 0 : 1);
