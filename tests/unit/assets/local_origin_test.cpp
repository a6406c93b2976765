/*
 * Tests answer_local_request, which strips the local origin from a request URL, looks the path up
 * in the asset table with fallbacks and returns status, reason, headers and body;
 * bad_request_answer is tested too. Each answer from answer_local_request echoes the given origin
 * in Access-Control-Allow-Origin and types its body by sniffing the bytes and by the path's
 * extension. expect_answers runs path cases against a fixture table under the http origin.
 */
#include "platform/local_origin/answer.h"

#include <gtest/gtest.h>

#include "context/asset_record.h"
#include "fixture_table.h"
#include "real_page.h"

namespace {

using fixture::bytes;
using fixture::stored_stream;
using namespace std::string_view_literals;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Each path in the start-page test is tried under both origin spellings.
constexpr std::string_view kOrigins[] = {"lumeta://localhost", "http://lumeta.localhost"};

// The two headers every answer from answer_local_request carries, in this order.
Headers headers(std::string_view origin, std::string_view type) {
  return {{"Access-Control-Allow-Origin", std::string(origin)},
          {"Content-Type", std::string(type)}};
}

// The program's table has only /index.html, so every path falls back to the start page and only
// the type changes. Extensions such as .js, .css, .csv or .svg, in any case, set the type before
// the bytes are sniffed. Others, such as .ico or .bin, count only when sniffing finds nothing, and
// here it finds HTML.
TEST(LocalOrigin, EveryAddressGetsTheStartPage) {
  const auto assets = platform::make_embedded_assets(lumeta::asset_record());
  const auto page = bytes(fixture::expected_start_page());
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "text/html"},
      {"/", "text/html"},
      {"/index.html", "text/html"},
      {"/index.html?x=1#top", "text/html"},
      {"/index.html/", "text/html"},
      {"/index.html#a?b", "text/html"},
      {"//index.html", "text/html"},
      {"/missing", "text/html"},      // no '.': sniffed
      {"/favicon.ico", "text/html"},  // sniffed before the extension counts
      {"/data.bin", "text/html"},
      {"/deep/path/x.unknown", "text/html"},
      {"/app.js", "text/javascript"},
      {"/m.MJS", "text/javascript"},
      {"/Style.CSS", "text/css"},
      {"/s.less?v=2", "text/css"},
      {"/a%20b.txt", "text/plain"},
      {"/t.csv", "text/csv"},
      {"/d.json", "application/json"},
      {"/d.jsonld", "application/ld+json"},
      {"/i.svg", "image/svg+xml"},
      {"/q?x.css", "text/html"},  // the query plays no part
  };
  for (std::string_view origin : kOrigins) {
    for (const auto& [path, type] : cases) {
      SCOPED_TRACE(std::string(origin) + std::string(path));
      const auto answer =
          platform::answer_local_request(*assets, std::string(origin) + std::string(path), origin);
      EXPECT_EQ(answer.status, 200);
      EXPECT_EQ(answer.reason, "OK");
      EXPECT_EQ(answer.headers, headers(origin, type));
      EXPECT_EQ(answer.body, page);
    }
  }
}

// One expected answer: path, status, content type and body text.
struct Case {
  std::string_view path;
  int status;
  std::string_view type;
  std::string body;
};

// Only 200 and 500 occur, so the reason follows from the status.
void expect_answers(const fixture::Table& table, const std::vector<Case>& cases) {
  const auto assets = platform::make_embedded_assets(table.record());
  constexpr std::string_view origin = "http://lumeta.localhost";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto answer =
        platform::answer_local_request(*assets, std::string(origin) + std::string(c.path), origin);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.reason, c.status == 200 ? "OK" : "Internal Server Error");
    EXPECT_EQ(answer.headers, headers(origin, c.type));
    EXPECT_EQ(fixture::text(answer.body), c.body);
  }
}

// With nothing to fall back on, the root fails with 500, naming index.html. Other paths are named
// percent-decoded, without leading or trailing slash. Bad escapes stay as written and invalid
// UTF-8 becomes U+FFFD, so %FF%C3 gives two.
TEST(LocalOrigin, WithoutIndexPageTheRootFailsAndNamesTheRequestPath) {
  const fixture::Table table({{"/other.html", stored_stream("<p>other")}});
  const std::vector<Case> cases{
      {"/", 500, "text/plain", "asset not found: index.html"},
      {"", 500, "text/plain", "asset not found: index.html"},
      {"/x%41y/", 500, "text/plain", "asset not found: xAy"},
      {"/a%zz%4", 500, "text/plain", "asset not found: a%zz%4"},
      {"/%E4%BD%A0", 500, "text/plain", "asset not found: \xe4\xbd\xa0"},
      {"/%FF%C3.x", 500, "text/plain", "asset not found: \xef\xbf\xbd\xef\xbf\xbd.x"},
      {"/other", 200, "text/html", "<p>other"},
      {"/other.html", 200, "text/html", "<p>other"},
  };
  expect_answers(table, cases);
}

