'use strict';
// The hand-over to the online home: every HTTP answer counts as reachable, the start page leaves
// no history entry behind, and the probe is a no-cors request that never uses the HTTP cache.

const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const h = require('./harness');

let origin;
before(async () => { origin = await h.startOrigin(); });
after(async () => { await origin.stop(); });

const SIGN_IN = new URL('signin', h.HOME).href;
const homePath = new URL(h.HOME).pathname;

// The tab shows the online home at `url`, and going back leads to the entry before the start
// page (the tab's initial blank page), never to the start page.
async function assertLeftForGood(page, url) {
  await page.waitForURL(url);
  assert.equal(await page.textContent('#home'), 'online home');
  await page.goBack();
  assert.equal(page.url(), 'about:blank');
}

// The online home as a real HTTPS server on loopback: `answer(path)` gives the status and the
// headers for each request; every request is recorded with its headers.
async function serveHome(t, answer) {
  const seen = [];
  const home = await h.startHttpsHome((req, res) => {
    seen.push({ url: req.url, headers: req.headers });
    const { status, headers } = answer(req.url);
    res.writeHead(status, { 'content-type': 'text/html', ...headers });
    res.end(h.HOME_PAGE);
  });
  t.after(home.stop);
  const browser = await h.openBrowser({
    originPort: origin.port, homePort: home.port, spki: home.spki,
  });
  t.after(browser.close);
  return { home, browser, seen };
}

// The page's probe, as told apart from the navigation and the browser's icon request.
const isProbe = (request) => request.headers['sec-fetch-mode'] === 'no-cors'
  && request.headers['sec-fetch-dest'] === 'empty';

describe('hand-over', () => {
  const answers = [
    { name: '200', answer: () => ({ status: 200 }), lands: h.HOME },
    { name: '404', answer: () => ({ status: 404 }), lands: h.HOME },
    { name: '503', answer: () => ({ status: 503 }), lands: h.HOME },
    {
      name: 'a redirect',
      answer: (path) => (path === homePath
        ? { status: 302, headers: { location: SIGN_IN } }
        : { status: 200 }),
      lands: SIGN_IN,
    },
  ];
  for (const { name, answer, lands } of answers) {
    test(`an answer of ${name} hands over, and going back stays there`, async (t) => {
      const { browser, seen } = await serveHome(t, answer);
      await browser.page.goto(h.START);
      await assertLeftForGood(browser.page, lands);
      // The probe came first, then the page's own navigation to the online home's address.
      const first = seen.filter((r) => r.url === homePath);
      assert.deepEqual(first.map(isProbe), [true, false]);
    });
  }

  test('the probe is a no-cors request that neither uses nor fills the HTTP cache', async (t) => {
    const { home, browser, seen } = await serveHome(t, () => ({
      status: 200,
      headers: { 'cache-control': 'public, max-age=86400' },
    }));

    // Two runs, each in a new tab of the same profile, while the home is up: the first leaves
    // its cacheable answers behind.
    for (let run = 1; run <= 2; run++) {
      const page = await browser.context.newPage();
      await page.goto(h.START);
      await assertLeftForGood(page, h.HOME);
    }
    // Each run's probe reached the server: the first answer was not taken from the cache.
    const probes = seen.filter(isProbe);
    assert.equal(probes.length, 2, JSON.stringify(seen.map((r) => r.headers)));
    for (const probe of probes) {
      assert.equal(probe.url, homePath);
      assert.equal(probe.headers['cache-control'], 'no-cache');
      assert.equal(probe.headers.pragma, 'no-cache');
      assert.equal(probe.headers.origin, undefined);
    }

    // Now the home is unreachable: a cached answer must not make it look reachable.
    await home.stop();
    const page = await browser.context.newPage();
    await page.goto(h.START);
    await h.settledFetches(page, 1);
    assert.deepEqual(await h.pageState(page), h.FAILED);
    assert.equal(page.url(), h.START);
  });
});
