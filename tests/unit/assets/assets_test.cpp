/*
 * Tests make_embedded_assets over the program's record and over small fixture tables. get_page
 * finds a key by exact bytes in a perfect-hash map and decodes its Brotli stream, returning
 * nothing if either step fails. iterate_pages hands back the stored bytes, page_hashes joins the
 * global hashes with a page's own, and asset_key builds keys from file paths.
 */
#include <gtest/gtest.h>

#include "context/asset_record.h"
#include "fixture_table.h"
#include "lumeta_brotli/decode.h"
#include "platform/local_origin/asset_table.h"
#include "real_page.h"

namespace {

using fixture::bytes;
using fixture::stored_stream;
using platform::ContentSecurityHash;

// Each call decodes into a new buffer, so the bytes are equal but sit at different addresses.
TEST(AssetTable, RealTableDecodesTheStartPageAnewEachCall) {
  const auto assets = platform::make_embedded_assets(lumeta::asset_record());
  const std::string expected = fixture::expected_start_page();
  ASSERT_FALSE(expected.empty());
  auto first = assets->get_page("/index.html");
  auto second = assets->get_page("/index.html");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(fixture::text(*first), expected);
  EXPECT_TRUE(fixture::text(*first).starts_with("<!doctype html>"));
  EXPECT_EQ(*first, *second);
  EXPECT_NE(first->data(), second->data());
}

// No case folding, added leading slash, trailing-slash trimming or root default happens at this
// level.
TEST(AssetTable, RealTableComparesKeysByteForByte) {
  const auto assets = platform::make_embedded_assets(lumeta::asset_record());
  for (const char* key : {"/", "/index", "/INDEX.HTML", "index.html", "/index.html/", ""}) {
    EXPECT_FALSE(assets->get_page(key)) << key;
  }
}

TEST(AssetTable, RealTableIteratesTheStoredStreamWithoutCopying) {
  const platform::AssetTable record = lumeta::asset_record();
  const auto assets = platform::make_embedded_assets(record);
  const auto pages = assets->iterate_pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].first, "/index.html");
  // The very bytes compiled into the program, still compressed.
  EXPECT_EQ(pages[0].second.data(), record.pages.entries[0].value.data());
  const auto page = assets->get_page("/index.html");
  ASSERT_TRUE(page);
  // The stored stream is shorter than the page and decodes to exactly what get_page returns.
  EXPECT_LT(pages[0].second.size(), page->size());
  EXPECT_EQ(brotli::decode(pages[0].second), page);

  // The program's record carries no content-security hashes, and its empty hash map still shares
  // the page map's hash key.
  EXPECT_TRUE(assets->page_hashes("/index.html").empty());
  EXPECT_TRUE(record.global_hashes.empty());
  EXPECT_TRUE(record.page_hashes.displacements.empty());
  EXPECT_TRUE(record.page_hashes.entries.empty());
  EXPECT_EQ(record.page_hashes.hash_key, record.pages.hash_key);
}

// A stream cut before its last meta-block, bytes that are not Brotli and an empty stream each give
// nothing rather than partial text.
TEST(AssetTable, BrokenStreamsAreAbsent) {
  auto truncated = stored_stream("<p>cut</p>");
  truncated.pop_back();  // no last meta-block
  const fixture::Table table({{"/whole.html", stored_stream("<p>whole</p>")},
                              {"/cut.html", truncated},
                              {"/junk.html", bytes("\xff\xff\xff\xff")},
                              {"/empty.html", {}}});
  const auto assets = platform::make_embedded_assets(table.record());
  EXPECT_EQ(assets->get_page("/whole.html"), bytes("<p>whole</p>"));
  EXPECT_FALSE(assets->get_page("/cut.html"));
  EXPECT_FALSE(assets->get_page("/junk.html"));
  EXPECT_FALSE(assets->get_page("/empty.html"));
}

// Entries without displacement pairs cannot be reached, so find returns null.
TEST(AssetTable, MapWithoutDisplacementPairsHoldsNothing) {
  const auto stream = stored_stream("x");
  const platform::HashEntry<platform::PageBytes> entries[] = {{"/index.html", stream}};
  platform::AssetTable record{{{}, entries, 7}, {}, {{}, {}, 7}};
  EXPECT_EQ(record.pages.find("/index.html"), nullptr);
  EXPECT_FALSE(platform::make_embedded_assets(record)->get_page("/index.html"));
}

// Global hashes come first, in stored order. A page with no entry of its own gets only those.
TEST(AssetTable, PageHashesAreGlobalOnesThenThePagesOwn) {
  using Kind = ContentSecurityHash::Kind;
  const fixture::Table table({{"/index.html", stored_stream("<p>")}},
                             {{Kind::kScript, "g1"}, {Kind::kStyle, "g2"}},
                             {{Kind::kScript, "own"}});
  const auto assets = platform::make_embedded_assets(table.record());
  const auto values = [](const std::vector<ContentSecurityHash>& hashes) {
    std::vector<std::string_view> out;
    for (const auto& h : hashes) out.push_back(h.value);
    return out;
  };
  EXPECT_EQ(values(assets->page_hashes("/index.html")),
            (std::vector<std::string_view>{"g1", "g2", "own"}));
  EXPECT_EQ(values(assets->page_hashes("/other.html")),
            (std::vector<std::string_view>{"g1", "g2"}));
}

// Slash and backslash both split the path. Empty and "." segments are dropped, while ".." and
// drive names like "C:" stay as text. The rest joins under one leading slash, so an input of only
// "." segments and separators gives "/".
TEST(AssetKey, RootsSplitsAndDropsEmptyAndDotSegments) {
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "/index.html"},
      {"docs//a/./b.css", "/docs/a/b.css"},
      {"a\\b.html", "/a/b.html"},
      {"/index.html", "/index.html"},
      {"", "/"},
      {"/", "/"},
      {"././/\\", "/"},
      {"a/", "/a"},
      {"../x/..", "/../x/.."},
      {"...", "/..."},
      {"C:\\pages\\a.html", "/C:/pages/a.html"},
      {"\\\\server\\share", "/server/share"},
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(platform::asset_key(path), key) << path;
}

}  // namespace
