#pragma once

// The tray's event editor folded into one bar: a dot in the calendar's colour (the event's own
// without a calendar), the title with the Draft badge while the draft or unsaved changes are
// open, and one line under it, the calendar's name or, while the editor lists attendees, the
// target day and time. A click anywhere on the bar but its two buttons expands the editor;
// expand and close are its buttons. Under the pointer the bar rises with the spring: 2 points more
// above and below, 1.5 % larger from its bottom edge, a shadow beneath, the "Border" fill at half.

#include <functional>
#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorState.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/LiftEffect.hpp"
#include "platform/UI/Slot.hpp"

class QPainterPath;

namespace Platform::UI {
class Box;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class ZelIconButton;

// What the bar shows, from its inputs alone.
struct CollapsedEventEditorSummary {
  std::string title;
  std::string subtitle;
  ZelCore::Color dotColor;

  static CollapsedEventEditorSummary of(const ZelCore::Event& event, const std::optional<ZelCore::UserCalendar>& calendar,
                                        EventEditorState stage, Platform::Date now = Platform::Date::now(),
                                        const Platform::Calendar& cal = Platform::Calendar::autoupdatingCurrent());
  bool operator==(const CollapsedEventEditorSummary&) const = default;
};

class CollapsedEventEditorView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::Event event;
    std::optional<ZelCore::UserCalendar> calendar;
    EventEditorState editorStage = EventEditorState::eventDetails;
    bool showDraftBadge = false;
    std::function<void()> onExpand;
    std::function<void()> onClose;
  };
  static constexpr double dotSide = 10;
  static constexpr double spacing = ZelCore::SpacingManager::small;
  static constexpr double cornerRadius = ZelCore::Radius::card;
  static constexpr double restingVerticalPadding = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double hoverGrowth = 2;  // more padding above and below under the pointer

  explicit CollapsedEventEditorView(Props props, QWidget* parent = nullptr);
  ~CollapsedEventEditorView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  const CollapsedEventEditorSummary& summary() const { return summary_; }
  bool showsDraftBadge() const { return draftBadge_.currentWidget() != nullptr; }
  ZelIconButton& expandButton() const { return *expand_; }
  ZelIconButton& closeButton() const { return *close_; }
  bool isHovering() const { return hovering_; }
  // The padding above and below the content now, and how the bar is lifted.
  double verticalPadding() const;
  Platform::UI::LiftEffect::Look liftLook() const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void apply(const Platform::UI::Transaction& tx);
  void applyLift(double lift);
  void resolveFill();
  QPainterPath outline() const;

  Props props_;
  CollapsedEventEditorSummary summary_;
  bool hovering_ = false;
  Platform::UI::Animated<double> lift_{this, 0.0};    // 0 at rest, 1 lifted
  Platform::UI::Animated<QColor> fill_{this, Qt::transparent};
  Platform::UI::LiftEffect* effect_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  Platform::UI::TextLeaf* subtitle_ = nullptr;
  Platform::UI::Slot<bool> draftBadge_{*this};
  ZelIconButton* expand_ = nullptr;
  ZelIconButton* close_ = nullptr;
};

}  // namespace Vorna
