'use strict';
// Fixtures of the start page's browser tests: the local origin answered by our own answer
// function (the page_origin_server helper), a fresh headless Chromium per test, and an online
// home that is either simulated by request interception or a real HTTPS server on loopback.

const { chromium } = require('playwright-core');
const { spawn, execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const https = require('node:https');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');

const HOME = process.env.LUMETA_HOME || 'https://lumeta.kestrum.com/app/';
const START = 'http://lumeta.localhost/';
const SHOTS = process.env.LUMETA_PAGE_SHOTS || path.join(os.tmpdir(), 'lumeta-page-shots');

const WAITING = { msg: '正在回米居…', sub: '', button: 'none' };
const FAILED = { msg: '连不上露米塔', sub: '检查一下网络，再试一次。', button: 'inline-block' };

// Polls `condition` (sync or async) until it is truthy; fails after a generous deadline.
async function until(condition, what, deadline_ms = 30000) {
  const end = Date.now() + deadline_ms;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Starts page_origin_server (path in PAGE_ORIGIN_SERVER) on a free loopback port. The helper
// prints its port and ends when its standard input closes, so it never outlives this process.
async function startOrigin() {
  const program = process.env.PAGE_ORIGIN_SERVER;
  if (!program) throw new Error('PAGE_ORIGIN_SERVER must name the page_origin_server program');
  const child = spawn(program, ['0'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const line = await Promise.race([
    new Promise((resolve) => readline.createInterface({ input: child.stdout }).once('line', resolve)),
    exited.then((code) => Promise.reject(new Error(`page_origin_server exited (${code})`))),
  ]);
  return { port: Number(line), stop: () => (child.stdin.end(), exited) };
}

// Counts settled fetch promises in the page. The counter's handlers are attached before the
// page's own, so once the count has moved the page's handlers have run as well.
function countSettledFetches() {
  const real = window.fetch;
  window.__settledFetches = 0;
  window.fetch = function (...args) {
    const probe = real.apply(this, args);
    const count = () => window.__settledFetches++;
    probe.then(count, count);
    return probe;
  };
}

// A fresh Chromium profile whose name resolution knows only the local origin (mapped to the
// helper) and, when `homePort` is given, the online home's host (mapped to a loopback server).
async function openBrowser({ originPort, homePort, spki }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumeta-page-profile-'));
  const rules = [`MAP lumeta.localhost 127.0.0.1:${originPort}`];
  if (homePort) rules.push(`MAP ${new URL(HOME).hostname} 127.0.0.1:${homePort}`);
  rules.push('MAP * ~NOTFOUND');
  const args = [
    '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic',
    `--host-resolver-rules=${rules.join(', ')}`,
  ];
  if (spki) args.push(`--ignore-certificate-errors-spki-list=${spki}`);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.LUMETA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    viewport: { width: 800, height: 600 },
  });
  await context.addInitScript(countSettledFetches);
  // A new tab: its first navigation replaces the initial empty document in its history.
  const page = await context.newPage();
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, page, close };
}

// Sends every request for the online home's origin to `answer(route)`, which may also hold the
// route unanswered. Returns the list of intercepted requests, in order.
async function simulateHome(context, answer) {
  const origin = new URL(HOME).origin;
  const requests = [];
  await context.route((url) => url.origin === origin, (route) => {
    requests.push(route.request());
    return answer(route);
  });
  return requests;
}

const HOME_PAGE = '<!doctype html><title>online home</title><p id="home">online home</p>';

function answerHome(route, status = 200) {
  return route.fulfill({ status, contentType: 'text/html', body: HOME_PAGE });
}

// The page's state: the two texts and the button's inline display, which decides whether the
// button shows (a flex item's computed display is blockified, so it cannot tell inline-block).
function pageState(page) {
  return page.evaluate(() => ({
    msg: document.getElementById('msg').textContent,
    sub: document.getElementById('sub').textContent,
    button: document.getElementById('retry').style.display,
  }));
}

function settledFetches(page, count) {
  return until(() => page.evaluate((n) => window.__settledFetches >= n, count),
               `${count} settled probes`);
}

async function screenshot(page, name) {
  fs.mkdirSync(SHOTS, { recursive: true });
  const file = path.join(SHOTS, name);
  await page.screenshot({ path: file });
  return file;
}

// A real HTTPS server on loopback with a throw-away self-signed certificate; Chromium trusts it
// through the certificate's key hash. `handler` is a plain node request handler.
async function startHttpsHome(handler) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumeta-page-cert-'));
  const key = path.join(dir, 'key.pem');
  const cert = path.join(dir, 'cert.pem');
  const host = new URL(HOME).hostname;
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', `/CN=${host}`,
    '-addext', `subjectAltName=DNS:${host}`, '-keyout', key, '-out', cert,
  ], { stdio: 'ignore' });
  const options = { key: fs.readFileSync(key), cert: fs.readFileSync(cert) };
  fs.rmSync(dir, { recursive: true, force: true });
  const spki = crypto.createHash('sha256')
    .update(crypto.createPublicKey(options.cert).export({ type: 'spki', format: 'der' }))
    .digest('base64');
  const server = https.createServer(options, handler);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const stop = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return { port: server.address().port, spki, stop };
}

module.exports = {
  HOME, START, HOME_PAGE, WAITING, FAILED, until, startOrigin, openBrowser, simulateHome, answerHome,
  pageState, settledFetches, screenshot, startHttpsHome,
};
