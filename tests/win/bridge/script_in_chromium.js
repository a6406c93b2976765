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

// The document's token in a message that its bridge posted.
function tokenOf(message) {
  return /"token":"([0-9a-f]{32})"/.exec(message)[1];
}

// The shell's answer to call `id` of the document whose token is `token`, as the shell writes it.
function answerScript(token, id, error) {
  return `window.__LUMETA__.answer("${token}",${id},false,${JSON.stringify(error)});`;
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
    const messages = await received(page.mainFrame());
    const token = tokenOf(messages[0]);
    assert.deepEqual(seen.filter((s) => s.includes(KEY) || s.includes(token)), []);
    assert.equal(messages.length, attacks.length);
    for (const [i, message] of messages.entries()) {
      assert.match(message, new RegExp(`^\\{"key":"${KEY}","token":"[0-9a-f]{32}","id":${i + 1},` +
                                       '"cmd":"plugin:app\\|version",'), short(message));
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
        const empty = `{"key":"${key}","token":"${'0'.repeat(32)}","id":${i + 1},` +
                      '"cmd":"greet","args":{"p":""}}';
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

test('an answer meant for another document changes nothing and is seen by no page code',
     async () => {
  await withPage(async (page) => {
    // The document that the view showed before, with a call of its own under call number 1.
    await page.evaluate(() => { window.__LUMETA__.invoke('A0-1', {}).catch(() => {}); });
    const before = tokenOf((await received(page.mainFrame()))[0]);
    await page.goto(TOP, { waitUntil: 'load' });
    // The document shown now calls under the same number, and watches all that it can: the
    // built-ins an answer might go through, the bridge object and its answer function, and a
    // property of every object under the call's number.
    await page.evaluate(() => {
      const seen = [];
      window.__seen = seen;
      window.__LUMETA__.invoke('B0-1', {}).then((value) => seen.push(`resolved ${value}`),
                                               (error) => seen.push(`rejected ${error}`));
      const record = (what) => function (...args) {
        seen.push(`${what} ${args.map(String).join(' ')}`);
      };
      const saved = { call: Function.prototype.call, apply: Function.prototype.apply,
                      bind: Function.prototype.bind, then: Promise.prototype.then,
                      stringify: JSON.stringify };
      window.__watch = () => {
        Function.prototype.call = record('call');
        Function.prototype.apply = record('apply');
        Function.prototype.bind = record('bind');
        Promise.prototype.then = record('then');
        JSON.stringify = record('stringify');
        Object.defineProperty(Object.prototype, '1', { get: record('property 1'),
                                                       configurable: true });
      };
      window.__unwatch = () => {
        Function.prototype.call = saved.call;
        Function.prototype.apply = saved.apply;
        Function.prototype.bind = saved.bind;
        Promise.prototype.then = saved.then;
        JSON.stringify = saved.stringify;
        delete Object.prototype[1];
      };
      const attempts = [
        () => { window.__LUMETA__ = { answer: record('replaced bridge') }; },
        () => { window.__LUMETA__.answer = record('replaced answer'); },
        () => Object.defineProperty(window, '__LUMETA__', { get: record('bridge getter') }),
        () => Object.defineProperty(window.__LUMETA__, 'answer', { get: record('answer getter') }),
      ];
      for (const attempt of attempts) {
        try { attempt(); } catch (error) { /* refused, as it must be */ }
      }
    });
    const now = tokenOf((await received(page.mainFrame()))[0]);
    assert.notEqual(now, before);
    // The earlier document's answer to its call 1 arrives in this one, as the shell sends it.
    const settled = () => page.evaluate(() => new Promise((resolve) => {
      setTimeout(() => resolve(window.__seen.slice()), 0);
    }));
    await page.evaluate(`window.__watch(); ${answerScript(before, 1, 'Command A0-1 not found')}` +
                        ' window.__unwatch();');
    assert.deepEqual(await settled(), []);
    // A made-up token changes nothing either; this document's own answer then settles its call.
    await page.evaluate(answerScript('0'.repeat(32), 1, 'Command X not found'));
    assert.deepEqual(await settled(), []);
    await page.evaluate(answerScript(now, 1, 'Command B0-1 not found'));
    assert.deepEqual(await settled(), ['rejected Command B0-1 not found']);
  });
});
