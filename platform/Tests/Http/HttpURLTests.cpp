/*
 * Pins down the HttpURL string helpers with tables of literal input and expected output:
 * percent-encoding, building paths and queries, reading scheme and host, choosing what may be
 * fetched, and blanking out secrets. The cases share no state and touch no network, so the tests
 * can run in any order. Each table runs in one loop, where SCOPED_TRACE adds the failing input to
 * the message.
 */
#include <gmock/gmock.h>

#include "platform/Http/HttpURL.hpp"

namespace Platform {
namespace {

TEST(HttpURL, EncodesComponentsSoSeparatorsStayData) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  // The escapes work on UTF-8 bytes, not on characters: "ü" is the two bytes C3 BC and so becomes
  // %C3%BC. The plus sign is escaped as well, because form decoding would read a bare one as a
  // space.
  const Case cases[] = {
      {"plain-Text_1.2~", "plain-Text_1.2~"},
      {"a b", "a%20b"},
      {"a/b?c&d=e#f", "a%2Fb%3Fc%26d%3De%23f"},
      {"100%", "100%25"},
      {"+", "%2B"},
      {"Zürich", "Z%C3%BCrich"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HttpURL::encodeComponent(c.text), c.encoded);
    EXPECT_EQ(HttpURL::decodeComponent(c.encoded), c.text);
  }
  // Two ways to be broken: "%zz" has no hex digits, and "%4" ends one digit short.
  EXPECT_EQ(HttpURL::decodeComponent("%zz%4"), "%zz%4");  // broken escapes stay as they are
}

TEST(HttpURL, BuildsPathsAndQueries) {
  EXPECT_EQ(HttpURL::appendingPath("https://h/api", {"users", "a/b c"}), "https://h/api/users/a%2Fb%20c");
  // A slash at the end of the base must not lead to a double one.
  EXPECT_EQ(HttpURL::appendingPath("https://h/api/", {"x"}), "https://h/api/x");
  EXPECT_EQ(HttpURL::withQuery("https://h/s2/favicons", {{"sz", "32"}, {"domain", "a.example&x=1"}}),
            "https://h/s2/favicons?sz=32&domain=a.example%26x%3D1");
  // The address already has a query, so the new pair joins with "&", and it goes in before the
  // fragment; after "#" it would no longer be part of the query.
  EXPECT_EQ(HttpURL::withQuery("https://h/p?a=1#top", {{"b", "2 3"}}), "https://h/p?a=1&b=2%203#top");
}

TEST(HttpURL, ReadsSchemeAndHostAndFetchesOnlyHttp) {
  EXPECT_EQ(HttpURL::host("https://Example.com:8443/x?y"), "example.com");
  EXPECT_EQ(HttpURL::scheme("HTTPS://example.com/"), "https");
  EXPECT_EQ(HttpURL::host("not a url"), std::nullopt);

  struct Case {
    const char* url;
    bool fetchable;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/a", true}, {"https://example.com", true},  {"file:///etc/passwd", false},
      {"ftp://example.com/f", false},    {"example.com/path", false},    {"gopher://x", false},
      {"javascript:alert(1)", false},    {"http://", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(HttpURL::isFetchable(c.url), c.fetchable);
  }
}

TEST(HttpURL, RedactsSecretsButKeepsTheRest) {
  struct Case {
    const char* url;
    const char* redacted;
  };
  // Parameter names are matched decoded and without regard to case, yet printed as they came:
  // API%5FKEY counts as api_key and keeps its spelling. A fragment is dropped whole, whatever it
  // holds.
  const Case cases[] = {
      {"https://h/p?q=cats&key=abc123", "https://h/p?q=cats&key=<redacted>"},
      {"https://h/p?access_token=t0k&page=2", "https://h/p?access_token=<redacted>&page=2"},
      {"https://h/cb?code=xyz&state=s", "https://h/cb?code=<redacted>&state=s"},
      {"https://h/p?client_secret=s3&API%5FKEY=k", "https://h/p?client_secret=<redacted>&API%5FKEY=<redacted>"},
      {"https://user:pw@h/p", "https://<redacted>@h/p"},
      {"https://h/p#access_token=frag", "https://h/p"},
      {"https://h/plain", "https://h/plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(HttpURL::redacted(c.url), c.redacted);
  }
}

}  // namespace
}  // namespace Platform
