'use strict';
// The start page's waiting and failure states, its 12 s timer and its retries, with the online
// home simulated by request interception and the page's timers on a paused fake clock.

const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const h = require('./harness');

let origin;
before(async () => { origin = await h.startOrigin(); });
after(async () => { await origin.stop(); });

// A browser whose page clock stands still until the test moves it, and whose online home holds
// every probe unanswered (in `probes`) and answers every navigation with a page.
async function openHeld(t) {
  const browser = await h.openBrowser({ originPort: origin.port });
  t.after(browser.close);
  const { context, page } = browser;
  // Installed time flows until paused; pausing jumps ahead, and nothing is loaded yet to notice.
  await context.clock.install({ time: 0 });
  await context.clock.pauseAt(3600 * 1000);
  const probes = [];
  const requests = await h.simulateHome(context, (route) => {
    if (route.request().isNavigationRequest()) return h.answerHome(route);
    probes.push(route);
  });
  const navigations = () => requests.filter((r) => r.isNavigationRequest()).length;
  return { page, clock: context.clock, probes, navigations };
}

async function waitProbes(probes, count) {
  await h.until(() => probes.length >= count, `${count} probes`);
}

// Retries once more and answers that attempt's probe: the page hands over, and that must be the
// only navigation of the test (a stale outcome that had navigated would show up here).
async function retryAndHandOver({ page, probes, navigations }) {
  const count = probes.length + 1;
  await page.click('#retry');
  await waitProbes(probes, count);
  await h.answerHome(probes[count - 1], 404);
  await page.waitForURL(h.HOME);
  assert.equal(navigations(), 1);
}

function computed(page, selector, properties) {
  return page.$eval(selector, (element, names) => {
    const style = getComputedStyle(element);
    return Object.fromEntries(names.map((name) => [name, style.getPropertyValue(name)]));
  }, properties);
}

