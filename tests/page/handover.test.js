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

// The online home as a real HTTPS server on loopback: `answer(path, headers)` gives the status,
// the headers and a delay in ms for each request (from its path and headers); every request is
// recorded with its headers. `browserOptions` go to openBrowser.
async function serveHome(t, answer, browserOptions = {}) {
  const seen = [];
  const home = await h.startHttpsHome((req, res) => {
    seen.push({ url: req.url, headers: req.headers });
    const { status, headers, delay = 0 } = answer(req.url, req.headers);
    setTimeout(() => {
      res.writeHead(status, { 'content-type': 'text/html', ...headers });
      res.end(h.HOME_PAGE);
    }, delay);
  });
  t.after(home.stop);
  const browser = await h.openBrowser({
    originPort: origin.port, homePort: home.port, ca: home.ca, ...browserOptions,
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

  test('a navigation held back past 12 s keeps the waiting text until the home is shown',
    async (t) => {
      // In real time: while a navigation is pending the test cannot reach the page, nor move a
      // fake clock in it, so the page reports its states itself.
      const { context, page, close } = await h.openBrowser({ originPort: origin.port });
      t.after(close);
      const states = await h.recordStates(context);
      let navigation;
      const requests = await h.simulateHome(context, (route) => {
        if (!route.request().isNavigationRequest()) return h.answerHome(route);
        navigation = route;
      });
      await page.goto(h.START);
      await h.until(() => navigation, 'the navigation to the online home');
      // The home sends its page 16 s after the probe's answer, past the attempt's 12 s.
      await new Promise((resolve) => setTimeout(resolve, 16000));
      await h.answerHome(navigation);
      await assertLeftForGood(page, h.HOME);
      assert.deepEqual(states, [h.WAITING]);
      assert.equal(requests.length, 2);
    });

  test('the probe leaves no answer in the HTTP cache for later requests of the page',
    async (t) => {
      // Answers that may be cached for a day, except for navigations. They are style sheets,
      // which the browser lets pages of other sites load in full (an HTML answer would be
      // withheld from them, and with it the cache). A navigation is answered after a while:
      // the start page stays until then, and with it its probe, which so has the time to read
      // its answer to the end (and to store it in the cache, if it did).
      const { browser, seen } = await serveHome(t, (url, headers) => (
        headers['sec-fetch-mode'] === 'navigate'
          ? { status: 200, headers: { 'cache-control': 'no-store' }, delay: 1000 }
          : {
            status: 200,
            headers: { 'cache-control': 'public, max-age=86400', 'content-type': 'text/css' },
          }));
      await browser.page.goto(h.START);
      await assertLeftForGood(browser.page, h.HOME);

      // A later document on the local origin asks for the home with the default cache mode,
      // before its own probe: an answer that the first probe had stored (as cache mode "reload"
      // does) would serve it without a request.
      const page = await browser.context.newPage();
      await page.addInitScript((home) => {
        if (location.hostname === 'lumeta.localhost') fetch(home, { mode: 'no-cors' });
      }, h.HOME);
      await page.goto(h.START);
      await assertLeftForGood(page, h.HOME);
      const defaultMode = seen.filter((r) => r.url === homePath && isProbe(r)
        && r.headers['cache-control'] === undefined);
      assert.equal(defaultMode.length, 1, JSON.stringify(seen.map((r) => r.headers)));
    });

  test("the probe never carries the online home's cookies; the navigation does", async (t) => {
    // A cookie that may go along with requests from other sites, in a browser that does not
    // block such cookies: only the probe's own options can keep it off the probe.
    const { browser, seen } = await serveHome(t, () => ({
      status: 200,
      headers: { 'set-cookie': 'session=signed-in; SameSite=None; Secure; Path=/; Max-Age=86400' },
    }), { thirdPartyCookies: true });
    for (let run = 1; run <= 2; run++) {
      const page = await browser.context.newPage();
      await page.goto(h.START);
      await assertLeftForGood(page, h.HOME);
    }
    const cookies = seen.filter((r) => r.url === homePath)
      .map((r) => [isProbe(r), r.headers.cookie ?? null]);
    // Run 1: neither has a cookie yet (the probe's answer sets none); run 2: only the navigation.
    assert.deepEqual(cookies, [
      [true, null], [false, null], [true, null], [false, 'session=signed-in'],
    ]);
  });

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
