#include <gmock/gmock.h>

#include <QApplication>

#include "app/Sources/MainWindow/MainWindow.hpp"
#include "app/Sources/Navigation/ContentView.hpp"
#include "app/Tests/Navigation/ShellFakes.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna {
namespace {

// Widgets need the one application object; it lives for the whole test program.
class MainWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QApplication::instance() == nullptr) {
      static int argc = 1;
      static char name[] = "VornaAppMainWindowTests";
      static char* argv[] = {name, nullptr};
      static QApplication application(argc, argv);
    }
  }
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  Testing::ShellFakes fakes;
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    fakes.install(values);
    return values;
  }()};
};

TEST_F(MainWindowTest, IsTitledVornaAndNeverSmallerThan1000By600) {
  MainWindow window(Platform::makeStore<AppFeature>(AppFeature::State{}));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vorna"));
  EXPECT_EQ(window.minimumSize(), QSize(1000, 600));
  window.show();
  window.resize(400, 300);
  EXPECT_GE(window.width(), 1000);
  EXPECT_GE(window.height(), 600);
  window.resize(1300, 800);
  EXPECT_EQ(window.size(), QSize(1300, 800));
  window.hide();
  loop.runUntilIdle();
}

}  // namespace
}  // namespace Vorna
