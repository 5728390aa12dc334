#pragma once

// The card of one timed event item in a day column: tinted in the event's colour with a colour
// bar along its leading edge, an icon for focus time and out of office, the title, the start time
// and a spinner while a Meet conference is still being made. A click selects the event (when the
// host allows it); thin handles along the top and bottom edges resize it through the feature.
// The card places itself in its parent from the feature's layout values, for a host that lays
// events out as widgets in a day column `dayFrameWidth` wide. No screen embeds it yet: the grids
// draw their events on their own canvas.

#include <optional>
#include <string>

#include <QPointF>
#include <QPointer>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/EventItems/EventFeature.hpp"
#include "core/Sources/Models/ResponseStatus.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/CursorStack.hpp"
#include "platform/UI/ViewHost.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"

namespace Vorna {

class LoaderView;

class EventView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<EventFeature> store;
    double dayFrameWidth = 0;  // the day column's width, the host's
    bool allowsPlannerItemSelection = true;
  };

  // What fills the card behind its content.
  enum class Fill { event, border };
  // Everything the card draws that follows from its state, on each drawing.
  struct Look {
    double width = 0, height = 0;
    double centerX = 0, centerY = 0;  // in the host's coordinates
    bool isSelected = false;
    bool awaitsResponse = false;
    bool isDeclined = false;
    bool isMeetLinkPending = false;
    std::optional<std::string> icon;  // the event type's symbol
    bool showsPlaceholder = false;    // an empty title shows "New Event" at half opacity
    int titleLineLimit = 1;
    bool showsTimeLine = false;
    Fill fill = Fill::event;
    double fillOpacity = 0.2;
    double opacity = 1;  // dragged and past halve it each
    bool operator==(const Look&) const = default;
  };

  static constexpr double cornerRadius = ZelCore::Radius::small;
  static constexpr double barWidth = 4;
  static constexpr double handleHeight = 4;
  static constexpr double handleDragDistance = 10;
  static constexpr double centerYOffset = 21;

  // The card's width: a share of the column less 4 when several cards start in the same hour,
  // else the column less 8.
  static double cardWidth(double dayFrameWidth, int sameStartHourCount);
  // Its centre: 4 per indentation level, then its place among the cards of its hour.
  static double cardCenterX(double cardWidth, int indentationIndex, int sameStartHourIndex);
  // The answer of the first attendee marked as the user, if any.
  static std::optional<ZelCore::ResponseStatus> ownResponse(const ZelCore::Event& event);
  static Look look(const EventFeature::State& state, double dayFrameWidth, bool isHovering, Platform::Date now);

  explicit EventView(Props props, QWidget* parent = nullptr);
  ~EventView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  const Look& shownLook() const { return look_; }
  bool isHovering() const { return hovering_; }
  // The title as shown ("New Event" for an empty one) and the time line ("" when hidden).
  QString titleText() const;
  QString timeText() const;
  LoaderView* loader() const { return loader_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void textScaleChanged() override;

 private:
  enum class Zone { body, topHandle, bottomHandle };
  struct Press {
    Zone zone = Zone::body;
    QPointF global;
    bool moved = false;  // past the slop of a click
    bool dragging = false;
  };
  Zone zoneAt(QPointF local) const;
  void refresh(const Platform::UI::Transaction& tx);
  void setHovering(bool hovering);
  void send(EventFeature::Action action, std::optional<Platform::Animation> animation = std::nullopt);

  Props props_;
  Look look_;
  bool hovering_ = false;
  std::optional<Press> press_;
  Platform::UI::Animated<QColor> fill_;
  Platform::UI::CursorToken resizeCursor_;
  LoaderView* loader_ = nullptr;
  Platform::UI::StoreRef<EventFeature> store_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
