/*
 * Tests bridge_script, which fills one run's key and a given post function into the page script
 * that defines window.__LUMETA__. It also tests answer_script, which builds the call that settles
 * one request through that object's answer function.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/bridge/answer.h"
#include "platform/bridge/invoke_key.h"
#include "platform/bridge/message.h"
#include "platform/bridge/script.h"

namespace platform {
namespace {

// The search restarts one past each match, so overlapping occurrences are counted too.
std::size_t count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(BridgeScriptTest, EmbedsTheKeyOnceAndThePostFunctionAsGiven) {
  const InvokeKey key = InvokeKey::from_bytes({0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef});
  const std::string post = "window.chrome.webview.postMessage.bind(window.chrome.webview)";
  const std::string script = bridge_script(key, post);
  EXPECT_EQ(count(script, key.text()), 1u);
  EXPECT_EQ(count(script, post), 1u);
  EXPECT_EQ(count(script, "'__LUMETA__'"), 1u);
  // Any '@' left in the script would mean a marker such as @KEY@ was not filled in.
  EXPECT_EQ(script.find('@'), std::string::npos) << "a marker was left unfilled";
  EXPECT_EQ(script.substr(0, 12), "(function ()");
  // Another run's key makes another script; the post function is never rewritten.
  const InvokeKey other = InvokeKey::from_bytes({0xff});
  // This post function contains '@KEY@' itself, yet it must appear verbatim, so the filling never
  // reaches into the given text.
  const std::string webkit = "(m) => window.webkit.messageHandlers['@KEY@'].postMessage(m)";
  const std::string second = bridge_script(other, webkit);
  EXPECT_EQ(count(second, other.text()), 1u);
  EXPECT_EQ(count(second, key.text()), 0u);
  EXPECT_EQ(count(second, webkit), 1u);
}

// The answer scripts call into the object that the bridge script defines.
TEST(BridgeScriptTest, AnswersSettleThroughTheBridgeObject) {
  const std::string token(kDocumentTokenDigits, 'a');
  EXPECT_EQ(answer_script(token, 12, false, R"("no")"),
            "window.__LUMETA__.answer(\"" + token + R"(",12,false,"no");)");
  // The id is printed in full up to 9007199254740991, and the result text is inserted as given.
  EXPECT_EQ(answer_script(token, 9007199254740991, true, "{}"),
            "window.__LUMETA__.answer(\"" + token + "\",9007199254740991,true,{});");
  // An empty key still produces a script that defines both api.answer and api.invoke.
  const std::string script = bridge_script(InvokeKey::from_bytes({}), "p");
  EXPECT_NE(script.find("api.answer = answer"), std::string::npos);
  EXPECT_NE(script.find("api.invoke = invoke"), std::string::npos);
}

}  // namespace
}  // namespace platform
