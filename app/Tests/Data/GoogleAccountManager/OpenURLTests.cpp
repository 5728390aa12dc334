#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <string>

#include "app/Sources/Data/GoogleAccountManager/OpenURLKey.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

// The live opener through a desktop opener of the test's own, first on PATH: the opener starts
// either way, and only its exit says whether a browser took the link.
struct LiveOpener : Platform::FeatureTest {
  QTemporaryDir bin;
  QByteArray path = qgetenv("PATH");
  LiveOpener() { Testing::harness(); }
  ~LiveOpener() override { qputenv("PATH", path); }
  void openerExits(int code) {
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QByteArray("#!/bin/sh\nexit ") + QByteArray::number(code) + "\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
  }
  // Until the opener the click started has ended and its answer was handled.
  static void untilTheOpenerHasEnded() {
    for (int i = 0; i < 2000 && !QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(); ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QThread::msleep(5);
    }
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty()) << "the opener ended";
  }
};

TEST_F(LiveOpener, AnOpenerThatFindsNoBrowserIsSaidWithTheLink) {
  struct Case {
    const char* name;
    int exit;
    bool said;
  } cases[] = {{"a browser took it", 0, false}, {"no browser (the opener's failure)", 4, true}, {"no method", 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openerExits(c.exit);
    Platform::Shared(SharedKeys::warning).set(std::nullopt);
    EXPECT_TRUE(OpenURLKey::liveValue()("https://meet.example.org/a")) << "the opener started";
    untilTheOpenerHasEnded();
    const auto shown = Platform::Shared(SharedKeys::warning).value();
    EXPECT_EQ(shown.has_value(), c.said);
    if (shown) {
      EXPECT_EQ(shown->title, "The link could not be opened");
      EXPECT_EQ(shown->description, "https://meet.example.org/a");
    }
  }
}

}  // namespace
}  // namespace Vorna