// A trailing slash is dropped first. Then the exact key, the key plus .html and the key plus
// /index.html are tried in turn before the root page, skipping any stream that fails to decode.
TEST(LocalOrigin, FallbacksInOrderSkippingBrokenStreams) {
  auto truncated = stored_stream("<p>cut");
  truncated.pop_back();
  const fixture::Table table({
      {"/index.html", stored_stream("<p>root")},
      {"/docs.html", truncated},
      {"/docs/index.html", stored_stream("<p>docs index")},
      {"/guide", stored_stream("guide")},
      {"/guide.html", stored_stream("<p>guide html")},
      {"/both.html", stored_stream("<p>both html")},
      {"/both/index.html", stored_stream("<p>both index")},
      {"/broken.css", bytes("\x00\x01"sv)},
  });
  const std::vector<Case> cases{
      {"/docs", 200, "text/html", "<p>docs index"},  // docs.html does not decode
      {"/docs/", 200, "text/html", "<p>docs index"},
      {"/guide", 200, "text/html", "guide"},  // sniffs nothing: no extension
      {"/guide.html", 200, "text/html", "<p>guide html"},
      {"/both", 200, "text/html", "<p>both html"},  // ".html" before "/index.html"
      {"/both/", 200, "text/html", "<p>both html"},
      {"/both/index.html", 200, "text/html", "<p>both index"},
      {"/broken.css", 200, "text/css", "<p>root"},  // the root page, typed by the path
      {"/nowhere/deep", 200, "text/html", "<p>root"},
  };
  expect_answers(table, cases);
}

// Invalid UTF-8 in the .html page becomes U+FFFD: one for 0xFF, one for the cut sequence after b,
// and three for the sequence after c. raw.dat passes unchanged even though it too is typed
// text/html.
TEST(LocalOrigin, HtmlPagesAreReadAsLossyUtf8OthersPassAsStored) {
  const fixture::Table table({
      {"/index.html", stored_stream("<p>root")},
      {"/bad.html", stored_stream("a\xff"
                                  "b\xe4\xbd"
                                  "c\xed\xa0\x80.")},
      {"/raw.dat", stored_stream("a\xff"
                                 "b")},
  });
  const std::vector<Case> cases{
      {"/bad", 200, "text/html",
       "a\xef\xbf\xbd"
       "b\xef\xbf\xbd"
       "c\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd."},
      {"/raw.dat", 200, "text/html",
       "a\xff"
       "b"},
  };
  expect_answers(table, cases);
}

// Sniffing wins over the extension, so PNG bytes give image/png even as .ico. For "plain words"
// nothing is sniffed, so .bin, .ICO, .mp4 and .rtf pick the type, while .png and no extension
// leave text/html.
TEST(LocalOrigin, SniffedTypesThenTheExtensionFallbacks) {
  const std::string png = "\x89PNG\r\n\x1a\n";
  const fixture::Table table({
      {"/index.html", stored_stream("plain words")},
      {"/pic", stored_stream(png)},
      {"/pic.ico", stored_stream(png)},
      {"/run", stored_stream("#!/bin/sh\n")},
  });
  const std::vector<Case> cases{
      {"/pic", 200, "image/png", png},
      {"/pic.ico", 200, "image/png", png},
      {"/run", 200, "text/x-shellscript", "#!/bin/sh\n"},
      {"/x.bin", 200, "application/octet-stream", "plain words"},
      {"/x.ICO", 200, "image/vnd.microsoft.icon", "plain words"},
      {"/x.mp4", 200, "video/mp4", "plain words"},
      {"/x.rtf", 200, "application/rtf", "plain words"},
      {"/x.png", 200, "text/html", "plain words"},
      {"/x", 200, "text/html", "plain words"},
  };
  expect_answers(table, cases);
}

// Origin matching ignores case, a bare path needs no origin, and the header echoes the origin
// argument.
TEST(LocalOrigin, OriginIsStrippedInEitherFormAndCase) {
  const auto assets = platform::make_embedded_assets(lumeta::asset_record());
  const auto a =
      platform::answer_local_request(*assets, "LUMETA://LocalHost/app.js", "lumeta://localhost");
  EXPECT_EQ(a.headers, headers("lumeta://localhost", "text/javascript"));
  const auto b = platform::answer_local_request(*assets, "/app.css", "http://lumeta.localhost");
  EXPECT_EQ(b.headers, headers("http://lumeta.localhost", "text/css"));
}

// Unlike the answers above, it carries no Access-Control-Allow-Origin.
TEST(LocalOrigin, BadRequestHasNoHeadersAndNoBody) {
  const auto answer = platform::bad_request_answer();
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.reason, "Bad Request");
  EXPECT_TRUE(answer.headers.empty());
  EXPECT_TRUE(answer.body.empty());
}

}  // namespace
