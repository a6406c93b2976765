// Calls through the command bridge and collects each call's outcome. First a message with a wrong
// key is posted under the id that the next real call will get: were it answered, that answer would
// settle the real call instead of the shell's own answer to it.
async function bridgeCalls() {
  const wrongKey = JSON.stringify({key: "0".repeat(32), id: 1, cmd: "plugin:window|set_title",
                                   args: {}});
  window.webkit.messageHandlers.lumeta.postMessage(wrongKey);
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
