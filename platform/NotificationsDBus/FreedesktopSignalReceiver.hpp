#pragma once

// Receives the notification service's signals for the presenter (D-Bus signals reach slots only).

#include <QObject>
#include <QString>

#include <functional>

namespace Platform {

class FreedesktopSignalReceiver final : public QObject {
  Q_OBJECT

 public:
  std::function<void(uint id, const QString& actionKey)> onActionInvoked;
  std::function<void(uint id, uint reason)> onClosed;

 public Q_SLOTS:
  void actionInvoked(uint id, const QString& actionKey);
  void notificationClosed(uint id, uint reason);
};

}  // namespace Platform
