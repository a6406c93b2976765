// Decoding time of our decoder and of libbrotli's on the same streams: the start page as the
// program ships it (the asset generator's stream, ~818 bytes), a ~1.9 KB HTML page, HTML and
// JavaScript files of 49 to 290 KB, all at quality 11, and a ~4 MB text corpus at qualities 1, 6
// and 11.
//
// The corpus is the machine's own text: /usr/share/common-licenses, then the copyright files
// under /usr/share/doc in name order, cut at 4 MB (topped up with generated English-like text
// on a machine with less). The HTML and JavaScript files are those of Debian packages; a file
// missing on this machine skips its case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/asset_record.h"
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

// HTML and JavaScript files, by case name.
const std::map<std::string, std::filesystem::path> kWebFiles = {
    {"gitweb_js", "/usr/share/gitweb/static/gitweb.js"},
    {"underscore_js", "/usr/share/javascript/underscore/underscore.js"},
    {"ninja_manual_html", "/usr/share/doc/ninja-build/manual.html"},
    {"python_policy_html", "/usr/share/doc/python3/python-policy.html"},
    {"jquery_min_js", "/usr/share/javascript/jquery/jquery.min.js"},
    {"jquery_js", "/usr/share/javascript/jquery/jquery.js"},
};

struct Sample {
  std::vector<std::uint8_t> original;
  std::vector<std::uint8_t> stream;
};

// The start page's stream as the program embeds it; the original is libbrotli's decoding of it.
Sample shipped_page() {
  const platform::PageBytes stream = lumeta::asset_record().pages.entries[0].value;
  Sample s;
  s.stream.assign(stream.begin(), stream.end());
  auto original = brotli_test::reference_decode(s.stream);
  if (!original) throw std::runtime_error("libbrotli refuses the shipped page");
  s.original = std::move(*original);
  return s;
}

// Samples are encoded once, on first use. Absent for a web file missing on this machine.
const Sample* sample(const std::string& name) {
  static std::map<std::string, Sample> samples;
  if (const auto found = samples.find(name); found != samples.end()) return &found->second;
  if (name == "shipped_page") return &samples.emplace(name, shipped_page()).first->second;
  Sample s;
  int quality = 11;
  if (name == "page") {
    s.original = read_file(LUMETA_BROTLI_PAGE);
  } else if (const auto file = kWebFiles.find(name); file != kWebFiles.end()) {
    if (!std::filesystem::is_regular_file(file->second)) return nullptr;
    s.original = read_file(file->second);
  } else {
    static const std::vector<std::uint8_t> corpus = text_corpus();
    s.original = corpus;
    quality = std::stoi(name.substr(name.find('q') + 1));
  }
  s.stream = brotli_test::reference_encode(s.original, quality, 22);
  return &samples.emplace(name, std::move(s)).first->second;
}

void set_counters(benchmark::State& state, const Sample& s) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.original.size()));
  state.counters["stream_bytes"] = static_cast<double>(s.stream.size());
}

void ours(benchmark::State& state, const std::string& name) {
  const Sample* found = sample(name);
  if (found == nullptr) return state.SkipWithError("the file is not on this machine");
  const Sample& s = *found;
  if (brotli::decode(s.stream) != s.original) throw std::runtime_error("ours decodes wrongly");
  for (auto _ : state) {
    auto decoded = brotli::decode(s.stream);
    benchmark::DoNotOptimize(decoded);
  }
  set_counters(state, s);
}

void libbrotli(benchmark::State& state, const std::string& name) {
  const Sample* found = sample(name);
  if (found == nullptr) return state.SkipWithError("the file is not on this machine");
  const Sample& s = *found;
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

// Each case as a pair, ours first, so that a filter on the case name runs the two together.
#define LUMETA_BROTLI_CASE(name, sample_name)              \
  BENCHMARK_CAPTURE(ours, name, std::string(sample_name)); \
  BENCHMARK_CAPTURE(libbrotli, name, std::string(sample_name))

LUMETA_BROTLI_CASE(shipped_page_q11, "shipped_page");
LUMETA_BROTLI_CASE(page_q11, "page");
LUMETA_BROTLI_CASE(gitweb_js_q11, "gitweb_js");
LUMETA_BROTLI_CASE(underscore_js_q11, "underscore_js");
LUMETA_BROTLI_CASE(ninja_manual_html_q11, "ninja_manual_html");
LUMETA_BROTLI_CASE(python_policy_html_q11, "python_policy_html");
LUMETA_BROTLI_CASE(jquery_min_js_q11, "jquery_min_js");
LUMETA_BROTLI_CASE(jquery_js_q11, "jquery_js");
LUMETA_BROTLI_CASE(text_q1, "text_q1");
LUMETA_BROTLI_CASE(text_q6, "text_q6");
LUMETA_BROTLI_CASE(text_q11, "text_q11");

BENCHMARK_MAIN();
