// The script that gives pages their call function.

#include <string>

#include "platform/bridge/invoke_key.h"
#include "platform/bridge/message.h"
#include "platform/bridge/script.h"

namespace platform {
namespace {

// Runs before the page's own scripts. Everything it relies on later (the post function,
// JSON.stringify, Promise, ...) is captured now, so that a page that replaces those cannot see
// the key; the key itself lives only in this closure. So does the document's token, drawn here
// once per document: every call carries it, the shell's answer names it, and an answer that
// names another token (one meant for the document that the view showed before) is dropped
// unseen. Messages are put together by string concatenation, which calls no page code. Only a
// top-level document sets the bridge up: some engines run this script in every frame, and a child
// frame (perhaps another site's) must get neither the bridge nor the key. The @...@ markers are
// filled in below.
constexpr std::string_view kTemplate = R"JS((function () {
  'use strict';
  if (window.top !== window) return;
  var name = '@NAME@';
  if (Object.prototype.hasOwnProperty.call(window, name)) return;
  var KEY = '@KEY@';
  var TOKEN = '';
  var random = crypto.getRandomValues(new Uint8Array(16));
  for (var r = 0; r < random.length; ++r) TOKEN += (random[r] < 16 ? '0' : '') + random[r].toString(16);
  var MAX_BYTES = @MAX_BYTES@;
  var post = (@POST@);
  var stringify = JSON.stringify;
  var isArray = Array.isArray;
  var codeUnit = Function.prototype.call.bind(String.prototype.charCodeAt);
  var PromiseType = Promise;
  var TypeErrorType = TypeError;
  var RangeErrorType = RangeError;
  var create = Object.create;
  var freeze = Object.freeze;
  var defineProperty = Object.defineProperty;
  var pending = create(null);
  var nextId = 1;

  // Whether `text` (as JSON.stringify writes it: no lone surrogate) takes more than MAX_BYTES
  // bytes in UTF-8. Each UTF-16 unit takes one to three bytes, a surrogate pair four.
  function tooLong(text) {
    var units = text.length;
    if (units > MAX_BYTES) return true;
    if (units * 3 <= MAX_BYTES) return false;
    var bytes = 0;
    for (var i = 0; i < units; ++i) {
      var unit = codeUnit(text, i);
      if (unit < 0x80) {
        bytes += 1;
      } else if (unit < 0x800) {
        bytes += 2;
      } else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < units) {
        bytes += 4;
        ++i;
      } else {
        bytes += 3;
      }
    }
    return bytes > MAX_BYTES;
  }

  function invoke(cmd, args) {
    return new PromiseType(function (resolve, reject) {
      if (typeof cmd !== 'string') {
        reject(new TypeErrorType('the command name must be a string'));
        return;
      }
      if (args === undefined) args = {};
      if (typeof args !== 'object' || args === null || isArray(args)) {
        reject(new TypeErrorType('the arguments must be an object'));
        return;
      }
      var body;
      try {
        body = stringify(args);
      } catch (error) {
        reject(error);
        return;
      }
      if (typeof body !== 'string' || body[0] !== '{') {
        reject(new TypeErrorType('the arguments must serialise to a JSON object'));
        return;
      }
      var id = nextId++;
      var message = '{"key":"' + KEY + '","token":"' + TOKEN + '","id":' + id + ',"cmd":' + stringify(cmd) + ',"args":' + body + '}';
      if (tooLong(message)) {
        reject(new RangeErrorType('the call is too large: its message exceeds the bridge\'s limit of ' + MAX_BYTES + ' bytes'));
        return;
      }
      var entry = create(null);
      entry.resolve = resolve;
      entry.reject = reject;
      pending[id] = entry;
      try {
        post(message);
      } catch (error) {
        delete pending[id];
        reject(error);
      }
    });
  }

  function answer(token, id, ok, value) {
    if (token !== TOKEN) return;
    var entry = pending[id];
    if (entry === undefined) return;
    delete pending[id];
    if (ok) {
      entry.resolve(value);
    } else {
      entry.reject(value);
    }
  }

  var api = create(null);
  api.invoke = invoke;
  api.answer = answer;
  // A frozen object under a property that is neither writable nor configurable: page code can
  // neither replace the answer function nor wrap it to watch the answers that the shell sends.
  var descriptor = create(null);
  descriptor.value = freeze(api);
  defineProperty(window, name, descriptor);
})();
)JS";

void replace_once(std::string& text, std::string_view marker, std::string_view value) {
  std::size_t at = text.find(marker);
  text.replace(at, marker.size(), value);
}

}  // namespace

std::string bridge_script(const InvokeKey& key, std::string_view post_function_js) {
  std::string script(kTemplate);
  replace_once(script, "@NAME@", kBridgeObject);
  replace_once(script, "@KEY@", key.text());
  replace_once(script, "@MAX_BYTES@", std::to_string(kMaxMessageBytes));
  replace_once(script, "@POST@", post_function_js);
  return script;
}

}  // namespace platform
