// Decoding time of our decoder and of libbrotli's on the same streams: a ~4 MB text corpus at
// qualities 1, 6 and 11, and a ~1.9 KB HTML page at quality 11.
//
// The corpus is the machine's own text: /usr/share/common-licenses, then the copyright files
// under /usr/share/doc in name order, cut at 4 MB (topped up with generated English-like text
// on a machine with less).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "lumeta_brotli/decode.h"
#include "reference.h"
#include "text_corpus.h"

namespace {

constexpr std::size_t kCorpusSize = 4 << 20;

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> text_corpus() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/usr/share/common-licenses", error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::filesystem::path> copyrights;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/doc", error)) {
    if (entry.is_regular_file() && entry.path().filename() == "copyright") {
      copyrights.push_back(entry.path());
    }
  }
  std::sort(copyrights.begin(), copyrights.end());
  files.insert(files.end(), copyrights.begin(), copyrights.end());

  std::vector<std::uint8_t> corpus;
  for (const auto& file : files) {
    if (corpus.size() >= kCorpusSize) break;
    const auto bytes = read_file(file);
    corpus.insert(corpus.end(), bytes.begin(), bytes.end());
  }
  if (corpus.size() < kCorpusSize) {
    const auto filler = brotli_test::english_text(kCorpusSize - corpus.size());
    corpus.insert(corpus.end(), filler.begin(), filler.end());
  }
  corpus.resize(kCorpusSize);
  return corpus;
}

struct Sample {
  std::vector<std::uint8_t> original;
  std::vector<std::uint8_t> stream;
};

// Samples are encoded once, on first use.
const Sample& sample(const std::string& name) {
  static std::map<std::string, Sample> samples;
  if (const auto found = samples.find(name); found != samples.end()) return found->second;
  Sample s;
  int quality = 11;
  if (name == "page") {
    s.original = read_file(LUMETA_BROTLI_PAGE);
  } else {
    static const std::vector<std::uint8_t> corpus = text_corpus();
    s.original = corpus;
    quality = std::stoi(name.substr(name.find('q') + 1));
  }
  s.stream = brotli_test::reference_encode(s.original, quality, 22);
  return samples.emplace(name, std::move(s)).first->second;
}

void set_counters(benchmark::State& state, const Sample& s) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.original.size()));
  state.counters["stream_bytes"] = static_cast<double>(s.stream.size());
}

void ours(benchmark::State& state, const std::string& name) {
  const Sample& s = sample(name);
  if (brotli::decode(s.stream) != s.original) throw std::runtime_error("ours decodes wrongly");
  for (auto _ : state) {
    auto decoded = brotli::decode(s.stream);
    benchmark::DoNotOptimize(decoded);
  }
  set_counters(state, s);
}

void libbrotli(benchmark::State& state, const std::string& name) {
  const Sample& s = sample(name);
  if (brotli_test::reference_decode_sized(s.stream, s.original.size()) != s.original) {
    throw std::runtime_error("libbrotli decodes wrongly");
  }
  for (auto _ : state) {
    auto decoded = brotli_test::reference_decode_sized(s.stream, s.original.size());
    benchmark::DoNotOptimize(decoded);
  }
  set_counters(state, s);
}

}  // namespace

BENCHMARK_CAPTURE(ours, text_q1, std::string("text_q1"));
BENCHMARK_CAPTURE(libbrotli, text_q1, std::string("text_q1"));
BENCHMARK_CAPTURE(ours, text_q6, std::string("text_q6"));
BENCHMARK_CAPTURE(libbrotli, text_q6, std::string("text_q6"));
BENCHMARK_CAPTURE(ours, text_q11, std::string("text_q11"));
BENCHMARK_CAPTURE(libbrotli, text_q11, std::string("text_q11"));
BENCHMARK_CAPTURE(ours, page_q11, std::string("page"));
BENCHMARK_CAPTURE(libbrotli, page_q11, std::string("page"));

BENCHMARK_MAIN();
