#pragma once

// The sidebar's calendar-sync button: while the Google calendars sync, a ring that fills as they
// are fetched; once every account is complete, a green check. Nothing at all while no sync runs
// or has finished. A click opens the detail sheet with each account's progress. It only reads the
// shared "googleCalendarSyncStatus" and follows its changes.

#include <QString>

#include <optional>

#include "app/Sources/Data/Models/GoogleCalendarSyncStatus.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class CalendarSyncDetailSheetView;
class ZelIconButton;

class CalendarSyncIndicatorMacOS final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    double size = 20;
    double strokeWidth = 4;
  };
  enum class Look { hidden, ring, check };
  static constexpr int sheetMinimumWidth = 360, sheetMinimumHeight = 300;

  // Made without arguments where the sidebar places it: 20 points, a 4-point ring.
  explicit CalendarSyncIndicatorMacOS(QWidget* parent = nullptr);
  explicit CalendarSyncIndicatorMacOS(Props props, QWidget* parent = nullptr);
  ~CalendarSyncIndicatorMacOS() override;

  // What a status shows. The check only once the sync has ended with every account complete; a
  // running sync always shows its ring.
  static Look look(const GoogleCalendarSyncStatus& status);
  // "Syncing calendars...", "Calendars synced", or "Some calendars were not synced" when a
  // finished sync left an account incomplete.
  static LocalizedStringKey title(const GoogleCalendarSyncStatus& status);
  // The overall progress held to 0…1.
  static double ringProgress(const GoogleCalendarSyncStatus& status);
  // "3 of 4 calendars".
  static QString accessibleValue(const GoogleCalendarSyncStatus& status);
  // Done, with every account complete (no accounts counts as complete).
  static bool isFinished(const GoogleCalendarSyncStatus& status);
  static bool isEveryAccountComplete(const GoogleCalendarSyncStatus& status);

  Look shownLook() const { return look_; }
  double shownProgress() const { return progress_.value(); }
  ZelIconButton& button() const { return *button_; }
  bool showsSyncSheet() const { return sheet_.isOpen(); }
  CalendarSyncDetailSheetView* syncSheet() const;

  QSize sizeHint() const override;

 private:
  void render(const GoogleCalendarSyncStatus& status, const Platform::UI::Transaction& tx);
  void paintRing(QPainter& painter, const QRectF& rect) const;
  void openSheet();

  Props props_;
  Platform::Shared<GoogleCalendarSyncStatus> status_;
  Look look_ = Look::hidden;
  Platform::UI::Animated<double> progress_{this, 0.0};
  ZelIconButton* button_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::SheetHandle sheet_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
