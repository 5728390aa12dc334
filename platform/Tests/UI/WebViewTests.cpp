/*
 * Checks which addresses a WebView takes as a request and what it reports where the web engine
 * cannot start. The table pairs an address with the request expected from it, nullopt meaning
 * none. The request can be read whether or not the engine runs.
 */
#include <gtest/gtest.h>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/WebView.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

TEST(WebView, OnlyAnAddressThatParsesIsRequestedAndNothingStartsWithoutADisplay) {
  struct Case {
    QString address;
    std::optional<QString> requested;
  };
  const Case cases[] = {
      {"https://example.com/whats-new", "https://example.com/whats-new"},
      {"", std::nullopt},
      {"not a url", std::nullopt},
      {"https://", std::nullopt},
      {"whats-new.html", std::nullopt},  // relative
      {" https://example.com", std::nullopt},
  };
  for (const auto& c : cases) {
    WebView view(c.address);
    const auto url = view.requestedUrl();
    EXPECT_EQ(url.has_value(), c.requested.has_value()) << c.address.toStdString();
    // The texts are compared when both sides have one, since dereferencing an empty optional is
    // undefined.
    if (url && c.requested) {
      EXPECT_EQ(url->toString(), *c.requested);
    }
  }
  // Offscreen the engine cannot start: the view stays blank, and says why.
  QWidget window;
  auto* view = new WebView("https://example.com", &window);
  harness().show(window, {200, 100});
  EXPECT_FALSE(WebView::unavailableReason().isEmpty());
  EXPECT_FALSE(view->engineStarted());
  EXPECT_TRUE(view->requestedUrl().has_value());
}
