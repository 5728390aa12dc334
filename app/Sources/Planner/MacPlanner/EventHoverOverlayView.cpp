/*
 * Lays out and paints the hover card of one event. The constructor does all the layout: it
 * collects rows from top to bottom, leaving out those the event has no content for, and hands the
 * finished stack to a Box on this widget. The static text functions supply the localized strings
 * for the time and attendee rows. paintEvent draws only the rounded surface, so the rows reflect
 * the event as it was at construction.
 */
#include "app/Sources/Planner/MacPlanner/EventHoverOverlayView.hpp"

#include <QPainter>

#include <utility>
#include <vector>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
// Distances are in points: stackSpacing lies between the card's rows, rowSpacing between a dot or
// glyph and its text, participantSpacing between the lines of the attendee block.
constexpr double stackSpacing = 6;
constexpr double rowSpacing = 4;
constexpr double participantSpacing = 3;
constexpr double calendarDot = 8;
constexpr double statusDot = 6;
constexpr double nameOpacity = 0.85;
constexpr double dividerOpacity = 0.15;
constexpr double dividerHeight = 1;
constexpr int titleLines = 2;
constexpr int locationLines = 2;
constexpr int notesLines = 3;

// Without a localized text the key itself is shown, so a row is not left blank.
std::string localized(LocalizedStringKey key) { return key.localizedText().value_or(key.key); }

UI::Build::Node dot(QColor colour, double side) {
  // The colour is captured by value because the painter function is kept in the node and runs
  // after dot has returned.
  return UI::Build::shape([colour](QPainter& p, const QRectF& r) {
           p.setRenderHint(QPainter::Antialiasing);
           p.setPen(Qt::NoPen);
           p.setBrush(colour);
           p.drawEllipse(r);
         })
      .frame(side, side);
}
}  // namespace

std::string EventHoverOverlayView::timeText(const CalendarEvent& event, const Platform::TimeZone& zone) {
  // Times carry no date, so an event from 22:00 to 01:00 the next day reads "22:00 - 01:00".
  const Platform::DateFormatter formatter("HH:mm", Platform::Locale::current(), zone);
  return localized(LocalizedStringKey("%@ - %@", {formatter.string(event.start), formatter.string(event.end)}));
}

std::string EventHoverOverlayView::participantCountText(std::size_t count) {
  // The singular key is for exactly 1; 0 would take the plural. The cast gives the argument the
  // type that %lld names.
  return localized(LocalizedStringKey(count == 1 ? "%lld participant" : "%lld participants",
                                      {static_cast<long long>(count)}));
}

std::string EventHoverOverlayView::moreText(std::size_t count) {
  return localized(LocalizedStringKey("+%lld more", {static_cast<long long>(count)}));
}

