/*
 * Sends notification requests to the centre and turns a response to one into changes of shared
 * state. Scheduling hands a request over and logs a refusal when the centre answers later. A
 * response travels from didReceive through a spawned coroutine to handleResponse, which moves to
 * the main actor, brings the window up and lets route pick the chat, an event or a task from the
 * payload. The completion handler runs after that routing has finished.
 */
#include "platform/Concurrency/Asio.hpp"

#include "app/Sources/Notifications/NotificationManager.hpp"

#include "app/Sources/Data/Models/AIChatMessage.hpp"
#include "app/Sources/Data/Models/AIChatThread.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/MessageOrigin.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Utils/ShowMainWindowKey.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Notifications/NotificationRequest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

// The manager and the response are taken by value so that the coroutine frame owns them across the
// suspension; the caller's references may be gone by then. An empty completion is skipped.
Platform::Async<void> respond(std::shared_ptr<const NotificationManager> manager, Platform::NotificationResponse response,
                              std::function<void()> completion) {
  auto handling = manager->handleResponse(std::move(response));
  co_await std::move(handling);
  if (completion) completion();
}

}  // namespace

NotificationManager::NotificationManager(std::shared_ptr<Platform::UserNotificationCenter> center)
    : center_(std::move(center)), logger_("Notifications") {}

// The local derived type lets make_shared reach the protected constructor. The delegate can only
// be set once the shared pointer exists, and it is passed as a weak one because the manager
// already owns the centre: a strong pointer back would keep both alive for ever.
std::shared_ptr<NotificationManager> NotificationManager::make(std::shared_ptr<Platform::UserNotificationCenter> center) {
  struct Made : NotificationManager {
    explicit Made(std::shared_ptr<Platform::UserNotificationCenter> made) : NotificationManager(std::move(made)) {}
  };
  auto manager = std::make_shared<Made>(std::move(center));
  manager->center_->setDelegate(std::weak_ptr<NotificationManager>(manager));
  return manager;
}

Platform::Async<bool> NotificationManager::isAuthorized() const {
  const auto status = center_->notificationSettings().authorizationStatus;
  co_return status == Platform::NotificationAuthorizationStatus::authorized ||
      status == Platform::NotificationAuthorizationStatus::provisional;
}

void NotificationManager::scheduleNotification(std::string identifier, std::string title,
                                               std::optional<std::string> body, Platform::Date fireDate,
                                               Platform::Json payload,
                                               Platform::NotificationInterruptionLevel level) const {
  Platform::NotificationRequest request;
  // Copied rather than moved, because the callback below needs the identifier for its log line.
  request.identifier = identifier;
  request.content.title = std::move(title);
  if (body) request.content.body = std::move(*body);
  request.content.sound = Platform::NotificationSound::defaultSound();
  request.content.badge = 1;
  request.content.interruptionLevel = level;
  // A payload that is not an object, such as null or an array, becomes an empty object, so
  // userInfo can be searched by key.
  request.content.userInfo = payload.is_object() ? std::move(payload) : Platform::Json::object();
  request.trigger = Platform::CalendarNotificationTrigger::matching(fireDate, Platform::Calendar::current());
  // The callback may run after this method has returned, so it holds the manager alive until the
  // centre has answered.
  auto self = shared_from_this();
  center_->add(std::move(request), [self, identifier](std::optional<Platform::NotificationError> error) {
    self->logScheduleError(error, identifier);
  });
}

void NotificationManager::logScheduleError(const std::optional<Platform::NotificationError>& error,
                                           std::string_view identifier) const {
  if (!error) return;
  logger_.error("Failed to schedule notification {}: {}", Platform::priv(identifier),
                Platform::priv(error->localizedDescription()));
}

void NotificationManager::willPresent(const Platform::Notification&,
                                      std::function<void(Platform::NotificationPresentationOptions)> completion) {
  Platform::NotificationPresentationOptions options;
  options.banner = true;
  options.list = true;
  options.sound = true;
  completion(options);
}

void NotificationManager::didReceive(const Platform::NotificationResponse& response, std::function<void()> completion) {
  // shared_from_this needs the manager to be owned by a shared pointer, which make ensures. The
  // response is copied into the coroutine here, since the spawned work outlives this call.
  auto routing = respond(shared_from_this(), response, std::move(completion));
  Platform::spawn(Platform::MainActor::executor(), std::move(routing));
}

Platform::Async<void> NotificationManager::handleResponse(Platform::NotificationResponse response) const {
  // Capturing the response by reference is sound because it lives in this coroutine's frame, which
  // stays suspended at the co_await until the lambda is done.
  auto routing = Platform::MainActor::run([this, &response] {
    // A click on a reminder brings the window back, also when it was closed.
    Platform::Dependency<ShowMainWindowKey>{}()();
    // Runs after the window is requested, so the window is asked for even when the payload leads
    // nowhere.
    route(response);
  });
  co_await std::move(routing);
}

void NotificationManager::route(const Platform::NotificationResponse& response) const {
  const auto& content = response.notification.request.content;
  const Platform::Json& payload = content.userInfo;
  // Gives null for a missing key or a payload that is not an object. The pointer refers into the
  // response's own payload, so it must not outlive the response.
  auto entry = [&payload](std::string_view key) -> const Platform::Json* {
    if (!payload.is_object()) return nullptr;
    const auto it = payload.find(key);
    return it == payload.end() ? nullptr : &*it;
  };

  // Only a boolean true takes this branch; the string "true" or the number 1 falls through to the
  // event and task checks.
  if (const auto* flag = entry("aiNotification"); flag && flag->is_boolean() && flag->get<bool>()) {
    const auto* message = entry("message");
    // Without a string under "message", the notification's title becomes the chat text.
    std::string text = message && message->is_string() ? message->get<std::string>() : content.title;
    // Read once, so the new message and the thread's updatedAt carry the same time.
    const auto now = Platform::Dependency<Platform::DateKey>{}()();
    const auto id = Platform::Dependency<Platform::UUIDKey>{}()();
    Platform::Shared thread{SharedKeys::aiChatThread};
    thread.withLock([&](AIChatThread& value) {
      value.messages.emplace_back(id, std::move(text), false, now, MessageOrigin::followUp);
      value.updatedAt = now;
    });
    return;
  }

  // The payload names an event by its eventID, while the selection stores the id of the matching
  // entry, hence the search. The first match wins and replaces the whole selection with that one
  // event.
  if (const auto* eventID = entry("eventID"); eventID && eventID->is_string()) {
    const auto& wanted = eventID->get_ref<const std::string&>();
    const auto events = Platform::Shared{SharedKeys::allEvents}.value();
    for (const auto& event : events) {
      if (event.eventID == wanted) {
        Platform::Shared{SharedKeys::selectedEvents}.set({event.id});
        return;
      }
    }
    // An unknown event ends the routing here: the selection stays as it was, and a "taskID" in the
    // same payload is not tried.
    logger_.error("Notification referenced a missing event ID {}", Platform::priv(wanted));
    return;
  }

  // Unlike an event, the task is not looked up first; the identifier is stored as it came.
  if (const auto* taskID = entry("taskID"); taskID && taskID->is_string()) {
    Platform::Shared{SharedKeys::selectedTask}.set(taskID->get<std::string>());
    return;
  }

  // Also reached when either ID is present but is not a string.
  logger_.error("Notification response arrived without an event ID or task ID payload");
}

}  // namespace Vorna
