/*
 * Shows notifications through the desktop's D-Bus notification service and turns its signals back
 * into presenter events. A notification waits until the service's capabilities are known and goes
 * out with Notify; once the reply brings an id, two maps tie that id to the caller's token.
 * Signals about clicks and closing are looked up by id and handed to the event handler, while
 * closing from the program goes from token to id. Calls are asynchronous, with replies and signals
 * arriving on the application's main thread. The maps have no lock, so the presenter must be used
 * from that thread too.
 */
#include "platform/NotificationsDBus/FreedesktopNotificationPresenter.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <unordered_map>
#include <vector>

#include "platform/Base/StringCatalogue.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/NotificationsDBus/FreedesktopSignalReceiver.hpp"

namespace Platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// The NotificationClosed reason for a dismissal by the user. Other reasons, such as expiry, clear
// the ids without an event.
constexpr uint closedByUser = 2;

QString qText(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The result must stay a uchar: the specification types the urgency hint as a byte, and QVariant
// carries the C++ type through to D-Bus.
uchar urgency(NotificationInterruptionLevel level) {
  switch (level) {
    case NotificationInterruptionLevel::passive:
      return 0;
    case NotificationInterruptionLevel::active:
    case NotificationInterruptionLevel::timeSensitive:
      return 1;
    case NotificationInterruptionLevel::critical:
      return 2;
  }
  // Reached by a value outside the enumerators, which counts as normal urgency.
  return 1;
}

// Separates "nobody answered" from "the service answered with an error": a missing service, a lost
// bus or a timeout gives serviceUnavailable, anything else deliveryFailed.
NotificationError errorFrom(const QDBusError& error) {
  switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::Timeout:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
      return NotificationError(NotificationError::Code::serviceUnavailable,
                               "No desktop notification service is reachable: " + error.message().toStdString());
    default:
      return NotificationError(NotificationError::Code::deliveryFailed,
                               "The desktop notification service refused the notification: " +
                                   error.message().toStdString());
  }
}

}  // namespace

struct FreedesktopNotificationPresenter::Impl {
  explicit Impl(Options given) : options(std::move(given)) {}

  Options options;
  const Logger logger{"FreedesktopNotifications"};
  std::optional<QDBusConnection> connection;
  std::unique_ptr<FreedesktopSignalReceiver> receiver;
  EventHandler handler;
  // Filled when the Notify reply arrives, so a token has no entry while its first call is under
  // way.
  std::unordered_map<std::uint64_t, uint> serverIDs;   // token -> the service's id
  std::unordered_map<uint, std::uint64_t> tokens;      // the service's id -> token
  // Whether the service reads markup in bodies; asked once, before the first notification.
  std::optional<bool> bodyMarkup;
  // True while GetCapabilities is unanswered, so that notifications shown meanwhile queue up
  // instead of each asking again.
  bool askingCapabilities = false;
  std::vector<std::function<void()>> waitingForCapabilities;
  // Lives as long as the presenter: replies that arrive later find it gone.
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

  // The optional is filled even when connecting failed, so its presence alone proves nothing.
  // Check this before call() or whenFinished(), which use the connection and the receiver
  // unchecked.
  bool connected() const { return connection && connection->isConnected(); }

  void connect() {
    if (QCoreApplication::instance() == nullptr) {
      logger.notice("No application object: desktop notifications are off");
      return;
    }
    if (options.busAddress) {
      // A named connection of its own, so that disconnect() can close it by the same name. The
      // session bus below is shared by the whole process and is left open.
      connection = QDBusConnection::connectToBus(qText(*options.busAddress), QStringLiteral("vorna-notifications"));
    } else {
      connection = QDBusConnection::sessionBus();
    }
    if (!connection->isConnected()) {
      logger.notice("The session bus is not reachable: {}", priv(connection->lastError().message().toStdString()));
      return;
    }
    receiver = std::make_unique<FreedesktopSignalReceiver>();
    // Signals are delivered on the receiver's thread: the application's main thread.
    if (receiver->thread() != QCoreApplication::instance()->thread()) {
      receiver->moveToThread(QCoreApplication::instance()->thread());
    }
    // The callbacks are set before the signals are subscribed, so the first signal already finds
    // them in place.
    receiver->onActionInvoked = [this](uint id, const QString& key) { actionInvoked(id, key); };
    receiver->onClosed = [this](uint id, uint reason) { closed(id, reason); };
    // Only the owner of the service name is listened to, so no other peer can fake a click.
    connection->connect(service, path, interface, QStringLiteral("ActionInvoked"), receiver.get(),
                        SLOT(actionInvoked(uint, QString)));
    connection->connect(service, path, interface, QStringLiteral("NotificationClosed"), receiver.get(),
                        SLOT(notificationClosed(uint, uint)));
  }

