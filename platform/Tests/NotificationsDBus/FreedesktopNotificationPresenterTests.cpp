/*
 * Runs FreedesktopNotificationPresenter over real D-Bus traffic on a private dbus-daemon started
 * for the suite, with a fake notification service in place of the desktop's. The suite starts the
 * application object and then the bus, whose printed address the presenter and the fake both
 * connect to; without an address the tests are skipped. A test calls serve() to put the fake on
 * the bus, or leaves it out to see what happens when nobody owns the name. Answers arrive through
 * the Qt event loop on this thread, so tests wait by processing events, not by blocking.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QVariantMap>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/Base/AppPaths.hpp"
#include "platform/NotificationsDBus/FreedesktopNotificationPresenter.hpp"

namespace Platform {
namespace {

const QString servicePath = QStringLiteral("/org/freedesktop/Notifications");
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

// The desktop's notification service as the test's own object on the private bus: it records
// what it is sent and answers as a real service would.
class FakeNotificationService final : public QDBusVirtualObject {
 public:
  struct Received {
    QString appName;
    uint replacesID = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
  };

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const auto member = message.member();
    const auto arguments = message.arguments();
    // Notify takes eight arguments; the last, the expiry timeout, is not recorded.
    if (member == QLatin1String("Notify") && arguments.size() == 8) {
      Received received;
      received.appName = arguments[0].toString();
      received.replacesID = arguments[1].toUInt();
      received.appIcon = arguments[2].toString();
      received.summary = arguments[3].toString();
      received.body = arguments[4].toString();
      received.actions = arguments[5].toStringList();
      // The map arrives still in its D-Bus form as a QDBusArgument and has to be unpacked before
      // its keys can be read.
      received.hints = qdbus_cast<QVariantMap>(arguments[6].value<QDBusArgument>());
      notifications.push_back(received);
      // The ID is the count so far: the first notification gets 1, the second 2. It is never 0,
      // and the tests rely on this numbering.
      connection.send(message.createReply(QVariant::fromValue(uint(notifications.size()))));
      return true;
    }
    if (member == QLatin1String("GetCapabilities")) {
      // Announces markup in the body, which is why text containing < or & has to arrive escaped.
      connection.send(message.createReply(QStringList{"actions", "body", "body-markup"}));
      return true;
    }
    if (member == QLatin1String("GetServerInformation")) {
      connection.send(message.createReply(QVariantList{"fake", "vorna-tests", "1.0", "1.2"}));
      return true;
    }
    if (member == QLatin1String("CloseNotification") && arguments.size() == 1) {
      closed.push_back(arguments[0].toUInt());
      connection.send(message.createReply());
      return true;
    }
    // Makes Qt answer the caller with a D-Bus error.
    return false;
  }

  std::vector<Received> notifications;
  std::vector<uint> closed;
};

// The fake service answers on this same thread, so sleeping here would hold up the very reply
// being waited for. The condition is evaluated once more for the result, so it must be free of
// side effects.
bool waitFor(const std::function<bool()>& done) {
  QDeadlineTimer deadline(5000);  // a guard against a hung bus, not a measured time
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class FreedesktopNotificationPresenterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because QCoreApplication keeps using argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "PlatformNotificationsDBusTests";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QCoreApplication>(argc, argv);
    startBus();
  }

  static void TearDownTestSuite() {
    // The fake's connection is closed while the bus still runs, so the bus does not vanish beneath
    // it.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-service"));
    if (bus) {
      bus->terminate();
      // Asks the daemon to end and kills it after 5 s, waiting again so that the process is
      // reaped. The QProcess is destroyed before the application object.
      if (!bus->waitForFinished(5000)) {
        bus->kill();
        bus->waitForFinished(5000);
      }
      bus.reset();
    }
    application.reset();
  }

  static void startBus() {
    const auto folder = AppPaths::dataDirectory() / "bus";
    std::filesystem::create_directories(folder);
    const auto config = folder / "bus.conf";
    // The stream is a temporary, so the file is written and closed by the end of the statement,
    // before the daemon reads it. With unix:dir the daemon picks the socket name itself, which is
    // why its address has to be read from its output.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                             "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir="
                          << folder.string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/><allow user=\"*\"/></policy></busconfig>\n";
    bus = std::make_unique<QProcess>();
    // The bus ends with the test program, even when the program is killed.
    bus->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // With --nofork the daemon stays the direct child, so terminate, kill and the death signal
    // reach it.
    bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                                               QStringLiteral("--config-file=") + QString::fromStdString(config.string())});
    if (!bus->waitForStarted(5000)) {
      // A missing daemon leaves the address empty, which skips the tests instead of failing them.
      skipReason = "dbus-daemon could not be started: " + bus->errorString().toStdString();
      bus.reset();
      return;
    }
    // Waits for a whole line, and gives up early if the daemon exits, as it would on a bad
    // configuration.
    QDeadlineTimer deadline(5000);
    while (!bus->canReadLine() && bus->state() == QProcess::Running && !deadline.hasExpired()) bus->waitForReadyRead(100);
    if (!bus->canReadLine()) {
      skipReason = "the private bus printed no address: " + bus->readAllStandardError().toStdString();
      return;
    }
    address = bus->readLine().trimmed().toStdString();
  }

  void SetUp() override {
    // A skip in SetUp leaves out the test body, but TearDown still runs and so has to cope with no
    // service.
    if (address.empty()) GTEST_SKIP() << "No private session bus: " << skipReason;
  }

  // Puts the fake service on the bus.
  FakeNotificationService& serve() {
    // A named connection of its own, so the fake is a different peer on the bus from the
    // presenter.
    auto connection = QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("fake-service"));
    EXPECT_TRUE(connection.isConnected());
    service = std::make_unique<FakeNotificationService>();
    // The object is in place before the name is claimed, so a client that finds the name also
    // finds something to answer it.
    EXPECT_TRUE(connection.registerVirtualObject(servicePath, service.get()));
    EXPECT_TRUE(connection.registerService(serviceName));
    return *service;
  }

  void TearDown() override {
    if (service) {
      // Looks up the open connection by its name; it does not make a new one.
      auto connection = QDBusConnection(QStringLiteral("fake-service"));
      // Gives up the name so that the next test starts without a service, and takes the object off
      // the connection before it is deleted.
      connection.unregisterService(serviceName);
      connection.unregisterObject(servicePath);
      service.reset();
    }
  }

  std::unique_ptr<FreedesktopNotificationPresenter> presenter() {
    FreedesktopNotificationPresenter::Options options;
    options.busAddress = address;
    return std::make_unique<FreedesktopNotificationPresenter>(options);
  }

  static inline std::unique_ptr<QCoreApplication> application;
  static inline std::unique_ptr<QProcess> bus;
  static inline std::string address;
  static inline std::string skipReason;
  std::unique_ptr<FakeNotificationService> service;
};

TEST_F(FreedesktopNotificationPresenterTest, SendsARealNotificationAndReportsItsClick) {
  auto& fake = serve();
  auto shown = presenter();
  std::vector<PresenterEvent> events;
  shown->setEventHandler([&](const PresenterEvent& event) { events.push_back(event); });

  std::optional<bool> available;
  shown->checkAvailability([&](bool answer) { available = answer; });
  ASSERT_TRUE(waitFor([&] { return available.has_value(); }));
  EXPECT_TRUE(*available);

  struct Case {
    NotificationInterruptionLevel level;
    int urgency;
  };
  // The urgency hint has three values for four levels: timeSensitive shares 1 with active.
  const std::vector<Case> cases{{NotificationInterruptionLevel::passive, 0},
                                {NotificationInterruptionLevel::active, 1},
                                {NotificationInterruptionLevel::timeSensitive, 1},
                                {NotificationInterruptionLevel::critical, 2}};
  // Tokens run from 1 to 4 in the order sent, the same numbers the fake hands out as IDs. The
  // click on 2 and the close of 3 below therefore mean the same notification on both sides.
  std::uint64_t token = 0;
  for (const auto& testCase : cases) {
    PresentedNotification notification;
    notification.token = ++token;
    notification.identifier = "T" + std::to_string(token);
    notification.content.title = "Buy milk";
    notification.content.subtitle = "Groceries";
    notification.content.body = "Today, <b>09:00</b> & later";
    notification.content.interruptionLevel = testCase.level;
    notification.playSound = true;
    // The outer optional tells whether an answer has come, the inner one whether it was an error.
    std::optional<std::optional<NotificationError>> result;
    shown->show(notification, [&](std::optional<NotificationError> error) { result = std::move(error); });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
  }
  ASSERT_EQ(fake.notifications.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(fake.notifications[i].hints.value("urgency").toInt(), cases[i].urgency) << i;
  }
  const auto& first = fake.notifications.front();
  EXPECT_EQ(first.appName, "Vorna");
  EXPECT_EQ(first.summary, "Buy milk");
  // The service reads markup: the text arrives escaped, as text.
  EXPECT_EQ(first.body, "Groceries\nToday, &lt;b&gt;09:00&lt;/b&gt; &amp; later");
  EXPECT_TRUE(first.actions.contains("default"));
  EXPECT_EQ(first.hints.value("desktop-entry").toString(), "vorna");
  EXPECT_EQ(first.appIcon, "vorna") << "the icon installed with the desktop entry";

  // The user clicks the second notification; a signal from anyone but the service is ignored.
  auto signal = QDBusMessage::createSignal(servicePath, serviceName, QStringLiteral("ActionInvoked"));
  signal << uint(2) << QStringLiteral("default");
  auto stranger = QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("stranger"));
  // Sent ahead of the genuine signal, so if it were accepted there would be two events instead of
  // one.
  stranger.send(signal);
  QDBusConnection(QStringLiteral("fake-service")).send(signal);
  ASSERT_TRUE(waitFor([&] { return !events.empty(); }));
  // One more turn of the event loop, to give a wrongly accepted second event the chance to show up
  // before the count.
  QCoreApplication::processEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (PresenterEvent{PresenterEvent::Kind::activated, 2, "default"}));
  QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));

  shown->close(3);
  ASSERT_TRUE(waitFor([&] { return !fake.closed.empty(); }));
  EXPECT_EQ(fake.closed, std::vector<uint>{3});
}

TEST_F(FreedesktopNotificationPresenterTest, WithoutAServiceShowsReportThatNoneIsReachable) {
  // serve() is not called, so the bus is there but nobody owns the notification service's name.
  auto shown = presenter();
  std::optional<bool> available;
  shown->checkAvailability([&](bool answer) { available = answer; });
  ASSERT_TRUE(waitFor([&] { return available.has_value(); }));
  EXPECT_FALSE(*available);

  PresentedNotification notification;
  notification.token = 1;
  notification.identifier = "T1";
  notification.content.title = "Buy milk";
  std::optional<std::optional<NotificationError>> result;
  shown->show(notification, [&](std::optional<NotificationError> error) { result = std::move(error); });
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  // Here the inner optional must be filled: the failure is reported to the caller, not swallowed.
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->code(), NotificationError::Code::serviceUnavailable);
}

}  // namespace
}  // namespace Platform
