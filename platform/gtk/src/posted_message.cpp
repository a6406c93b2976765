/*
 * Supplies the bridge's post function for WebKitGTK and reads what it sends back. The page side
 * posts a two-element array of its address and the message. The reader accepts that pair or a bare
 * string and turns it into a PostedMessage.
 */
#include "posted_message.h"

#include "gobject_ptr.h"

namespace platform::detail {
namespace {

std::optional<std::string> text_of(JSCValue* value) {
  if (value == nullptr || !jsc_value_is_string(value)) return std::nullopt;
  const GCharPtr text(jsc_value_to_string(value));
  // A null conversion result is read as an empty text.
  return std::string(text != nullptr ? text.get() : "");
}

std::optional<std::string> element(JSCValue* array, guint index) {
  GObjectPtr<JSCValue> value(jsc_value_object_get_property_at_index(array, index));
  return text_of(value.get());
}

}  // namespace

// The expression binds postMessage once, when it is evaluated, and reads place.href anew on each
// call.
std::string_view posted_message_function() {
  // `location.href` is the document's own, unforgeable property: page code can neither replace
  // it nor make it name another origin without leaving the page.
  return "(function (handler, place) {"
         " var send = handler.postMessage.bind(handler);"
         " return function (message) { send([place.href, message]); };"
         " })(window.webkit.messageHandlers.lumeta, window.location)";
}

std::optional<PostedMessage> read_posted_message(JSCValue* value) {
  if (value == nullptr) return std::nullopt;
  if (std::optional<std::string> text = text_of(value)) return PostedMessage{std::move(*text), {}};
  if (!jsc_value_is_array(value)) return std::nullopt;
  GObjectPtr<JSCValue> length(jsc_value_object_get_property(value, "length"));
  // Only an array whose length is the number 2 passes on. Element 0 (the address) and element 1
  // (the message) must both be strings, else nothing is returned.
  if (!length || !jsc_value_is_number(length.get()) || jsc_value_to_int32(length.get()) != 2) {
    return std::nullopt;
  }
  std::optional<std::string> page_url = element(value, 0);
  std::optional<std::string> text = element(value, 1);
  if (!page_url || !text) return std::nullopt;
  return PostedMessage{std::move(*text), std::move(*page_url)};
}

}  // namespace platform::detail
