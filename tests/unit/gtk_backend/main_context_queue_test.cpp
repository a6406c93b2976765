// The queue through which workers hand work to the main thread.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "main_context_queue.h"

namespace platform::detail {
namespace {

// Work posted from another thread runs on the thread that runs the main context, never on the
// posting one, also when nobody runs the loop at the time; a waiting loop wakes up for it.
TEST(MainContextQueue, RunsWorkOnlyWhereTheLoopRuns) {
  MainContextQueue queue;
  const std::thread::id main = std::this_thread::get_id();
  std::vector<std::thread::id> ran;  // changed on the thread that runs the work
  std::thread early([&] { queue.post([&] { ran.push_back(std::this_thread::get_id()); }); });
  early.join();
  EXPECT_TRUE(ran.empty());
  std::thread late([&] { queue.post([&] { ran.push_back(std::this_thread::get_id()); }); });
  while (ran.size() < 2) g_main_context_iteration(nullptr, TRUE);
  late.join();
  EXPECT_EQ(ran, (std::vector<std::thread::id>{main, main}));
}

// Work still queued is released, unrun, by the thread that drops it.
TEST(MainContextQueue, DropsQueuedWorkWhereDropIsCalled) {
  struct Release {
    std::thread::id* released_on;
    ~Release() { *released_on = std::this_thread::get_id(); }
  };
  MainContextQueue queue;
  std::thread::id released_on;
  bool ran = false;
  std::thread worker([&] {
    auto held = std::make_shared<Release>(&released_on);
    queue.post([&ran, held] { ran = true; });
  });
  worker.join();
  queue.drop();
  EXPECT_FALSE(ran);
  EXPECT_EQ(released_on, std::this_thread::get_id());
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace platform::detail
