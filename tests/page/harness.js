'use strict';
// Fixtures of the start page's browser tests: the local origin answered by our own answer
// function (the page_origin_server helper), a fresh headless Chromium per test, and an online
// home that is either simulated by request interception or a real HTTPS server on loopback.

const { chromium } = require('playwright-core');
const { spawn, execFileSync } = require('node:child_process');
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

// Counts the page's fetch calls, as they are made, and their settled promises. The counter's
// handlers are attached before the page's own, so once the count has moved the page's handlers
// have run as well.
function countSettledFetches() {
  const real = window.fetch;
  window.__fetchCalls = 0;
  window.__settledFetches = 0;
  window.fetch = function (...args) {
    window.__fetchCalls++;
    const probe = real.apply(this, args);
    const count = () => window.__settledFetches++;
    probe.then(count, count);
    return probe;
  };
}

// A fresh Chromium profile whose name resolution knows only the local origin (mapped to the
// helper) and, when `homePort` is given, the online home's host (mapped to a loopback server).
// With `ca` (PEM) Chromium trusts that certificate authority. With `thirdPartyCookies` the
// profile lets pages send and store cookies of other sites, as a browser without cookie blocking
// does.
async function openBrowser({ originPort, homePort, ca, thirdPartyCookies }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumeta-page-profile-'));
  const env = { ...process.env };
  if (ca) env.HOME = homeTrusting(ca, path.join(profile, 'home'));
  if (thirdPartyCookies) {
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify({
      profile: { block_third_party_cookies: false, cookie_controls_mode: 0 },
    }));
  }
  const rules = [`MAP lumeta.localhost 127.0.0.1:${originPort}`];
  if (homePort) rules.push(`MAP ${new URL(HOME).hostname} 127.0.0.1:${homePort}`);
  rules.push('MAP * ~NOTFOUND');
  const args = [
    '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic',
    `--host-resolver-rules=${rules.join(', ')}`,
  ];
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.LUMETA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    env,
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

// The page's states as it reports them itself, in order: each change of its texts or of the
// button's display, from its first parse on. Unlike an evaluation from the test, which waits
// while a navigation is pending, the report also arrives while the next document is loading.
async function recordStates(context) {
  const states = [];
  await context.exposeBinding('__lumetaState', (source, state) => { states.push(state); });
  await context.addInitScript(() => {
    addEventListener('DOMContentLoaded', () => {
      const [msg, sub, button] = ['msg', 'sub', 'retry'].map((id) => document.getElementById(id));
      if (!msg) return;
      const report = () => window.__lumetaState({
        msg: msg.textContent, sub: sub.textContent, button: button.style.display,
      });
      new MutationObserver(report).observe(document.body, {
        subtree: true, childList: true, characterData: true, attributes: true,
      });
      report();
    });
  });
  return states;
}

function fetchCalls(page) {
  return page.evaluate(() => window.__fetchCalls);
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

// A throw-away certificate authority and a certificate for `host` signed by it, as PEM texts.
function makeCertificates(host) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumeta-page-cert-'));
  const file = (name) => path.join(dir, name);
  const openssl = (...args) => execFileSync('openssl', args, { stdio: 'ignore' });
  openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2',
    '-subj', '/CN=lumeta page tests', '-addext', 'basicConstraints=critical,CA:TRUE',
    '-addext', 'keyUsage=critical,keyCertSign', '-keyout', file('ca.key'), '-out', file('ca.pem'));
  openssl('req', '-newkey', 'rsa:2048', '-nodes', '-subj', `/CN=${host}`,
    '-keyout', file('key.pem'), '-out', file('cert.csr'));
  fs.writeFileSync(file('ext.cnf'),
    `subjectAltName=DNS:${host}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n`);
  openssl('x509', '-req', '-in', file('cert.csr'), '-CA', file('ca.pem'), '-CAkey', file('ca.key'),
    '-CAcreateserial', '-days', '2', '-extfile', file('ext.cnf'), '-out', file('cert.pem'));
  const [ca, key, cert] = ['ca.pem', 'key.pem', 'cert.pem'].map((n) => fs.readFileSync(file(n)));
  fs.rmSync(dir, { recursive: true, force: true });
  return { ca, key, cert };
}

// A home folder for Chromium whose certificate store trusts the authority `ca` (PEM): a trusted
// certificate leaves no certificate error on the answers, so that the HTTP cache keeps them.
function homeTrusting(ca, folder) {
  const nssdb = path.join(folder, '.pki', 'nssdb');
  fs.mkdirSync(nssdb, { recursive: true });
  fs.writeFileSync(path.join(folder, 'ca.pem'), ca);
  execFileSync('certutil', ['-N', '-d', `sql:${nssdb}`, '--empty-password'], { stdio: 'ignore' });
  execFileSync('certutil', ['-A', '-d', `sql:${nssdb}`, '-t', 'C,,', '-n', 'lumeta page tests',
    '-i', path.join(folder, 'ca.pem')], { stdio: 'ignore' });
  return folder;
}

// A real HTTPS server on loopback for the online home's host, with a throw-away certificate;
// `ca` is the authority that Chromium must trust for it (openBrowser's `ca`). `handler` is a
// plain node request handler.
async function startHttpsHome(handler) {
  const { ca, key, cert } = makeCertificates(new URL(HOME).hostname);
  const server = https.createServer({ key, cert }, handler);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const stop = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return { port: server.address().port, ca, stop };
}

module.exports = {
  HOME, START, HOME_PAGE, WAITING, FAILED, until, startOrigin, openBrowser, simulateHome, answerHome,
  pageState, recordStates, fetchCalls, settledFetches, screenshot, startHttpsHome,
};