  void disconnect() {
    *alive = false;
    if (connected() && receiver) {
      connection->disconnect(service, path, interface, QStringLiteral("ActionInvoked"), receiver.get(),
                             SLOT(actionInvoked(uint, QString)));
      connection->disconnect(service, path, interface, QStringLiteral("NotificationClosed"), receiver.get(),
                             SLOT(notificationClosed(uint, uint)));
    }
    if (options.busAddress && connection) QDBusConnection::disconnectFromBus(QStringLiteral("vorna-notifications"));
  }

  // Runs `reply` with the finished call on the main thread, unless the presenter is gone by then.
  void whenFinished(const QDBusPendingCall& call, std::function<void(const QDBusPendingCall&)> reply) {
    auto* watcher = new QDBusPendingCallWatcher(call, receiver.get());  // owned by the receiver
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [watcher, reply = std::move(reply), alive = alive](QDBusPendingCallWatcher*) {
                       // Deletion waits for the event loop, so the watcher is still valid for the
                       // reply on the next line.
                       watcher->deleteLater();
                       if (*alive) reply(*watcher);
                     });
  }

  QDBusPendingCall call(const QString& method, const QList<QVariant>& arguments) {
    auto message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return connection->asyncCall(message);
  }

  // Runs `next` at once when the capabilities are known, otherwise after the reply, in the order
  // the jobs were queued. A failed query also settles bodyMarkup, so no job is left waiting and
  // the question is not repeated.
  void withCapabilities(std::function<void()> next) {
    if (bodyMarkup) {
      next();
      return;
    }
    waitingForCapabilities.push_back(std::move(next));
    if (askingCapabilities) return;
    askingCapabilities = true;
    whenFinished(call(QStringLiteral("GetCapabilities"), {}), [this](const QDBusPendingCall& finished) {
      QDBusPendingReply<QStringList> reply = finished;
      askingCapabilities = false;
      // Unknown capabilities: escaped anyway is the safer reading.
      bodyMarkup = reply.isError() ? true : reply.value().contains(QStringLiteral("body-markup"));
      // The queue is emptied before any job runs, so a job that shows another notification cannot
      // disturb the loop.
      auto waiting = std::move(waitingForCapabilities);
      waitingForCapabilities.clear();
      for (auto& job : waiting) job();
    });
  }

  // Joins subtitle and body with a newline only when both have text. With markup, "Lunch" and
  // "Fish & chips" become "Lunch", a newline and "Fish &amp; chips"; without it the ampersand
  // stays plain, as the service would show the escape literally.
  QString bodyText(const NotificationContent& content) const {
    std::string text = content.subtitle;
    if (!content.subtitle.empty() && !content.body.empty()) text += "\n";
    text += content.body;
    QString body = qText(text);
    return bodyMarkup.value_or(true) ? body.toHtmlEscaped() : body;
  }

  void notify(const PresentedNotification& notification, Completion completion) {
    const auto& content = notification.content;
    // Zero asks the service for a new notification. It stays zero when the token to replace has no
    // id, because it was closed or never answered.
    uint replaces = 0;
    if (notification.replacing) {
      if (const auto it = serverIDs.find(*notification.replacing); it != serverIDs.end()) replaces = it->second;
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(urgency(content.interruptionLevel)));
    hints.insert(QStringLiteral("desktop-entry"), qText(options.desktopEntry));
    if (notification.playSound) {
      hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    } else {
      // Keeps the service from playing a sound of its own.
      hints.insert(QStringLiteral("suppress-sound"), true);
    }
    // A flat list of key and label pairs. Services report the key "default" when the notification
    // itself is clicked.
    const QStringList actions{QStringLiteral("default"), qText(localized("Open"))};
    // Notify's signature is strict about integer types, hence the explicit uint and qint32. The
    // final -1 leaves the display time to the service.
    const QList<QVariant> arguments{qText(options.applicationName), QVariant::fromValue(replaces), qText(options.iconName),
                                    qText(content.title), bodyText(content), actions, hints,
                                    QVariant::fromValue(qint32{-1})};
    const auto token = notification.token;
    whenFinished(call(QStringLiteral("Notify"), arguments),
                 [this, token, completion = std::move(completion)](const QDBusPendingCall& finished) {
                   QDBusPendingReply<uint> reply = finished;
                   if (reply.isError()) {
                     if (completion) completion(errorFrom(reply.error()));
                     return;
                   }
                   const uint id = reply.value();
                   // A token shown again may get a new id. If token 7 had id 12 and the reply says
                   // 15, the entry for 12 goes first, so a late close signal for 12 finds nothing
                   // and cannot remove token 7.
                   if (const auto old = serverIDs.find(token); old != serverIDs.end()) tokens.erase(old->second);
                   serverIDs[token] = id;
                   tokens[id] = token;
                   if (completion) completion(std::nullopt);
                 });
  }

  void actionInvoked(uint id, const QString& key) {
    const auto it = tokens.find(id);
    // Signals can concern other programs' notifications, whose ids are not in the map.
    if (it == tokens.end() || !handler) return;
    handler({PresenterEvent::Kind::activated, it->second, key.toStdString()});
  }

  void closed(uint id, uint reason) {
    const auto it = tokens.find(id);
    if (it == tokens.end()) return;
    // Copied out because the erase below invalidates the iterator.
    const auto token = it->second;
    tokens.erase(it);
    serverIDs.erase(token);
    if (reason == closedByUser && handler) handler({PresenterEvent::Kind::dismissed, token, {}});
  }
};

