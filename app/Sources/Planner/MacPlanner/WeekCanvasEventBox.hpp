#pragma once

// How one timed piece is painted on the week canvas: its body by state and answer, the accent
// bar, the title (with the out-of-office or focus-time symbol), the time and location lines when
// the first piece is long and tall enough, and a task's checkbox. The texts are measured and
// elided before painting (through the canvas's text cache, so a text is shaped once per width),
// so painting lays out no text.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QStaticText>

#include <optional>
#include <string>

#include "app/Sources/Planner/MacPlanner/TimedEventFrame.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasTextCache.hpp"
#include "core/Sources/DesignSystem/Appearance.hpp"
#include "platform/Base/TimeZone.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"

namespace Vorna {

struct WeekCanvasEventBox {
  static constexpr double cornerRadius = ZelCore::Radius::compact;
  static constexpr double selectedAlpha = 1.0;
  static constexpr double hoveredAlpha = 0.65;
  static constexpr double restingAlpha = 0.35;
  static constexpr double draggedFactor = 0.75;
  static constexpr double draggedAccentAlpha = 0.6;
  static constexpr double dash = 4;
  static constexpr double accentInset = 3;
  static constexpr double accentWidth = 4;
  static constexpr double accentRadius = ZelCore::Radius::mark;
  static constexpr double minimumAccentHeight = 4;
  static constexpr double lineGap = 2;
  static constexpr double timeLineMinimumSeconds = 2700;
  static constexpr double locationAlpha = 0.9;
  static constexpr double placeholderAlpha = 0.5;
  static constexpr double minimumSymbol = 10;
  static constexpr double maximumSymbol = 12;
  static constexpr double checkboxInset = 6;
  static constexpr double checkboxSide = 12;
  static constexpr double checkboxRadius = ZelCore::Radius::small;
  static constexpr double checkboxLine = 1.5;
  static constexpr double checkmarkInset = 2;
  // A press within this margin around the checkbox still hits it.
  static constexpr double checkboxHitMargin = 2;

  struct Flags {
    bool selected = false;
    bool highlighted = false;
    bool hovered = false;
    bool dragged = false;
  };

  // The texts of one piece as laid out for its frame.
  struct Texts {
    QRectF textArea;
    std::optional<std::string> symbol;  // "xmark.octagon.fill" or "target"
    double symbolSize = 0;
    QStaticText title;
    QRectF titleRect;
    bool placeholder = false;  // "New Event" at half strength
    bool struck = false;
    std::optional<QStaticText> time;  // "09:00-10:30"
    QRectF timeRect;
    std::optional<QStaticText> location;
    QRectF locationRect;
  };

  static QFont titleFont();
  static QFont detailFont();
  // The box's checkbox, and the square a press toggles it in.
  static QRectF checkboxRect(const QRectF& frame);
  static QRectF checkboxHitRect(const QRectF& frame);

  // Lays out the texts of `frame` (times in `timeZone`), shaping only what `texts` does not hold.
  static Texts layout(const TimedEventFrame& frame, const Platform::TimeZone& timeZone, WeekCanvasTextCache& texts);
  // The same, every text shaped afresh.
  static Texts layout(const TimedEventFrame& frame, const Platform::TimeZone& timeZone);
  static bool isDeclined(const CalendarEvent& event);
  static bool isAwaiting(const CalendarEvent& event);

  // Where the box is painted: over what the painter holds, or into a fully transparent image
  // (the box cache's), where the body replaces the pixels beneath it. Both give the same pixels, but
  // Qt's raster engine hands a translucent fill of more than a few dozen spans to its thread pool,
  // and waking the pool costs more than the body's whole fill; a replacing fill stays on this thread.
  enum class Beneath { painted, transparent };

  static void paint(QPainter& painter, const TimedEventFrame& frame, const Texts& texts, Flags flags,
                    ZelCore::Appearance appearance, Beneath beneath = Beneath::painted);

  // A task's checkbox: its line, and its fill and checkmark once done.
  struct Checkbox {
    QColor line;
    bool done = false;
    bool operator==(const Checkbox&) const = default;
  };
  // What `paint` draws besides the symbol and texts, its body, accent bar and a task's checkbox: the
  // same for every box of one colour, state, look and size, whatever its texts, so those can share
  // it. The checkbox lies left of the text area, so no text pixel meets it.
  struct Shapes {
    QColor colour;
    bool dashed = false;  // an outline instead of a fill
    double bodyAlpha = 0;
    std::optional<double> accentAlpha;  // no bar without one
    std::optional<Checkbox> checkbox;  // tasks only
    bool operator==(const Shapes&) const = default;
  };
  static Shapes shapesOf(const CalendarEvent& event, Flags flags, ZelCore::Appearance appearance);
  // The two parts of `paint`: the shapes in `box`, then the symbol and texts over them.
  static void paintShapes(QPainter& painter, const QRectF& box, const Shapes& shapes, Beneath beneath);
  static void paintMarks(QPainter& painter, const TimedEventFrame& frame, const Texts& texts, Flags flags,
                         ZelCore::Appearance appearance);
};

}  // namespace Vorna