describe('start page', () => {
  test('waits with its exact texts and style sheet', async (t) => {
    const { page, probes } = await openHeld(t);
    const response = await page.goto(h.START);
    assert.equal(response.status(), 200);
    assert.match(response.headers()['content-type'], /^text\/html/);
    await waitProbes(probes, 1);

    assert.deepEqual(await page.evaluate(() => ({
      title: document.title,
      lang: document.documentElement.lang,
      mode: document.compatMode,
      charset: document.characterSet,
      body: [...document.body.children].map((e) => `${e.localName}#${e.id}.${e.className}`),
      buttonText: document.getElementById('retry').textContent,
      buttonDisplay: getComputedStyle(document.getElementById('retry')).display,
    })), {
      title: '露米塔',
      lang: 'zh-CN',
      mode: 'CSS1Compat',
      charset: 'UTF-8',
      body: ['div#msg.', 'div#sub.t', 'button#retry.', 'script#.'],
      buttonText: '再试一次',
      buttonDisplay: 'none',
    });
    assert.deepEqual(await h.pageState(page), h.WAITING);

    assert.deepEqual(await computed(page, 'html', ['margin-top', 'height']),
                     { 'margin-top': '0px', height: '600px' });
    assert.deepEqual(await computed(page, 'body', [
      'margin-left', 'height', 'display', 'flex-direction', 'align-items', 'justify-content',
      'row-gap', 'background-color', 'color', 'font-size', 'line-height', 'font-family',
    ]), {
      'margin-left': '0px',
      height: '600px',
      display: 'flex',
      'flex-direction': 'column',
      'align-items': 'center',
      'justify-content': 'center',
      'row-gap': '14px',
      'background-color': 'rgb(251, 246, 236)',
      color: 'rgb(59, 47, 37)',
      'font-size': '16px',
      'line-height': '25.6px',
      'font-family': '"Microsoft YaHei", "PingFang SC", sans-serif',
    });
    assert.deepEqual(await computed(page, '#sub', ['color']), { color: 'rgb(122, 106, 88)' });
    assert.equal(await page.isVisible('#retry'), false);
    // The message stands in the middle of the window.
    const box = await page.locator('#msg').boundingBox();
    assert.ok(Math.abs(box.x + box.width / 2 - 400) <= 1, `msg centred: ${JSON.stringify(box)}`);
    await h.screenshot(page, 'waiting.png');
  });

  for (const reason of ['internetdisconnected', 'connectionrefused', 'namenotresolved']) {
    test(`shows the failure at once when the probe fails (${reason})`, async (t) => {
      const { page, probes } = await openHeld(t);
      await page.goto(h.START);
      await waitProbes(probes, 1);
      await probes[0].abort(reason);
      // The clock stands still, so only the rejection can have ended the attempt.
      await h.settledFetches(page, 1);
      assert.deepEqual(await h.pageState(page), h.FAILED);
      assert.equal(await page.isVisible('#retry'), true);
      assert.deepEqual(await computed(page, '#retry', [
        'padding-top', 'padding-left', 'border-top-left-radius', 'border-top-width',
        'border-top-style', 'border-top-color', 'background-color', 'color', 'font-size',
        'font-family', 'font-weight', 'cursor',
      ]), {
        'padding-top': '9px',
        'padding-left': '30px',
        'border-top-left-radius': '999px',
        'border-top-width': '2px',
        'border-top-style': 'solid',
        'border-top-color': 'rgb(176, 96, 42)',
        'background-color': 'rgb(242, 166, 90)',
        color: 'rgb(59, 47, 37)',
        'font-size': '16px',
        'font-family': '"Microsoft YaHei", "PingFang SC", sans-serif',
        'font-weight': '600',
        cursor: 'pointer',
      });
      if (reason === 'internetdisconnected') await h.screenshot(page, 'failed.png');
    });
  }

  test('fails after 12 s without an answer; a late answer changes nothing', async (t) => {
    const held = await openHeld(t);
    const { page, clock, probes } = held;
    await page.goto(h.START);
    await waitProbes(probes, 1);
    await clock.runFor(11999);
    assert.deepEqual(await h.pageState(page), h.WAITING);
    await clock.runFor(1);
    assert.deepEqual(await h.pageState(page), h.FAILED);

    await h.answerHome(probes[0]);
    await h.settledFetches(page, 1);
    assert.deepEqual(await h.pageState(page), h.FAILED);

    // Each attempt has a timer of its own, started by the retry.
    await page.click('#retry');
    await waitProbes(probes, 2);
    await clock.runFor(11999);
    assert.deepEqual(await h.pageState(page), h.WAITING);
    await clock.runFor(1);
    assert.deepEqual(await h.pageState(page), h.FAILED);

    await retryAndHandOver(held);
  });

  const failures = [
    { name: 'the probe failed', fail: ({ probes }) => probes[0].abort() },
    { name: 'no answer in 12 s', fail: ({ clock }) => clock.runFor(12000) },
  ];
  for (const { name, fail } of failures) {
    test(`after a failure (${name}) no probe is made until the button is pressed`, async (t) => {
      const held = await openHeld(t);
      const { page, clock, probes, navigations } = held;
      await page.goto(h.START);
      await waitProbes(probes, 1);
      await fail(held);
      await h.until(async () => (await h.pageState(page)).msg === h.FAILED.msg, 'the failure');

      // A minute of the page's time, every timer started meanwhile included.
      await clock.runFor(60000);
      assert.deepEqual(await h.pageState(page), h.FAILED);
      assert.equal(await h.fetchCalls(page), 1);

      // The button makes the next probe, at once, and that one attempt hands over.
      await page.click('#retry');
      assert.equal(await h.fetchCalls(page), 2);
      await waitProbes(probes, 2);
      await h.answerHome(probes[1]);
      await page.waitForURL(h.HOME);
      assert.equal(probes.length, 2);
      assert.equal(navigations(), 1);
    });
  }

  const retries = [
    { old: 'answered', settleOld: (r) => h.answerHome(r), settleNew: (r) => r.abort(),
      end: 'fails' },
    { old: 'failed', settleOld: (r) => r.abort(), settleNew: (r) => h.answerHome(r),
      end: 'hands over' },
  ];
  for (const { old, settleOld, settleNew, end } of retries) {
    test(`after a retry only the new attempt counts (old probe ${old}, new ${end})`, async (t) => {
      const held = await openHeld(t);
      const { page, clock, probes, navigations } = held;
      await page.goto(h.START);
      await waitProbes(probes, 1);
      await clock.runFor(12000);
      assert.deepEqual(await h.pageState(page), h.FAILED);

      await page.click('#retry');
      assert.deepEqual(await h.pageState(page), h.WAITING);
      assert.equal(await page.isVisible('#retry'), false);
      await waitProbes(probes, 2);

      await settleOld(probes[0]);
      await h.settledFetches(page, 1);
      assert.deepEqual(await h.pageState(page), h.WAITING);
      assert.equal(navigations(), 0);

      await settleNew(probes[1]);
      if (end === 'fails') {
        await h.settledFetches(page, 2);
        assert.deepEqual(await h.pageState(page), h.FAILED);
        await retryAndHandOver(held);
      } else {
        await page.waitForURL(h.HOME);
        assert.equal(navigations(), 1);
      }
    });
  }
});
