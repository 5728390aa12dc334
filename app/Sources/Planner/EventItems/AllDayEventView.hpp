#pragma once

// The card of one all-day event item on one day: a strip rounded only where the event begins and
// ends, so that the cards of a multi-day event placed side by side read as one bar; the colour
// bar, a gift for birthdays and the title on the event's first day or the planner's first shown
// day; a background tinted in the event's colour; a click that selects the event (when the host
// allows it). The host gives its width; its height is the item's height less 2. No screen places
// it yet: the grids draw all-day events on their own strip.

#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/EventItems/EventFeature.hpp"
#include "app/Sources/Planner/EventItems/EventView.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/ViewHost.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"

namespace Vorna {

class AllDayEventView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<EventFeature> store;
    bool allowsPlannerItemSelection = true;
  };

  using Fill = EventView::Fill;
  // Everything the card draws that follows from its state, on each drawing.
  struct Look {
    bool isFirstDay = false;
    bool isLastDay = false;
    bool showsDetails = false;  // bar, icon and title
    bool isSelected = false;
    bool isUnansweredInvitation = false;
    bool isDeclined = false;
    bool showsGift = false;
    bool showsPlaceholder = false;
    double height = 0;
    double leadingRadius = 0, trailingRadius = 0;
    double trailingGap = 0;  // after the event's last day, outside the card
    Fill fill = Fill::event;
    double fillOpacity = 0.2;
    double opacity = 1;
    bool operator==(const Look&) const = default;
  };

  static constexpr double cornerRadius = ZelCore::Radius::small;
  static constexpr double barWidth = 4;
  static constexpr double lastDayGap = 4;

  // The event's first and last day as the card counts them: a Google all-day event's from its
  // bounds' all-day dates (its end exclusive), any other event's from the start of the days of
  // its start and of its end, less one day.
  struct Days {
    Platform::Date first, last;  // starts of days in the user's calendar
  };
  static std::optional<Days> days(const ZelCore::Event& event);
  static Look look(const EventFeature::State& state, bool isHovering);

  explicit AllDayEventView(Props props, QWidget* parent = nullptr);
  ~AllDayEventView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  const Look& shownLook() const { return look_; }
  bool isHovering() const { return hovering_; }
  QString titleText() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void textScaleChanged() override;

 private:
  void refresh(const Platform::UI::Transaction& tx);

  Props props_;
  Look look_;
  bool hovering_ = false;
  bool pressed_ = false;
  Platform::UI::StoreRef<EventFeature> store_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
