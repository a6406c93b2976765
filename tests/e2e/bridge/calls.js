// Calls through the command bridge and collects each call's outcome. First a message with a wrong
// key is posted under the id that the next real call will get: were it answered, that answer would
// settle the real call instead of the shell's own answer to it. A message without a key follows.
async function bridgeCalls() {
  const handler = window.webkit.messageHandlers.lumeta;
  handler.postMessage(JSON.stringify({key: "0".repeat(32), id: 1, cmd: "plugin:window|set_title",
                                      args: {}}));
  handler.postMessage(JSON.stringify({id: 1, cmd: "plugin:window|set_title", args: {}}));
  const names = ["greet", "plugin:window|set_title", "Plugin:window|set_title", "plugin:nopipe",
                 "plugin:channel|fetch"];
  const results = [];
  for (const name of names) {
    try {
      results.push({name, ok: await window.__LUMETA__.invoke(name, {})});
    } catch (error) {
      results.push({name, error});
    }
  }
  return results;
}

// Calls that the bridge must answer although they are unusual: each settles with the shell's
// refusal or, for a call too large to post, the bridge script's own error. A call that has not
// settled after a generous deadline is reported as unanswered.
const LIMIT = 1 << 20;

// Arguments whose call message takes `bytes` UTF-8 bytes with a one-digit call number, padded
// with `pad` (one UTF-16 unit of `padBytes` bytes); a longer call number only adds to them.
function sizedArgs(bytes, pad, padBytes) {
  const head = '{"key":"' + "0".repeat(32) + '","token":"' + "0".repeat(32) +
               '","id":1,"cmd":"greet","args":{"p":"';
  const room = bytes - head.length - '"}}'.length;
  const count = Math.floor(room / padBytes);
  return {p: pad.repeat(count) + "x".repeat(room - count * padBytes)};
}

function nestedArgs(depth) {
  let value = 0;
  for (let i = 1; i < depth; ++i) value = [value];
  return {a: value};
}

async function unusualCalls() {
  const cases = [
    {what: "lone surrogate in name", cmd: "greet\ud800", args: {}},
    {what: "lone surrogates in module name", cmd: "plugin:window|\udc00\ud83d", args: {}},
    {what: "lone surrogate in args", cmd: "greet", args: {text: "\ud800", other: ["\udfff"]}},
    {what: "args 70 deep", cmd: "greet", args: nestedArgs(70)},
    {what: "just under the limit", cmd: "greet", args: sizedArgs(LIMIT - 8, "\u00e9", 2)},
    {what: "just over the limit", cmd: "greet", args: sizedArgs(LIMIT + 1, "\u00e9", 2)},
  ];
  const deadline = new Promise((resolve) => setTimeout(() => resolve({none: true}), 30000));
  const settle = (c) => window.__LUMETA__.invoke(c.cmd, c.args).then(
      (ok) => ({ok}),
      (error) => error instanceof Error ? {thrown: error.name, message: error.message} : {error});
  const outcomes = await Promise.all(cases.map((c) => Promise.race([settle(c), deadline])));
  return cases.map((c, i) => Object.assign({what: c.what, cmd: c.cmd}, outcomes[i]));
}