EventHoverOverlayView::EventHoverOverlayView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // Leaves the pixels outside the rounded corners see-through; otherwise the card would show as a
  // full rectangle.
  setAttribute(Qt::WA_TranslucentBackground);
  const CalendarEvent& event = props_.event;
  const QColor white = Theme::white();
  const QColor light = color(DC::lightGray());
  // Kept as a number because the location row also subtracts it from its wrap width.
  const double glyphSize = font(TextStyle::caption2).pointSizeF();
  // Only captions of several lines get a wrap width; for a single line the width argument is
  // ignored.
  const auto caption = [&](const std::string& s, int lines = 1, std::optional<FontWeight> weight = std::nullopt,
                           double width = contentWidth) {
    return text(QString::fromStdString(s), {.font = font(TextStyle::caption, weight),
                                            .color = light,
                                            .lineLimit = lines,
                                            .wrapWidth = lines == 1 ? std::nullopt : std::optional(width)});
  };
  const auto glyph = [&](const char* name) { return symbol(name, {.size = glyphSize, .color = light}); };

  std::vector<Node> rows;
  // An untitled event still gets a heading, under a localized placeholder.
  const std::string title = event.title.empty() ? localized("New Event") : event.title;
  rows.push_back(text(QString::fromStdString(title), {.font = font(TextStyle::callout, FontWeight::semibold),
                                                      .color = white,
                                                      .lineLimit = titleLines,
                                                      .wrapWidth = contentWidth}));
  // Both checks are needed: the optional may be set and yet hold an empty string, which would
  // leave a dot beside nothing. Location and notes are tested the same way.
  if (event.calendarName && !event.calendarName->empty()) {
    rows.push_back(hstack({.spacing = rowSpacing}, dot(Theme::qColor(event.color), calendarDot),
                          caption(*event.calendarName)));
  }
  rows.push_back(hstack({.spacing = rowSpacing}, glyph("clock"), caption(timeText(event, props_.timeZone))));
  if (event.location && !event.location->empty()) {
    // The text wraps in what the glyph and the gap leave of the content width: with a 10-point
    // glyph, 180 - 10 - 4 = 166 points. A full-width wrap would push the row past the card's
    // content.
    rows.push_back(hstack({.spacing = rowSpacing}, glyph("mappin.and.ellipse"), caption(*event.location, locationLines, std::nullopt, contentWidth - glyphSize - rowSpacing)));
  }
  // Notes have no glyph beside them, so they wrap at the full content width.
  if (event.notes && !event.notes->empty()) rows.push_back(caption(*event.notes, notesLines));
  const std::vector<ZelCore::Participant>& attendees = event.attendeeList();
  if (!attendees.empty()) {
    rows.push_back(shape([](QPainter& p, const QRectF& r) { p.fillRect(r, Theme::white(dividerOpacity)); })
                       .frame(contentWidth, dividerHeight));
    std::vector<Node> people;
    // Counts all attendees, not just those listed below it.
    people.push_back(caption(participantCountText(attendees.size()), 1, FontWeight::medium));
    // Eight attendees give five rows and "+3 more"; exactly five give five rows and no such line.
    // The subtraction below is unsigned, and its guard keeps it from wrapping around.
    const std::size_t shown = std::min<std::size_t>(attendees.size(), shownAttendees);
    for (std::size_t i = 0; i < shown; ++i) {
      const ZelCore::Participant& person = attendees[i];
      // The dot's colour is the only sign of the person's answer; the row has no text for it.
      people.push_back(hstack({.spacing = rowSpacing}, dot(Theme::qColor(ZelCore::color(person.status)), statusDot),
                              text(QString::fromStdString(person.displayName()),
                                   {.font = font(TextStyle::caption), .color = Theme::white(nameOpacity)})));
    }
    if (attendees.size() > shownAttendees) {
      people.push_back(text(QString::fromStdString(moreText(attendees.size() - shownAttendees)),
                            {.font = font(TextStyle::caption2), .color = light}));
    }
    rows.push_back(stack(UI::StackLayout::Kind::vertical,
                         {.spacing = participantSpacing, .alignment = UI::Alignment::leading}, std::move(people)));
  }
  // The frame fixes the content at 180 points and the padding is added around it, which makes the
  // card's 204. Changing contentWidth moves the wrap widths and the divider along with it.
  UI::Box::make(this, stack(UI::StackLayout::Kind::vertical, {.spacing = stackSpacing, .alignment = UI::Alignment::leading},
                            std::move(rows))
                          .frame(contentWidth)
                          .padding(padding));
}

EventHoverOverlayView::~EventHoverOverlayView() = default;

void EventHoverOverlayView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The appearance is looked up at each paint, so the surface and border are resolved for the one
  // in force at that moment.
  RoundedBackground{.backgroundColor = DC::overlayBackground(),
                    .borderColor = DC::border(),
                    .borderWidth = 0.5,
                    .cornerRadius = cornerRadius}
      .paint(painter, rect(), Theme::appearanceOf(this));
}

}  // namespace Vorna
