'use strict';
// The bridge script exactly as the Windows program installs it, run in headless Chromium with a
// stand-in for WebView2's chrome.webview in every frame (Chromium, like WebView2, runs the
// document-created script in child frames too). What the stand-in receives is what the shell
// would receive; page code that replaces chrome.webview or the built-ins that the script uses
// must never see the key, a child frame must never get the bridge, and the size limit holds to
// the byte.
//
// usage: node script_in_chromium.js <file holding the script>   (playwright-core on NODE_PATH)

const { chromium } = require('playwright-core');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const SCRIPT = fs.readFileSync(process.argv[2], 'utf8');
const KEY = /var KEY = '([0-9a-f]{32})'/.exec(SCRIPT)[1];
// The longest message that the shell reads (kMaxMessageBytes); the page must hold to it exactly.
const LIMIT = 1 << 20;

const TOP = 'https://top.test/';
const PAGES = {
  [TOP]: '<!doctype html><title>top</title>' +
         '<iframe id="same" src="https://top.test/same.html"></iframe>' +
         '<iframe id="other" src="https://other.test/child.html"></iframe>',
  'https://top.test/same.html': '<!doctype html><title>same-origin child</title>',
  'https://other.test/child.html': '<!doctype html><title>cross-origin child</title>',
};

// Runs first in every frame: the stand-in, which keeps what it receives for the test to read
// (through nothing that page code may replace).
function standIn() {
  const received = [];
  window.chrome = { webview: { postMessage: (message) => { received[received.length] = message; } } };
  Object.defineProperty(window, '__shellReceived', { value: () => received.slice() });
}

async function withPage(body) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumeta-bridge-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.LUMETA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--host-resolver-rules=MAP * ~NOTFOUND'],
  });
  try {
    await context.addInitScript(standIn);
    await context.addInitScript({ content: SCRIPT });
    await context.route('**/*', (route) => {
      const body = PAGES[route.request().url()];
      return body === undefined ? route.abort()
                                : route.fulfill({ contentType: 'text/html', body });
    });
    const page = context.pages()[0] || await context.newPage();
    await page.goto(TOP, { waitUntil: 'load' });
    await body(page);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// What the stand-in in `frame` has received.
function received(frame) {
  return frame.evaluate(() => window.__shellReceived());
}

// Page-side strings as the test reports them: long ones cut (the key would be near the start).
function short(text) {
  return text.length > 200 ? `${text.slice(0, 200)}...` : text;
}

test('page code that replaces the post function or built-ins never sees the key', async () => {
  await withPage(async (page) => {
    const attacks = [
      'replace chrome.webview.postMessage',
      'replace window.chrome',
      'replace the built-ins',
    ];
    const seen = await page.evaluate((attacks) => {
      const seen = [];
      const record = (what) => function (...args) {
        const text = what + ' ' + String(this) + ' ' + args.map(String).join(' ');
        seen.push(text.length > 200 ? text.slice(0, 200) : text);
      };
      const original = { call: Function.prototype.call, bind: Function.prototype.bind,
                         charCodeAt: String.prototype.charCodeAt, stringify: JSON.stringify,
                         isArray: Array.isArray };
      for (const attack of attacks) {
        if (attack === 'replace chrome.webview.postMessage') {
          window.chrome.webview.postMessage = record('postMessage');
        } else if (attack === 'replace window.chrome') {
          window.chrome = { webview: { postMessage: record('chrome') } };
        } else {
          // Large enough arguments that the script measures the message unit by unit.
          Function.prototype.call = record('call');
          Function.prototype.bind = record('bind');
          String.prototype.charCodeAt = record('charCodeAt');
          JSON.stringify = record('stringify');
          Array.isArray = record('isArray');
        }
        window.__LUMETA__.invoke('plugin:app|version', { pad: 'x'.repeat(400000) });
      }
      Function.prototype.call = original.call;
      Function.prototype.bind = original.bind;
      String.prototype.charCodeAt = original.charCodeAt;
      JSON.stringify = original.stringify;
      Array.isArray = original.isArray;
      return seen;
    }, attacks);
    // The page saw nothing of the messages; the stand-in got each call, with the key.
    assert.deepEqual(seen.filter((s) => s.includes(KEY)), []);
    const messages = await received(page.mainFrame());
    assert.equal(messages.length, attacks.length);
    for (const [i, message] of messages.entries()) {
      assert.ok(message.startsWith(`{"key":"${KEY}","id":${i + 1},"cmd":"plugin:app|version",`),
                short(message));
    }
  });
});

test('child frames get no bridge, same-origin or not', async () => {
  await withPage(async (page) => {
    const frames = page.frames();
    assert.equal(frames.length, 3);
    const states = [];
    const expected = [];
    for (const frame of frames) {
      states.push(await frame.evaluate(() => ({
        url: location.href,
        bridge: Object.prototype.hasOwnProperty.call(window, '__LUMETA__'),
        standIn: typeof window.chrome.webview.postMessage,
      })));
      // The stand-in is there in every frame, as chrome.webview is in WebView2's.
      expected.push({ url: frame.url(), bridge: frame === page.mainFrame(), standIn: 'function' });
    }
    assert.deepEqual(states, expected);
  });
});

test('a call is posted up to the byte limit and rejected past it without being posted',
     async () => {
  await withPage(async (page) => {
    // Arguments that make the message of call `id` exactly `bytes` long, in `pad` characters.
    const outcomes = await page.evaluate(async ({ key, limit }) => {
      const sizes = [
        { pad: '\u00e9', bytes: limit }, { pad: '\u00e9', bytes: limit + 1 },
        { pad: '\u{1f600}', bytes: limit }, { pad: '\u{1f600}', bytes: limit + 1 },
        { pad: 'x', bytes: limit + 1 }, { pad: '\u4e2d', bytes: limit },
      ];
      const encoder = new TextEncoder();
      const outcomes = [];
      for (const [i, { pad, bytes }] of sizes.entries()) {
        const empty = `{"key":"${key}","id":${i + 1},"cmd":"greet","args":{"p":""}}`;
        const room = bytes - encoder.encode(empty).length;
        const padBytes = encoder.encode(pad).length;
        const text = pad.repeat(Math.floor(room / padBytes)) + 'x'.repeat(room % padBytes);
        const error = await Promise.race([
          window.__LUMETA__.invoke('greet', { p: text }).catch((e) => e),
          // A refused call is rejected at once, before any timer runs.
          new Promise((resolve) => setTimeout(() => resolve(null), 0)),
        ]);
        outcomes.push({ bytes, error: error && `${error.name}: ${error.message}` });
      }
      return outcomes;
    }, { key: KEY, limit: LIMIT });
    const messages = await received(page.mainFrame());
    assert.equal(messages.length, outcomes.filter((o) => o.bytes <= LIMIT).length);
    for (const message of messages) {
      assert.equal(Buffer.byteLength(message, 'utf8'), LIMIT);
    }
    for (const { bytes, error } of outcomes) {
      if (bytes <= LIMIT) {
        assert.equal(error, null);  // posted, and waiting for the shell's answer
      } else {
        assert.match(error, new RegExp(`^RangeError: the call is too large: .* ${LIMIT} bytes$`));
      }
    }
  });
});
