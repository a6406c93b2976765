// The GTK backend's side of the bridge: what the post function sends and how it is read back,
// run in a JavaScriptCore context with a stand-in for WebKit's message handler.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "gobject_ptr.h"
#include "posted_message.h"

namespace platform::detail {
namespace {

class PostedMessageTest : public ::testing::Test {
 protected:
  // Builds a fake window whose lumeta handler records each posted value in `posted`, then
  // evaluates the post function's text as `post`, with the window already in place.
  void SetUp() override {
    run(R"JS(
      var posted = [];
      var window = {
        webkit: { messageHandlers: { lumeta: { postMessage: function (v) { posted.push(v); } } } },
        location: { href: 'lumeta://localhost/index.html' },
      };
      var post = )JS" +
        std::string(posted_message_function()) + ";");
  }

  GObjectPtr<JSCValue> run(const std::string& script) {
    GObjectPtr<JSCValue> value(
        jsc_context_evaluate(context_.get(), script.c_str(), static_cast<gssize>(script.size())));
    // Every script must run without a JavaScript exception; the failing script is printed.
    EXPECT_EQ(jsc_context_get_exception(context_.get()), nullptr) << script;
    return value;
  }

  // Evaluates `expression` in the same context and hands the resulting value to
  // read_posted_message.
  std::optional<PostedMessage> read(const std::string& expression) {
    return read_posted_message(run(expression).get());
  }

  // A new context per test, so `posted` starts empty each time.
  GObjectPtr<JSCContext> context_{jsc_context_new()};
};

TEST_F(PostedMessageTest, SendsEachMessageWithTheAddressAsItWasWhenPosted) {
  run(R"JS(
    post('{"first":1}');
    // Page code replaces the handler's function and the address: neither reaches the post
    // function's handler, which keeps sending through what it bound at the start.
    window.webkit.messageHandlers.lumeta.postMessage = function (v) { posted.push('stolen'); };
    window.location.href = 'https://next.example/app/';
    post('{"second":2}');
  )JS");
  // Exactly two values arrived through the recorder; the replacing handler would have pushed
  // 'stolen' instead.
  ASSERT_EQ(jsc_value_to_int32(run("posted.length").get()), 2);
  const std::optional<PostedMessage> first = read("posted[0]");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, R"({"first":1})");
  // The first message carries the address before the change and the second the address after it,
  // so the address is read at each post while the handler is not.
  EXPECT_EQ(first->page_url, "lumeta://localhost/index.html");
  const std::optional<PostedMessage> second = read("posted[1]");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text, R"({"second":2})");
  EXPECT_EQ(second->page_url, "https://next.example/app/");
}

TEST_F(PostedMessageTest, ReadsThePairOrABareTextOnly) {
  // A bare string is accepted as the text alone, with an empty page_url.
  const std::optional<PostedMessage> bare = read("'{\"key\":1}'");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->text, "{\"key\":1}");
  EXPECT_EQ(bare->page_url, "");
  // Numbers, null, objects, undefined, and arrays that are not exactly two strings are all
  // refused.
  for (const char* other : {"1", "null", "({})", "[]", "['a']", "['a', 'b', 'c']", "[1, 'b']",
                            "['a', 2]", "undefined"}) {
    EXPECT_FALSE(read(other)) << other;
  }
  // A null value is refused rather than read.
  EXPECT_FALSE(read_posted_message(nullptr));
}

}  // namespace
}  // namespace platform::detail
