/*
 * Checks how consent text with bracketed links becomes HTML: paths turn into links when the domain
 * is a bare host name, and otherwise just the labels remain. Text outside the links is escaped.
 */
#include <gtest/gtest.h>

#include "app/Sources/Onboarding/ConsentText.hpp"

using Vorna::ConsentText;

namespace {
constexpr const char* consent = "By continuing, you agree with our\n[Terms](/terms) and [Privacy Policy](/privacy).";
}

TEST(ConsentText, linksOnlyToThePathsOnAPlainWebDomain) {
  const struct {
    const char* name;
    const char* domain;
    const char* html;
  } rows[] = {
      {"a domain: two links", "example.org",
       "By continuing, you agree with our<br><a href=\"https://example.org/terms\" style=\"color:#123456\">Terms</a> and "
       "<a href=\"https://example.org/privacy\" style=\"color:#123456\">Privacy Policy</a>."},
      {"no domain: plain labels", "", "By continuing, you agree with our<br>Terms and Privacy Policy."},
      {"a domain with a path is no domain", "evil.example/x", "By continuing, you agree with our<br>Terms and Privacy Policy."},
      {"a quote cannot leave the address", "a\".example", "By continuing, you agree with our<br>Terms and Privacy Policy."},
      {"a scheme is no domain", "https://example.org", "By continuing, you agree with our<br>Terms and Privacy Policy."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ConsentText::html(consent, row.domain, "#123456"), row.html);
  }
}

TEST(ConsentText, escapesMarkupAndKeepsUnfinishedBrackets) {
  // The target ends at the first closing parenthesis, so "[x](javascript:alert(1)" shrinks to its
  // label x and the second parenthesis stays as text. "[open" has no closing bracket and passes
  // through unchanged.
  EXPECT_EQ(ConsentText::html("<b>[x](javascript:alert(1))</b> [open", "example.org", "#000000"),
            "&lt;b&gt;x)&lt;/b&gt; [open");
  // Even with a valid domain, a path containing quotes gives no link.
  EXPECT_EQ(ConsentText::html("[Terms](/terms?a=\"b\")", "example.org", "#000000"), "Terms");
}
