/*
 * Lays out a read-only list of events by calendar, once, in the constructor. calendarGroups
 * resolves the ids, groups the events and sorts them; the constructor turns each group into a
 * header with a coloured dot above its event lines, and stacks these blocks on a painted rounded
 * background. The result stays in groups_ for shownGroups. The class has no setter for its props,
 * so showing other events takes a new widget.
 */
#include "app/Sources/Intelligence/EventsGroupedInlineView.hpp"

#include <QPainter>

#include <algorithm>
#include <map>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

std::vector<EventsGroupedInlineView::CalendarGroup> EventsGroupedInlineView::calendarGroups(
    const std::vector<std::string>& eventIds, const Platform::IdentifiedArray<ZelCore::Event>& allEvents,
    const Platform::IdentifiedArray<ZelCore::UserCalendar>& allCalendars) {
  // Holds each calendar ID once, in order of first appearance. The map alone would lose that
  // order, which the stable sort below needs for calendars with equal titles.
  std::vector<std::string> order;
  std::map<std::string, std::vector<ZelCore::Event>> byCalendar;
  for (const auto& id : eventIds) {
    const auto* event = allEvents.find(id);
    // An ID without a known event is skipped silently; an ID given twice yields two lines.
    if (!event) continue;
    // Creates the group only if it is absent, and "added" tells whether this is the calendar's
    // first event.
    auto [entry, added] = byCalendar.try_emplace(event->calendarID);
    if (added) order.push_back(event->calendarID);
    entry->second.push_back(*event);
  }
  // Folded first, so the order ignores case in every locale (the POSIX one included).
  const auto titleOf = [&](const std::string& id) {
    // An unknown calendar sorts under an empty title; its group is dropped in the loop that builds
    // the result.
    const auto* calendar = allCalendars.find(id);
    return calendar ? Platform::Text::lowercased(calendar->title) : std::string();
  };
  std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
    return Platform::Text::localizedCaseInsensitiveCompare(titleOf(a), titleOf(b)) < 0;
  });
  std::vector<CalendarGroup> out;
  for (const auto& id : order) {
    const auto* calendar = allCalendars.find(id);
    if (!calendar) continue;
    auto events = byCalendar[id];
    std::stable_sort(events.begin(), events.end(),
                     [](const ZelCore::Event& a, const ZelCore::Event& b) { return a.startDate < b.startDate; });
    out.push_back({id, *calendar, std::move(events)});
  }
  return out;
}

std::string EventsGroupedInlineView::timeLabel(const ZelCore::Event& event) {
  // The hyphen is the non-breaking one, so the label does not wrap after "All".
  if (event.isAllDay) return "All\u2011day";
  const Platform::DateFormatter formatter("HH:mm", Platform::Locale::current(), Platform::TimeZone::current());
  // Only clock times are shown: an event from 23:00 to 01:00 the next day reads "23:00–01:00",
  // with no hint of the date change.
  return formatter.string(event.startDate) + "\u2013" + formatter.string(event.endDate);
}

EventsGroupedInlineView::EventsGroupedInlineView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // Reads props_, since the parameter has already been moved from.
  groups_ = calendarGroups(props_.eventIds, props_.allEvents, props_.allCalendars);
  std::vector<Node> blocks;
  for (const auto& group : groups_) {
    const QColor dot = Theme::qColor(ZelCore::Color::fromHex(group.calendar.color));
    UI::TextLeaf* title = nullptr;
    std::vector<Node> lines;
    for (std::size_t index = 0; index < group.events.size(); ++index) {
      const auto& event = group.events[index];
      UI::TextLeaf* time = nullptr;
      UI::TextLeaf* name = nullptr;
      // Time and title are joined into one accessibility label, so a screen reader can announce
      // the row as a single text. Building the row also fills the two pointers through into, so
      // the tint calls have to come after it.
      lines.push_back(hstack({.spacing = lineSpacing, .alignment = UI::Alignment::center},
                             text(QString::fromStdString(timeLabel(event)), {.font = customFont(TextStyle::callout)})
                                 .into(time),
                             text(QString::fromStdString(event.title), {.font = customFont(TextStyle::body)}).into(name),
                             spacer(0))
                          .padding(UI::Insets{4, inset, 4, inset})
                          .accessibility({.label = QString::fromStdString(timeLabel(event) + " " + event.title),
                                          .role = QAccessible::StaticText}));
      tint(*time, DC::gray());
      tint(*name, DC::neutral());
      // Draws rules between lines but not after the last: three events get two rules.
      if (index + 1 < group.events.size()) {
        // The border colour is looked up at each paint through the widget, so it is not frozen at
        // construction.
        lines.push_back(shape([this](QPainter& painter, const QRectF& rect) { painter.fillRect(rect, color(DC::border())); },
                              QSizeF(0, 1))
                            .maxSize(UI::infinity, 1)
                            .padding(UI::Insets{0, inset, 0, inset}));
      }
    }
    // The calendar ID serves as the block's key; it is unique here because each calendar forms a
    // single group. The dot's colour is captured by value, since the painting lambda outlives this
    // iteration.
    blocks.push_back(
        vstack({.spacing = lineSpacing, .alignment = UI::Alignment::fill},
               hstack({.spacing = 6, .alignment = UI::Alignment::center},
                      shape([dot](QPainter& painter, const QRectF& rect) {
                        painter.setRenderHint(QPainter::Antialiasing);
                        painter.setPen(Qt::NoPen);
                        painter.setBrush(dot);
                        painter.drawEllipse(rect);
                      }, QSizeF(dotSize, dotSize))
                          .frame(dotSize, dotSize),
                      text(QString::fromStdString(group.calendar.title),
                           {.font = customFont(TextStyle::callout, ZelCore::FontWeight::bold), .color = dot})
                          .into(title),
                      spacer(0))
                   .padding(UI::Insets{0, inset, 0, inset}),
               stack(UI::StackLayout::Kind::vertical, {.spacing = 0, .alignment = UI::Alignment::fill}, std::move(lines)))
            .key(group.id));
  }
  // With no groups the padding and the rounded background are still built, so an empty list shows
  // as an empty box.
  UI::Box::make(this, stack(UI::StackLayout::Kind::vertical, {.spacing = groupSpacing, .alignment = UI::Alignment::fill},
                            std::move(blocks))
                          .padding(UI::Insets{verticalPadding, 0, verticalPadding, 0})
                          .background([this](QPainter& painter, const QRectF& rect) {
                            RoundedBackground{.borderColor = DC::border(), .cornerRadius = cornerRadius}.paint(
                                painter, rect, Theme::appearanceOf(this));
                          }));
}

}  // namespace Vorna
