// The program, with every answer of the local origin slowed down, and a watch on the threads that
// answer: a worker thread (one that has computed an answer) must never finish a request nor touch
// a GObject reference, and none may still run when the process exits. The program ends as the
// shipped one does, through App::run.
//
// The engine's and GLib's functions below are taken over in this executable: each checks its
// thread, then calls the library's own. What was seen is written on standard error, each
// offence at once, and the counts at exit. Once `kInFlight` requests have been taken, the file
// named by LUMETA_IN_FLIGHT_FILE is made, for the test to close the window.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>

#include "main/context_thread.h"
#include "platform/core/app.h"
#include "platform/local_origin/asset_table.h"

namespace {

constexpr auto kAnswerDelay = std::chrono::milliseconds(100);
constexpr int kInFlight = 300;

// Set on a thread once it has computed an answer of the local origin.
thread_local bool answering_thread = false;

std::atomic<int> requests_taken{0};
std::atomic<int> answers_computed{0};
std::atomic<int> finished_on_main{0};
std::atomic<int> worker_touches{0};
std::atomic<int> answering_threads_alive{0};

// Counts the threads that answer while they run: made on a thread's first answer, ended with it.
struct AnsweringThreadMark {
  AnsweringThreadMark() { answering_threads_alive.fetch_add(1); }
  ~AnsweringThreadMark() { answering_threads_alive.fetch_sub(1); }
};

void note_worker_touch(const char* what) {
  if (!answering_thread) return;
  if (worker_touches.fetch_add(1) < 20) {
    const std::string line = std::string("worker thread touched ") + what + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
  }
}

template <class Fn>
Fn library_function(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  if (found == nullptr) std::abort();
  return reinterpret_cast<Fn>(found);
}

// The table of the program's own page, each lookup slowed.
class SlowAssets final : public platform::Assets {
 public:
  explicit SlowAssets(std::unique_ptr<platform::Assets> inner) : inner_(std::move(inner)) {}
  void set_up(platform::App& app) override { inner_->set_up(app); }
  std::optional<std::vector<std::uint8_t>> get_page(std::string_view key) const override {
    answering_thread = true;
    static thread_local AnsweringThreadMark mark;
    (void)mark;
    std::this_thread::sleep_for(kAnswerDelay);
    answers_computed.fetch_add(1);
    return inner_->get_page(key);
  }
  std::vector<std::pair<std::string_view, platform::PageBytes>> iterate_pages() const override {
    return inner_->iterate_pages();
  }
  std::vector<platform::ContentSecurityHash> page_hashes(std::string_view key) const override {
    return inner_->page_hashes(key);
  }

 private:
  std::unique_ptr<platform::Assets> inner_;
};

}  // namespace

extern "C" {

const char* webkit_uri_scheme_request_get_uri(void* request) {
  note_worker_touch("webkit_uri_scheme_request_get_uri");
  if (requests_taken.fetch_add(1) + 1 == kInFlight) {
    if (const char* path = std::getenv("LUMETA_IN_FLIGHT_FILE")) {
      if (std::FILE* file = std::fopen(path, "w")) std::fclose(file);
    }
  }
  static const auto real = library_function<const char* (*)(void*)>(__func__);
  return real(request);
}

void webkit_uri_scheme_request_finish_with_response(void* request, void* response) {
  note_worker_touch("webkit_uri_scheme_request_finish_with_response");
  if (!answering_thread) finished_on_main.fetch_add(1);
  static const auto real = library_function<void (*)(void*, void*)>(__func__);
  real(request, response);
}

void webkit_uri_scheme_request_finish_error(void* request, void* error) {
  note_worker_touch("webkit_uri_scheme_request_finish_error");
  static const auto real = library_function<void (*)(void*, void*)>(__func__);
  real(request, error);
}

void g_object_unref(void* object) {
  note_worker_touch("g_object_unref");
  static const auto real = library_function<void (*)(void*)>(__func__);
  real(object);
}

void* g_weak_ref_get(void* weak_ref) {
  note_worker_touch("g_weak_ref_get");
  static const auto real = library_function<void* (*)(void*)>(__func__);
  return real(weak_ref);
}

void g_weak_ref_clear(void* weak_ref) {
  note_worker_touch("g_weak_ref_clear");
  static const auto real = library_function<void (*)(void*)>(__func__);
  real(weak_ref);
}

}  // extern "C"

int main() {
  std::atexit([] {
    std::fprintf(stderr,
                 "requests taken: %d, answers computed: %d, requests finished on the main "
                 "thread: %d, answering threads still running at exit: %d\n",
                 requests_taken.load(), answers_computed.load(), finished_on_main.load(),
                 answering_threads_alive.load());
  });
  platform::ApplicationContext context = lumeta::build_context_on_thread();
  context.assets = std::make_unique<SlowAssets>(std::move(context.assets));
  auto shell = platform::Builder().setup(std::move(context));
  if (!std::holds_alternative<platform::App>(shell)) return 101;
  std::move(std::get<platform::App>(shell)).run();
}
