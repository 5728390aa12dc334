/*
 * Checks how text is split into the parts of a URL, which texts are refused, how a query becomes
 * name and value pairs, and which hosts count as loopback. Parsing gives an empty optional for
 * refused text, so every table that goes on to read parts asserts the result first. An absent part
 * and an empty part are kept apart throughout.
 */
#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Base/URLComponents.hpp"

namespace Platform {
namespace {

using Item = URLComponents::QueryItem;

TEST(URLComponents, SplitsTheGenericSyntax) {
  struct Case {
    const char* text;
    std::optional<std::string> scheme;
    std::optional<std::string> host;
    std::optional<int> port;
    std::optional<std::string> path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
  };
  // The path and host come back decoded, so a%2Fb reads as a/b and can no longer be told from two
  // segments. A trailing slash is dropped from /a/b/ but the lone / stays. An IPv6 host loses its
  // brackets, a colon without digits means no port, a colon after a slash ends no scheme, and a
  // question mark after # belongs to the fragment.
  const Case cases[] = {
      {"kobrant://today", "kobrant", "today", std::nullopt, "", std::nullopt, std::nullopt},
      {"https://u:p@Host.example:8443/a/b/?q=1#f", "https", "Host.example", 8443, "/a/b", "q=1", "f"},
      {"https://h/", "https", "h", std::nullopt, "/", std::nullopt, std::nullopt},
      {"https://h/a%2Fb%20c", "https", "h", std::nullopt, "/a/b c", std::nullopt, std::nullopt},
      {"https://[::1]:80/x", "https", "::1", 80, "/x", std::nullopt, std::nullopt},
      {"kobrant://to%64ay", "kobrant", "today", std::nullopt, "", std::nullopt, std::nullopt},
      {"kobrant:today", "kobrant", std::nullopt, std::nullopt, "today", std::nullopt, std::nullopt},
      {"kobrant:///x", "kobrant", "", std::nullopt, "/x", std::nullopt, std::nullopt},
      {"kobrant://h:", "kobrant", "h", std::nullopt, "", std::nullopt, std::nullopt},
      {"a/b:c?x#y?z", std::nullopt, std::nullopt, std::nullopt, "a/b:c", "x", "y?z"},
      {"", std::nullopt, std::nullopt, std::nullopt, "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = URLComponents::parse(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->fragment(), c.fragment);
  }
}

TEST(URLComponents, RefusesTextThatIsNoURL) {
  // The texts cover whitespace, raw non-ASCII characters, broken percent escapes, ports that are
  // not numbers from 0 to 65535, unclosed or misplaced brackets, a scheme that starts with a digit
  // and a second #.
  for (const char* text : {"kobrant://today x", "kobrant://t\tday", "kobrant://today\n", "kobrant://é",
                           "kobrant://today?id=%2", "kobrant://today?id=%g0", "https://h:port", "https://h:-1",
                           "https://h:65536", "https://[::1", "https://[::1]x", "1kobrant://today",
                           "kobrant://today#a#b", "kobrant://to[day", "kobrant://today?a=[1]"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(URLComponents::parse(text), std::nullopt);
  }
}

TEST(URLComponents, QueryItemsInOrderDecodedNameAndValue) {
  struct Case {
    const char* text;
    std::optional<std::vector<Item>> items;
  };
  // Pairs split at & and then at the first = only, so e=f=g gives the value f=g. The empty stretch
  // in && is an item with an empty name and no value, while c= has an empty value. A plus sign
  // stays a plus.
  const Case cases[] = {
      {"x:", std::nullopt},
      {"x:?", std::vector<Item>{}},
      {"x:?a=1&b&c=&=d&&e=f=g", std::vector<Item>{{"a", "1"}, {"b", std::nullopt}, {"c", ""}, {"", "d"},
                                                  {"", std::nullopt}, {"e", "f=g"}}},
      {"x:?%69d=%41+B", std::vector<Item>{{"id", "A+B"}}},
      {"x:?id=%C3%A9", std::vector<Item>{{"id", "é"}}},
      {"x:?id=%C3", std::nullopt},  // a half character does not decode
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = URLComponents::parse(c.text);
    // Holds for the %C3 row too: the escape is well formed, so the URL parses and only reading its
    // items fails.
    ASSERT_TRUE(url);
    EXPECT_EQ(url->queryItems(), c.items);
  }
}

TEST(URLComponents, OnlyThisMachinesOwnAddressesAreLoopback) {
  // The host must match as a whole: a longer name that begins with localhost, another 127 address,
  // or an address in the query does not count, nor does a URL without a host.
  const std::pair<const char*, bool> rows[] = {
      {"http://127.0.0.1:8080/x", true}, {"http://localhost/", true}, {"http://[::1]:9/", true},
      {"http://127.0.0.2/", false},      {"http://localhost.example.com/", false},
      {"http://example.com/?127.0.0.1", false}, {"kobrant:today", false},
  };
  for (const auto& [text, loopback] : rows) {
    SCOPED_TRACE(text);
    const auto url = URLComponents::parse(text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->hasLoopbackHost(), loopback);
  }
}

}  // namespace
}  // namespace Platform
