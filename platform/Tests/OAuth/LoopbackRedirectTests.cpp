/*
 * The table runs LoopbackRedirect::read on a method, a request target and the awaited state "s-1",
 * and compares the outcome it returns. A wrong method, path or state, a doubled member or a broken
 * escape gives Refused. Once those checks pass, the error and code members decide between Granted,
 * Denied and Failed. No row depends on another, so rows can be added in any order.
 */
#include <gtest/gtest.h>

#include "platform/OAuth/LoopbackRedirect.hpp"

namespace Platform {
namespace {

using Outcome = LoopbackRedirect::Outcome;

TEST(LoopbackRedirect, OnlyGetOfTheRootWithTheSignInsStateCounts) {
  struct Row {
    const char* name;
    const char* method;
    const char* target;
    Outcome expected;
  };
  // The state must match in full: "s-11" begins with "s-1" and is still Refused.
  const Row rows[] = {
      {"code", "GET", "/?state=s-1&code=4%2F0abc&scope=x", LoopbackRedirect::Granted{"4/0abc"}},
      {"members in any order", "GET", "/?code=c&state=s-1", LoopbackRedirect::Granted{"c"}},
      {"denied", "GET", "/?error=access_denied&state=s-1", LoopbackRedirect::Denied{}},
      {"other error", "GET", "/?state=s-1&error=invalid_scope", LoopbackRedirect::Failed{}},
      {"error wins over a code", "GET", "/?state=s-1&code=c&error=access_denied", LoopbackRedirect::Denied{}},
      {"neither code nor error", "GET", "/?state=s-1", LoopbackRedirect::Failed{}},
      {"empty code", "GET", "/?state=s-1&code=", LoopbackRedirect::Failed{}},
      {"wrong state", "GET", "/?state=s-2&code=c", LoopbackRedirect::Refused{}},
      {"longer state", "GET", "/?state=s-11&code=c", LoopbackRedirect::Refused{}},
      {"no state", "GET", "/?code=c", LoopbackRedirect::Refused{}},
      {"state twice", "GET", "/?state=s-1&state=s-2&code=c", LoopbackRedirect::Refused{}},
      {"code twice", "GET", "/?state=s-1&code=a&code=b", LoopbackRedirect::Refused{}},
      {"another path", "GET", "/callback?state=s-1&code=c", LoopbackRedirect::Refused{}},
      {"an authority", "GET", "//evil.example/?state=s-1&code=c", LoopbackRedirect::Refused{}},
      {"an absolute URL", "GET", "http://127.0.0.1/?state=s-1&code=c", LoopbackRedirect::Refused{}},
      {"broken escape", "GET", "/?state=s-1&code=%zz", LoopbackRedirect::Refused{}},
      {"POST", "POST", "/?state=s-1&code=c", LoopbackRedirect::Refused{}},
      {"a token is no code", "GET", "/?state=s-1&access_token=ya29.x", LoopbackRedirect::Failed{}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Equality covers the payload too, so a Granted row also checks the decoding: "4%2F0abc" has
    // to arrive as "4/0abc".
    EXPECT_EQ(LoopbackRedirect::read(row.method, row.target, "s-1"), row.expected);
  }
  EXPECT_EQ(LoopbackRedirect::read("GET", "/?state=&code=c", ""), Outcome(LoopbackRedirect::Refused{}));
}

}  // namespace
}  // namespace Platform
