// The bridge's cost per message, by kind and size. A wrong-key message of the largest size
// that the bridge reads is the flood case: it should cost one pass over the text and no more.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/bridge/command_bridge.h"
#include "platform/bridge/decision.h"
#include "platform/bridge/invoke_key.h"
#include "platform/bridge/message.h"

namespace {

using namespace platform;

const InvokeKey kKey = InvokeKey::from_bytes({0x5e, 0xc2});

// A call of about `size` bytes whose arguments are a long string, or arrays nested `depth` deep.
std::string call(const std::string& key, std::size_t size, std::size_t depth) {
  std::string args = depth > 0 ? "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}"
                               : "{\"p\":\"" + std::string(size, 'x') + "\"}";
  return R"({"key":")" + key + R"(","token":"0123456789abcdef0123456789abcdef","id":1,)" +
         R"("cmd":"plugin:window|set_title","args":)" + args + "}";
}

void run(benchmark::State& state, const std::string& message) {
  CommandAuthority authority(build_permission_catalog(), PermissionSet{});
  CommandBridge bridge(kKey, authority, "lumeta://localhost");
  const CallerInfo caller{"main", "main", "https://lumeta.kestrum.com/app/"};
  for (auto _ : state) {
    BridgeOutcome outcome = bridge.process_message(message, caller);
    benchmark::DoNotOptimize(outcome);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}

void BM_WrongKeyLongString(benchmark::State& state) {
  run(state, call(std::string(32, '0'), kMaxMessageBytes - 200, 0));
}
void BM_RightKeyLongString(benchmark::State& state) {
  run(state, call(kKey.text(), kMaxMessageBytes - 200, 0));
}
void BM_WrongKeyDeepArgs(benchmark::State& state) {
  run(state, call(std::string(32, '0'), 0, kMaxMessageBytes / 2 - 200));
}
void BM_RightKeyDeepArgs(benchmark::State& state) {
  run(state, call(kKey.text(), 0, kMaxMessageBytes / 2 - 200));
}
void BM_RightKeySmallCall(benchmark::State& state) {
  run(state, call(kKey.text(), 16, 0));
}

BENCHMARK(BM_WrongKeyLongString);
BENCHMARK(BM_RightKeyLongString);
BENCHMARK(BM_WrongKeyDeepArgs);
BENCHMARK(BM_RightKeyDeepArgs);
BENCHMARK(BM_RightKeySmallCall);

}  // namespace

BENCHMARK_MAIN();
