/*
 * Checks which links are found in running text and how each is spelled in the result, comparing
 * the whole ordered list, so an extra, missing or misplaced link fails its row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Base/LinkDetector.hpp"

namespace Platform {
namespace {

TEST(LinkDetector, FindsLinksInOrderWithoutTheirTrailingPunctuation) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> links;
  };
  const std::vector<Row> rows{
      {"none", "no links here, e.g. 3.14 or v1.2", {}},
      {"http and https in order", "a https://a.example/x?y=1#z, then http://b.example.", {"https://a.example/x?y=1#z", "http://b.example"}},
      {"bare host and path becomes http", "zoom.us/j/1 and www.example.org", {"http://zoom.us/j/1", "http://www.example.org"}},
      {"trailing punctuation", "https://a.example/p!? https://b.example/q;: https://c.example/r...", {"https://a.example/p", "https://b.example/q", "https://c.example/r"}},
      {"an unmatched closing bracket", "(see https://a.example/x) [https://b.example/y]", {"https://a.example/x", "https://b.example/y"}},
      {"a matched bracket stays", "https://en.example/wiki/A_(b)", {"https://en.example/wiki/A_(b)"}},
      {"quotes and angle brackets end a link", "<https://a.example/x>\"https://b.example/y\"'https://c.example/z'", {"https://a.example/x", "https://b.example/y", "https://c.example/z"}},
      {"non-ASCII ends a link", "https://a.example/caf\u00e9", {"https://a.example/caf"}},
      {"an e-mail address is no link", "mail bob@zoom.us now", {}},
      {"a scheme alone is no link", "https:// and http://", {}},
      {"a port", "https://a.example:8443/x", {"https://a.example:8443/x"}},
      {"upper-case scheme", "HTTPS://A.EXAMPLE/X", {"HTTPS://A.EXAMPLE/X"}},
      {"invalid UTF-8 around a link", "\xff\xfehttps://a.example/x\xc3", {"https://a.example/x"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(detectLinks(row.text), row.links);
  }
}

}  // namespace
}  // namespace Platform
