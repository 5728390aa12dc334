#pragma once

// The sheet behind the calendar-sync indicator: a header that says whether every calendar is up
// to date, and one card per connected Google account with its fetched and total calendars and a
// progress bar. It stays open while the sync goes on and updates in place; its close button (and
// Escape, through the presenter) end it.

#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "app/Sources/Data/Models/GoogleCalendarSyncStatus.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
class KeyedGrid;
}  // namespace Platform::UI

namespace Vorna {

class ModalHeaderView;

class CalendarSyncDetailSheetView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::function<void()> onDismiss;
  };
  class AccountCard;
  struct HeaderTexts {
    LocalizedStringKey title;
    std::optional<std::string> icon;
    LocalizedStringKey description;
  };
  static constexpr std::size_t emailLimit = 24, emailKept = 20;

  explicit CalendarSyncDetailSheetView(Props props, QWidget* parent = nullptr);
  ~CalendarSyncDetailSheetView() override;

  static HeaderTexts headerTexts(const GoogleCalendarSyncStatus& status);
  // An address longer than 24 characters: its first 20 and "...".
  static QString shortenedEmail(const std::string& email);

  ModalHeaderView& header() const { return *header_; }
  int cardCount() const;
  AccountCard* card(std::size_t index) const;

 private:
  void render(const GoogleCalendarSyncStatus& status, const Platform::UI::Transaction& tx);

  Props props_;
  Platform::Shared<GoogleCalendarSyncStatus> status_;
  ModalHeaderView* header_ = nullptr;
  Platform::UI::KeyedGrid* cards_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

// One account: its address, "2 / 5" or a green check once complete, and a bar.
class CalendarSyncDetailSheetView::AccountCard final : public ControlWidget {
 public:
  explicit AccountCard(AccountSyncProgress account, QWidget* parent = nullptr);
  void set(const AccountSyncProgress& account, const Platform::UI::Transaction& tx);
  const AccountSyncProgress& account() const { return account_; }
  QString emailText() const;
  // "2 / 5" while incomplete; empty once the check shows.
  QString countText() const;
  bool showsCheck() const { return account_.isComplete(); }
  double barProgress() const { return bar_.value(); }
  QColor barTint() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AccountSyncProgress account_;
  Platform::UI::Animated<double> bar_{this, 0.0};
};

}  // namespace Vorna
