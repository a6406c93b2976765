#include "local_requests.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/wide_text.h"

namespace platform::win {
namespace {

// What became of one request: the response it was given and how often its deferral completed.
struct Outcome {
  int completions = 0;
  bool answered = false;
  int status = 0;
  std::wstring reason;
  std::wstring headers;
  std::string body;
};

std::string read_all(IStream* stream) {
  std::string bytes;
  char buffer[4096];
  ULONG got = 0;
  // Stops at the first failed or empty read; a null stream yields an empty body.
  while (stream && SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) {
    bytes.append(buffer, got);
  }
  return bytes;
}

class TestResponse final : public ComObject<ICoreWebView2WebResourceResponse> {
 public:
  Outcome made;
};

class TestEnvironment final : public ComObject<ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    // Reads the body out of the stream now, so the Outcome copied later by put_Response holds the
    // bytes on its own.
    auto* made = new TestResponse;
    made->made = {
        0, true, status, reason ? reason : L"", headers ? headers : L"", read_all(content)};
    *response = made;
    return S_OK;
  }
};

class TestRequest final : public ComObject<ICoreWebView2WebResourceRequest> {
 public:
  explicit TestRequest(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    const size_t bytes = (uri_.size() + 1) * sizeof(wchar_t);
    *uri = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    std::memcpy(*uri, uri_.c_str(), bytes);
    return S_OK;
  }

 private:
  std::wstring uri_;
};

class TestArgs;

class TestDeferral final : public ComObject<ICoreWebView2Deferral> {
 public:
  // Holds a counted reference so Complete can still reach the Outcome after the code under test
  // releases the args.
  explicit TestDeferral(TestArgs* args) : args_(ComRef<TestArgs>::share(args)) {}
  HRESULT STDMETHODCALLTYPE Complete() override;

 private:
  ComRef<TestArgs> args_;
};

// Records the response that is put and the deferral's completions into `outcome`.
class TestArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  TestArgs(std::wstring uri, Outcome& outcome)
      : request_(ComRef<ICoreWebView2WebResourceRequest>::adopt(new TestRequest(std::move(uri)))),
        outcome_(outcome) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    *request = request_.get();
    request_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
    *response = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    // Keeps the count across the copy, because a response's Outcome always carries zero
    // completions.
    const int completions = outcome_.completions;
    outcome_ = static_cast<TestResponse*>(response)->made;
    outcome_.completions = completions;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    *deferral = new TestDeferral(this);
    return S_OK;
  }
  Outcome& outcome() { return outcome_; }

 private:
  ComRef<ICoreWebView2WebResourceRequest> request_;
  // The Outcome belongs to the test and must outlive these args and any deferral that holds them.
  Outcome& outcome_;
};

HRESULT STDMETHODCALLTYPE TestDeferral::Complete() {
  ++args_->outcome().completions;
  return S_OK;
}

// Runs the thread's messages (the UI queue's among them) until `done` holds or 60 s have passed.
template <class Predicate>
bool pump_until(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message;
    // Waits at most 100 ms for input, so the deadline is checked at least that often even when no
    // message arrives.
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) continue;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return true;
}

LocalAnswer page() {
  // Every request is answered with this page: status 200, one header and the three-byte body <p>.
  return {200, "OK", {{"Content-Type", "text/html"}}, {'<', 'p', '>'}};
}

ComRef<IStream> no_stream(const std::vector<std::uint8_t>&) {
  return {};
}

class LocalRequestsTest : public testing::Test {
 protected:
  std::shared_ptr<LocalRequests> make(LocalRequests::MakeStreamFn make_stream = memory_stream) {
    return std::make_shared<LocalRequests>(
        ComRef<ICoreWebView2Environment>::adopt(new TestEnvironment),
        [](std::string_view) { return page(); }, *workers_, ui_, make_stream);
  }
  void take(LocalRequests& requests, Outcome& outcome) {
    // The args start with one reference that take's end releases, so they live on only if the code
    // under test keeps them, for example through a deferral.
    auto args = ComRef<TestArgs>::adopt(new TestArgs(L"http://lumeta.localhost/", outcome));
    requests.take(args.get());
  }

  UiThreadQueue ui_;
  std::unique_ptr<detail::WorkerPool> workers_ = std::make_unique<detail::WorkerPool>(2);
};

TEST_F(LocalRequestsTest, AnswerWhoseBodyStreamCannotBeMadeIsBadRequestWithoutBody) {
  struct Case {
    const char* name;
    LocalRequests::MakeStreamFn make_stream;
    int status;
    const wchar_t* reason;
    const wchar_t* headers;
    const char* body;
  };
  const Case cases[] = {
      {"stream made", memory_stream, 200, L"OK", L"Content-Type: text/html", "<p>"},
      {"stream refused", no_stream, 400, L"Bad Request", L"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto requests = make(c.make_stream);
    Outcome outcome;
    take(*requests, outcome);
    // Waits for the deferral to complete, which in these tests marks that the answer, if any, has
    // been put.
    ASSERT_TRUE(pump_until([&] { return outcome.completions > 0; }));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_TRUE(outcome.answered);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_EQ(outcome.headers, c.headers);
    EXPECT_EQ(outcome.body, c.body);
  }
}

TEST_F(LocalRequestsTest, EndWithRequestsDeferredCompletesEachOnceAndDropsTheLaterAnswers) {
  auto requests = make();
  Outcome outcomes[3];
  for (Outcome& outcome : outcomes) take(*requests, outcome);
  // The answers are worked out meanwhile, but only this thread's loop hands them back.
  requests.reset();
  // Checked right after the reset and before any message is pumped.
  for (const Outcome& outcome : outcomes) {
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_FALSE(outcome.answered);
  }
  workers_.reset();  // every answer is queued for the loop now
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  // Dispatching the late answers must not complete a deferral a second time or put a response.
  for (const Outcome& outcome : outcomes) {
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_FALSE(outcome.answered);
  }
}

}  // namespace
}  // namespace platform::win