FreedesktopNotificationPresenter::FreedesktopNotificationPresenter() : FreedesktopNotificationPresenter(Options{}) {}

FreedesktopNotificationPresenter::FreedesktopNotificationPresenter(Options options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
  impl_->connect();
}

// Must come before Impl is destroyed: it marks late replies as dead and ends the subscriptions
// while the receiver still exists.
FreedesktopNotificationPresenter::~FreedesktopNotificationPresenter() { impl_->disconnect(); }

void FreedesktopNotificationPresenter::setEventHandler(EventHandler handler) { impl_->handler = std::move(handler); }

// Without a connection the completion runs before this returns; otherwise it follows the service's
// reply.
void FreedesktopNotificationPresenter::show(const PresentedNotification& notification, Completion completion) {
  if (!impl_->connected()) {
    if (completion) {
      completion(NotificationError(NotificationError::Code::serviceUnavailable,
                                   "No desktop notification service is reachable: the session bus is not connected."));
    }
    return;
  }
  // The notification is copied because the job may wait for the capabilities. The raw pointer
  // holds, as waiting jobs are stored in Impl itself.
  impl_->withCapabilities([impl = impl_.get(), notification, completion = std::move(completion)]() mutable {
    impl->notify(notification, std::move(completion));
  });
}

// The ids stay in the maps until the service confirms with NotificationClosed, which closed()
// handles. A token without an id is ignored.
void FreedesktopNotificationPresenter::close(std::uint64_t token) {
  const auto it = impl_->serverIDs.find(token);
  if (it == impl_->serverIDs.end() || !impl_->connected()) return;
  impl_->call(QStringLiteral("CloseNotification"), {QVariant::fromValue(it->second)});
}

// Any successful reply counts as available; its contents are not read. The completion must not be
// empty, and it is dropped if the presenter is destroyed before the reply.
void FreedesktopNotificationPresenter::checkAvailability(std::function<void(bool)> completion) {
  if (!impl_->connected()) {
    completion(false);
    return;
  }
  impl_->whenFinished(impl_->call(QStringLiteral("GetServerInformation"), {}),
                      [completion = std::move(completion)](const QDBusPendingCall& finished) {
                        completion(!finished.isError());
                      });
}

}  // namespace Platform
