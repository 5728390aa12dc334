/*
 * Checks which addresses WebView accepts, and when it loads its engine plugin or stays blank with
 * a reason. The environment calls prepareApplication() before it constructs the QApplication.
 * Whether the engine is loaded is a process-wide state, so the tests that expect it unloaded come
 * before the one that starts it. Tests that depend on a display, or on its absence, skip
 * themselves according to unavailableReason().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPluginLoader>

#include <memory>
#include <optional>

#include "platform/WebView/WebEngineFactory.hpp"
#include "platform/WebView/WebView.hpp"

using Platform::UI::WebView;

namespace {

// One QApplication for the whole test process.
class ApplicationEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    // This has to come before the next line: the preparation is meant for an application that does
    // not exist yet.
    WebView::prepareApplication();
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  // QApplication refers to these for its whole life, so they are members and not locals.
  int argc_ = 1;
  char name_[8] = "webview";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Each case pairs an address with the URL expected back, or nullopt where the view must refuse it
// and give a reason.
TEST(WebView, OnlyAnAddressThatParsesIsRequested) {
  struct Case {
    QString address;
    std::optional<QString> requested;
  };
  const Case cases[] = {
      {"https://example.com/whats-new", "https://example.com/whats-new"},
      {"http://localhost:8080/a?b=c", "http://localhost:8080/a?b=c"},
      {"file:///usr/share/doc/index.html", "file:///usr/share/doc/index.html"},
      {"", std::nullopt},
      {"not a url", std::nullopt},
      {"https://", std::nullopt},
      {"https:///path", std::nullopt},
      {"whats-new.html", std::nullopt},  // relative
      {" https://example.com", std::nullopt},
      {"https://exa mple.com", std::nullopt},
  };
  for (const auto& c : cases) {
    const WebView view(c.address);
    const auto url = view.requestedUrl();
    // Fatal on a mismatch, because the comparison below dereferences c.requested and may do so
    // only when both sides hold a value.
    ASSERT_EQ(url.has_value(), c.requested.has_value()) << c.address.toStdString();
    if (url) {
      EXPECT_EQ(url->toString(), *c.requested);
    }
    if (!url) {
      EXPECT_FALSE(view.blankReason().isEmpty()) << c.address.toStdString();
    }
  }
}

TEST(WebView, WithoutADisplayTheViewStaysBlankAndTheEngineIsNeverLoaded) {
  // An empty reason means the engine could run here, which is the opposite of what this test
  // needs.
  if (WebView::unavailableReason().isEmpty()) GTEST_SKIP() << "a display is present";
  QWidget window;
  window.resize(200, 100);
  auto* view = new WebView("https://example.com", &window);
  auto* blank = new WebView("nothing", &window);
  window.show();
  QApplication::processEvents();
  EXPECT_TRUE(view->requestedUrl().has_value());
  EXPECT_FALSE(view->engineStarted());
  // A good address is kept as requested, yet the view reports why the engine cannot run.
  EXPECT_EQ(view->blankReason(), WebView::unavailableReason());
  EXPECT_FALSE(blank->engineStarted());
  // The address is judged before the display: this view has both problems and reports the one
  // about its address.
  EXPECT_EQ(blank->blankReason(), "the address does not parse as a URL");
  EXPECT_FALSE(WebView::engineLoaded());
}

// The plugin the view would load carries the factory interface; reading that does not load it.
TEST(WebView, TheEnginePluginIsBuiltAndDeclaresTheFactory) {
  const QString path = WebView::pluginPath();
  ASSERT_FALSE(path.isEmpty());
  QPluginLoader loader(path);
  // The IID sits in the metadata that QPluginLoader reads without loading the library, so the
  // check also works without a display.
  EXPECT_EQ(loader.metaData().value("IID").toString(), VORNA_WEBENGINE_FACTORY_IID);
  EXPECT_FALSE(loader.isLoaded());
  EXPECT_FALSE(WebView::engineLoaded());
}

TEST(WebView, AMissingPluginLeavesTheViewBlank) {
  if (!WebView::unavailableReason().isEmpty()) GTEST_SKIP() << "needs a display: " << WebView::unavailableReason().toStdString();
  // With the engine already in the process, the path set below could not bring about a failed
  // load.
  if (WebView::engineLoaded()) GTEST_SKIP() << "the engine is already loaded";
  // Set before the view is shown, since showing it is what makes the view look for the plugin.
  qputenv("VORNA_WEBENGINE_PLUGIN", "/nonexistent/VornaWebEngine.so");
  QWidget window;
  auto* view = new WebView("https://example.com", &window);
  window.show();
  QApplication::processEvents();
  // Cleared only after the show has been processed, and before the checks, so that later tests
  // find the real plugin again.
  qunsetenv("VORNA_WEBENGINE_PLUGIN");
  EXPECT_FALSE(view->engineStarted());
  EXPECT_TRUE(view->blankReason().startsWith("the web engine plugin did not load")) << view->blankReason().toStdString();
}

// Runs only where the engine can run (a display, and the sandbox usable or switched off), e.g.
// xvfb-run with QT_QPA_PLATFORM=xcb: the first shown page loads the plugin and makes the page view.
TEST(WebView, WithADisplayTheFirstShowStartsTheEngine) {
  if (!WebView::unavailableReason().isEmpty()) GTEST_SKIP() << "needs a display: " << WebView::unavailableReason().toStdString();
  QWidget window;
  window.resize(300, 200);
  auto* view = new WebView("data:text/html,Hello", &window);
  // Construction alone must not start the engine; the show and the event processing below do.
  EXPECT_FALSE(view->engineStarted());
  window.show();
  QApplication::processEvents();
  EXPECT_TRUE(view->engineStarted()) << view->blankReason().toStdString();
  EXPECT_TRUE(WebView::engineLoaded());
}

}  // namespace
