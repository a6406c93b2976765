/*
 * Builds deterministic test inputs from a seeded Mersenne Twister: English-like text made of
 * words, punctuation and occasional markup, records that look like font coordinate tables, and
 * plain random bytes. Each generator makes its own Source from the seed, so the same size and seed
 * always give the same bytes on every platform. The text and font generators append whole pieces
 * until they reach or pass `size`, then cut the vector back to exactly `size`.
 */
#include "text_corpus.h"

#include <array>
#include <random>
#include <string_view>

namespace brotli_test {
namespace {

// Words are drawn uniformly by index. The entries near the end add multi-byte UTF-8 and spaces
// inside a word, and since they start with no ASCII lowercase letter, the capitalising steps below
// leave them unchanged.
constexpr std::array<std::string_view, 120> kWords = {
    "the",
    "of",
    "and",
    "to",
    "in",
    "is",
    "that",
    "for",
    "it",
    "as",
    "was",
    "with",
    "be",
    "by",
    "on",
    "not",
    "he",
    "this",
    "are",
    "or",
    "his",
    "from",
    "at",
    "which",
    "but",
    "have",
    "an",
    "had",
    "they",
    "you",
    "were",
    "their",
    "one",
    "all",
    "we",
    "can",
    "her",
    "has",
    "there",
    "been",
    "if",
    "more",
    "when",
    "will",
    "would",
    "who",
    "so",
    "no",
    "time",
    "people",
    "year",
    "way",
    "day",
    "man",
    "thing",
    "woman",
    "life",
    "child",
    "world",
    "school",
    "state",
    "family",
    "student",
    "group",
    "country",
    "problem",
    "hand",
    "part",
    "place",
    "case",
    "week",
    "company",
    "system",
    "program",
    "question",
    "work",
    "government",
    "number",
    "night",
    "point",
    "home",
    "water",
    "room",
    "mother",
    "area",
    "money",
    "story",
    "fact",
    "month",
    "lot",
    "right",
    "study",
    "book",
    "eye",
    "job",
    "word",
    "business",
    "issue",
    "information",
    "available",
    "international",
    "development",
    "community",
    "experience",
    "following",
    "important",
    "different",
    "however",
    "something",
    "although",
    "understand",
    "beautiful",
    "café",
    "naïve",
    "Größe",
    "привет",
    "日本語",
    "emoji😀",
    "São Paulo",
};

// Before any word there is a 1 in 40 chance that one of these snippets is inserted.
constexpr std::array<std::string_view, 8> kMarkup = {
    "<p>",
    "</p>\n",
    "<a href=\"https://www.example.com/index.html\">",
    "</a>",
    "<div class=\"content\">",
    "</div>\n",
    "<br />",
    "&nbsp;"};

class Source {
 public:
  explicit Source(std::uint32_t seed) : engine_(seed) {}
  // Uniform enough for test data; unlike std distributions, the same on every platform.
  std::size_t below(std::size_t bound) { return engine_() % bound; }

 private:
  // std::mt19937 output is fixed by the standard for a given seed, so the stream does not depend
  // on the library in use.
  std::mt19937 engine_;
};

// Copies the characters byte for byte, so a UTF-8 word adds one byte per code unit, not one per
// character.
void append(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::vector<std::uint8_t> english_text(std::size_t size, std::uint32_t seed) {
  Source source(seed);
  std::vector<std::uint8_t> out;
  // One pass appends at most a markup snippet (45 bytes at most), a word (13 at most) and a
  // separator (3 at most), and starts below `size`, so the 64 spare bytes keep the vector from
  // reallocating.
  out.reserve(size + 64);
  bool sentence_start = true;
  while (out.size() < size) {
    if (source.below(40) == 0) append(out, kMarkup[source.below(kMarkup.size())]);
    std::string_view word = kWords[source.below(kWords.size())];
    const std::size_t start = out.size();
    append(out, word);
    // A word is capitalised at the start of a sentence and otherwise with a 1 in 12 chance; XOR
    // with 0x20 turns an ASCII lowercase letter into its capital, and the range check leaves a
    // non-letter or a UTF-8 lead byte alone.
    const bool capital = sentence_start || source.below(12) == 0;
    if (capital && out[start] >= 'a' && out[start] <= 'z') out[start] ^= 0x20;
    // About one word in 50 becomes all capitals; only ASCII letters are flipped, so multi-byte
    // sequences stay valid UTF-8.
    if (source.below(50) == 0) {
      for (std::size_t i = start; i < out.size(); ++i) {
        if (out[i] >= 'a' && out[i] <= 'z') out[i] ^= 0x20;
      }
    }
    sentence_start = false;
    // Out of 16: ". " once, ", " once, a line end once (a blank line in a quarter of those), and a
    // space for the other 13.
    switch (source.below(16)) {
      case 0:
        append(out, ". ");
        sentence_start = true;
        break;
      case 1:
        append(out, ", ");
        break;
      case 2:
        append(out, source.below(4) == 0 ? ".\n\n" : ".\n");
        sentence_start = true;
        break;
      default:
        append(out, " ");
    }
  }
  // Cutting back to `size` can split a word, and a multi-byte character, at the end.
  out.resize(size);
  return out;
}

// Each record is 6 bytes: x high, x low, y high, y low, a flag byte and a zero. Every step moves x
// and y by -32..31 with 16-bit wraparound: with x = 0 and a draw of 10, 10 - 32 wraps in size_t,
// and the cast to uint16 gives 65514, which is -22.
std::vector<std::uint8_t> font_like_data(std::size_t size, std::uint32_t seed) {
  Source source(seed);
  std::vector<std::uint8_t> out;
  out.reserve(size + 8);
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  while (out.size() < size) {
    x = static_cast<std::uint16_t>(x + source.below(64) - 32);
    y = static_cast<std::uint16_t>(y + source.below(64) - 32);
    // The flag is 0x01 in about a quarter of the records and 0x33 in the rest.
    const std::uint8_t flags = static_cast<std::uint8_t>(source.below(4) == 0 ? 0x01 : 0x33);
    for (const std::uint8_t byte : {static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x),
                                    static_cast<std::uint8_t>(y >> 8), static_cast<std::uint8_t>(y),
                                    flags, std::uint8_t{0}}) {
      out.push_back(byte);
    }
  }
  // When `size` is not a multiple of 6 the last record is cut short; the 8 spare bytes cover the
  // at most 5 extra bytes.
  out.resize(size);
  return out;
}

// The vector is sized up front and each byte is its own draw below 256, so no cutting back is
// needed.
std::vector<std::uint8_t> random_bytes(std::size_t size, std::uint32_t seed) {
  Source source(seed);
  std::vector<std::uint8_t> out(size);
  for (std::uint8_t& byte : out) byte = static_cast<std::uint8_t>(source.below(256));
  return out;
}

}  // namespace brotli_test
