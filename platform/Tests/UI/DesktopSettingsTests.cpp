#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <sys/prctl.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/DesktopSettings.hpp"

namespace Platform::UI {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The desktop portal's Settings interface as the test's own object: it answers reads with its
// current colour scheme, the way the portal does (a variant in the reply).
class FakePortal final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const auto arguments = message.arguments();
    if ((message.member() == QLatin1String("ReadOne") || message.member() == QLatin1String("Read")) &&
        arguments.size() == 2 && arguments[1].toString() == QLatin1String("color-scheme")) {
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant(scheme.load())))));
      return true;
    }
    connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), {}));
    return true;
  }
  std::atomic<uint> scheme = 2;  // light
};

class DesktopSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus_ = std::make_unique<QProcess>();
    bus_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    bus_->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                QStringLiteral("--print-address")});
    QDeadlineTimer deadline(5000);  // a guard against a hung daemon, not a measured time
    while (bus_->waitForStarted(100) && !bus_->canReadLine() && !deadline.hasExpired()) bus_->waitForReadyRead(100);
    if (!bus_->canReadLine()) GTEST_SKIP() << "no private session bus";
    address_ = QString::fromUtf8(bus_->readLine().trimmed());
    // The portal answers from a thread of its own: the settings read it with blocking calls.
    portalThread_.start();
    portal_.moveToThread(&portalThread_);
    auto connection = QDBusConnection::connectToBus(address_, QStringLiteral("fake-portal"));
    ASSERT_TRUE(connection.registerVirtualObject(portalPath, &portal_));
    ASSERT_TRUE(connection.registerService(portalService));
  }
  void TearDown() override {
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    portalThread_.quit();
    portalThread_.wait();
    if (bus_) {
      bus_->kill();
      bus_->waitForFinished(5000);
    }
  }
  void announce(uint scheme) {
    portal_.scheme = scheme;
    auto signal = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(QVariant(scheme)));
    ASSERT_TRUE(QDBusConnection(QStringLiteral("fake-portal")).send(signal));
  }
  static bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);  // a guard against a lost signal, not a measured time
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

  std::unique_ptr<QProcess> bus_;
  QString address_;
  QThread portalThread_;
  FakePortal portal_;
};

// A live switch on the desktop reaches the program at once, both ways, as one change each.
TEST_F(DesktopSettingsTest, FollowsTheColourSchemeThePortalAnnouncesBothWays) {
  portal_.scheme = 1;
  auto settings = DesktopSettings::onBus(address_);
  EXPECT_TRUE(settings->portalAvailable());
  EXPECT_EQ(settings->colorScheme(), ColorScheme::dark) << "read at start";

  std::vector<ColorScheme> changes;
  QObject::connect(settings.get(), &DesktopSettings::colorSchemeChanged, [&](ColorScheme s) { changes.push_back(s); });
  announce(2);
  ASSERT_TRUE(waitFor([&] { return changes.size() == 1; }));
  EXPECT_EQ(settings->colorScheme(), ColorScheme::light);
  announce(1);
  ASSERT_TRUE(waitFor([&] { return changes.size() == 2; }));
  EXPECT_EQ(settings->colorScheme(), ColorScheme::dark);
  EXPECT_EQ(changes, (std::vector{ColorScheme::light, ColorScheme::dark}));
  announce(1);  // the same again changes nothing
  announce(2);
  ASSERT_TRUE(waitFor([&] { return changes.size() == 3; }));
  EXPECT_EQ(changes.back(), ColorScheme::light);
}

}  // namespace
}  // namespace Platform::UI
