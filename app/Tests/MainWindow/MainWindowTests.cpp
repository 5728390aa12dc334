#include <gmock/gmock.h>

#include <QApplication>

#include "app/Sources/MainWindow/MainWindow.hpp"
#include "app/Sources/Navigation/ContentView.hpp"
#include "app/Tests/Navigation/ShellFakes.hpp"
#include "app/Tests/Onboarding/ViewHarness.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna {
namespace {

// Widgets need the one application object: the test harness's, made before the first test and
// ended after the last.
class MainWindowTest : public testing::Test {
 protected:
  MainWindowTest() { static_cast<void>(Testing::harness()); }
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

// The size, place and maximised state come back at the next start, from where the window was
// last hidden; a window never shown keeps the record it found.
TEST_F(MainWindowTest, KeepsItsSizePlaceAndMaximisedStateAcrossStarts) {
  {
    MainWindow first(Platform::makeStore<AppFeature>(AppFeature::State{}));
    first.show();
    first.setGeometry(120, 80, 1300, 820);
    loop.runUntilIdle();
    first.hide();
  }
  {
    MainWindow second(Platform::makeStore<AppFeature>(AppFeature::State{}));
    EXPECT_EQ(second.size(), QSize(1300, 820));
    second.show();
    loop.runUntilIdle();
    EXPECT_EQ(second.geometry().topLeft(), QPoint(120, 80));
    second.showMaximized();
    loop.runUntilIdle();
    second.hide();
  }
  {
    MainWindow unseen(Platform::makeStore<AppFeature>(AppFeature::State{}));
  }
  MainWindow third(Platform::makeStore<AppFeature>(AppFeature::State{}));
  third.show();
  loop.runUntilIdle();
  EXPECT_TRUE(third.isMaximized());
  third.hide();
  loop.runUntilIdle();
}

}  // namespace
}  // namespace Vorna
