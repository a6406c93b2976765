/*
 * Tests two generator tools. find_perfect_hash takes a key list and a seed and returns a layout (a
 * key order, displacements and a hash key) or nothing; each layout is checked by building the
 * runtime PerfectHashMap from it and looking keys up. set_home replaces the string literal
 * assigned to HOME in a page and throws std::invalid_argument when there is not exactly one such
 * assignment or when the new home holds characters it refuses. Random keys come from a fixed seed,
 * so every failure repeats.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "page_home.h"
#include "perfect_hash_search.h"
#include "platform/local_origin/asset_table.h"

namespace {

using lumeta::tools::find_perfect_hash;
using lumeta::tools::set_home;

// Each key is "/" followed by 0 to 23 characters from a 40-character alphabet; `sizeof kChars - 1`
// leaves out the terminating NUL, so it is never chosen.
std::string random_key(std::mt19937_64& rng) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789/._-";
  std::string key = "/";
  const std::size_t length = rng() % 24;
  for (std::size_t i = 0; i < length; ++i) key += kChars[rng() % (sizeof kChars - 1)];
  return key;
}

// `taken` is shared across calls, so keys made by a later call never repeat earlier ones; a
// duplicate fails the insert and is drawn again.
std::vector<std::string> distinct_keys(std::mt19937_64& rng, std::size_t count,
                                       std::set<std::string>& taken) {
  std::vector<std::string> keys;
  while (keys.size() < count) {
    std::string key = random_key(rng);
    if (taken.insert(key).second) keys.push_back(key);
  }
  return keys;
}

// Every key is found at its own entry through the real lookup; keys outside the set are absent.
TEST(PerfectHashSearch, RandomKeySetsOfManySizes) {
  std::mt19937_64 rng(20240611);
  // Sizes from empty up to 3000 keys, including small counts around powers of two.
  for (std::size_t size : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 64, 100, 257, 1000, 3000}) {
    SCOPED_TRACE(size);
    std::set<std::string> taken;
    const auto keys = distinct_keys(rng, size, taken);
    // The 200 absent keys are drawn after the present ones with the same `taken` set, so none of
    // them can be in the map.
    const auto absent = distinct_keys(rng, 200, taken);
    // The seed comes from the test's own generator, so each size gets a different but repeatable
    // seed.
    const auto layout = find_perfect_hash(keys, rng());
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->order.size(), keys.size());
    // Displacements are empty exactly when there are no keys.
    EXPECT_EQ(layout->displacements.empty(), keys.empty());

    std::vector<platform::HashEntry<std::size_t>> entries;
    // Slot i holds the key at index order[i] with that index as its value, so a lookup finds the
    // right slot only if it returns that key's own index.
    for (std::size_t k : layout->order) entries.push_back({keys.at(k), k});
    const platform::PerfectHashMap<std::size_t> map{layout->displacements, entries,
                                                    layout->hash_key};
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const std::size_t* found = map.find(keys[k]);
      ASSERT_NE(found, nullptr) << keys[k];
      EXPECT_EQ(*found, k);
    }
    for (const auto& key : absent) EXPECT_EQ(map.find(key), nullptr) << key;
  }
}

// Two equal keys can never land in different slots, so the search must report no layout.
TEST(PerfectHashSearch, DuplicateKeysHaveNoLayout) {
  const std::vector<std::string> keys{"/a", "/b", "/a"};
  EXPECT_FALSE(find_perfect_hash(keys, 1));
}

// The same keys and seed must give the same hash key and order.
TEST(PerfectHashSearch, SameSeedSameLayout) {
  const std::vector<std::string> keys{"/index.html", "/a.css", "/b.js", "/c", "/d", "/e"};
  const auto a = find_perfect_hash(keys, 42);
  const auto b = find_perfect_hash(keys, 42);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->hash_key, b->hash_key);
  EXPECT_EQ(a->order, b->order);
}

TEST(SetHome, ReplacesTheOneAssignedLiteral) {
  const std::string home = "http://127.0.0.1:8123/app/";
  // Only the literal assigned to the exact name HOME changes: a comparison with HOME, an escaped
  // quote inside the old literal, ONLINE_HOME and HOMEPAGE are all left as they were.
  const std::pair<std::string, std::string> cases[] = {
      {"const HOME = \"https://x/app/\";\nfetch(HOME);",
       "const HOME = \"http://127.0.0.1:8123/app/\";\nfetch(HOME);"},
      {"let HOME=\"\"; if (HOME == \"a\") {}",
       "let HOME=\"http://127.0.0.1:8123/app/\"; if (HOME == \"a\") {}"},
      {"var HOME =\t\"a\\\"b\"; ONLINE_HOME = \"z\"; HOMEPAGE = \"y\";",
       "var HOME =\t\"http://127.0.0.1:8123/app/\"; ONLINE_HOME = \"z\"; HOMEPAGE = \"y\";"},
  };
  for (const auto& [page, expected] : cases) EXPECT_EQ(set_home(page, home), expected) << page;
}

TEST(SetHome, FailsUnlessExactlyOneAssignmentAndForUnsafeHomes) {
  // In order: no assignment, a single-quoted literal, a comparison and no assignment, a literal
  // broken by a line end, and two assignments.
  const char* pages[] = {
      "no assignment at all",
      "const HOME = 'single quotes';",
      "HOME == \"compared\"",
      "const HOME = \"unterminated\n\";",
      "const HOME = \"a\"; HOME = \"b\";",
  };
  for (const char* page : pages) {
    EXPECT_THROW(set_home(page, "https://x/app/"), std::invalid_argument) << page;
  }
  // The home is refused when it holds a double quote, a backslash, angle brackets, a space, a line
  // end or a non-ASCII byte.
  for (const char* home : {"https://x/\"a", "https://x/\\", "https://x/<b>", "https://x/a b",
                           "https://x/\n", "https://x/\xc3\xa9"}) {
    EXPECT_THROW(set_home("HOME = \"a\"", home), std::invalid_argument) << home;
  }
}

}  // namespace
