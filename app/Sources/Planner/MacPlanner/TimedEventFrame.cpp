#include "app/Sources/Planner/MacPlanner/TimedEventFrame.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna {

namespace {

struct Piece {
  const CalendarEvent* event;
  Platform::Date start;
  Platform::Date end;
  std::size_t column = 0;
};

bool isAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Plain text order of the canonically normalised titles: UTF-8 bytes sort as code points.
int compareTitles(const std::string& a, const std::string& b) {
  if (a == b) return 0;
  if (isAscii(a) && isAscii(b)) return a < b ? -1 : 1;
  const std::string na = Platform::Text::normalizedNFC(a);
  const std::string nb = Platform::Text::normalizedNFC(b);
  if (na == nb) return 0;
  return na < nb ? -1 : 1;
}

bool piecePrecedes(const Piece& a, const Piece& b) {
  if (a.start != b.start) return a.start < b.start;
  if (a.end != b.end) return a.end < b.end;
  if (const int t = compareTitles(a.event->title, b.event->title); t != 0) return t < 0;
  // Upper-case hex text of the bytes in order sorts as the bytes do.
  return CalendarEvent::idPrecedes(*a.event, *b.event);
}

bool overlaps(const Piece& a, const Piece& b) { return a.start < b.end && b.start < a.end; }

// One day column: from its start to the next day's start, in the layout's zone.
struct Day {
  Platform::Date start;
  Platform::Date end;
  bool plain = false;  // starts at midnight and lasts 24 hours: wall minutes are elapsed minutes
  Platform::Calendar calendar;
  Platform::TimeZone timeZone;

  Day(std::int64_t index, Platform::Date base, const Platform::Calendar& cal, const Platform::TimeZone& zone)
      : calendar(cal), timeZone(zone) {
    using C = Platform::CalendarComponent;
    const auto at = [&](std::int64_t i) {
      const auto day = cal.dateByAdding(C::day, static_cast<int>(i), base);
      return CalendarGeometry::startOfDay(day.value_or(base), cal, zone);
    };
    start = at(index);
    // The next day's own start, not this start a day later: where midnight is skipped the two
    // differ, and a piece must not belong to both days.
    end = std::max(at(index + 1), start);
    Platform::Calendar zoned = cal;
    zoned.setTimeZone(zone);
    const auto parts = zoned.dateComponents({C::hour, C::minute, C::second}, start);
    plain = end.timeIntervalSince(start) == 86400 && parts.hour.value_or(0) == 0 && parts.minute.value_or(0) == 0 &&
            parts.second.value_or(0) == 0;
  }

  // Wall-clock minutes since the day's start, 0 before it and 1440 from the next day's start on.
  double minutes(Platform::Date date) const {
    if (!(date > start)) return 0;
    if (date >= end) return 1440;
    if (plain) return date.timeIntervalSince(start) / 60;
    return CalendarGeometry::minutesIntoDay(date, start, calendar, timeZone);
  }
};

}  // namespace

std::size_t TimedEventFrame::maximumColumns(double dayWidth) {
  const double usable = dayWidth - leftInset - rightMargin;
  // n columns are (usable + overlap × (n − 1)) ÷ n wide: at least the minimum while
  // n ≤ (usable − overlap) ÷ (minimum − overlap).
  const double fit = std::floor((usable - columnOverlap) / (minimumColumnWidth - columnOverlap));
  return fit >= 2 ? static_cast<std::size_t>(fit) : 2;
}

std::vector<TimedEventFrame> TimedEventFrame::layout(std::span<const CalendarEvent> items, std::int64_t dayIndex,
                                                     Platform::Date baseDate, const Platform::Calendar& calendar,
                                                     const Platform::TimeZone& timeZone, double dayWidth,
                                                     double hourRowHeight, double topOffset,
                                                     std::vector<TimedEventOverflow>* overflow) {
  const Day day(dayIndex, baseDate, calendar, timeZone);

  std::vector<Piece> pieces;
  for (const CalendarEvent& item : items) {
    const Platform::Date lower = std::max(day.start, item.start);
    const Platform::Date upper = std::min(day.end, item.end);
    if (lower < upper) pieces.push_back(Piece{&item, lower, upper});
  }
  std::vector<TimedEventFrame> out;
  if (pieces.empty()) return out;
  std::stable_sort(pieces.begin(), pieces.end(), piecePrecedes);
  out.reserve(pieces.size());

  const double left = static_cast<double>(dayIndex) * dayWidth + leftInset;
  const double usable = dayWidth - leftInset - rightMargin;
  const double perMinute = hourRowHeight / 60;
  const std::size_t most = maximumColumns(dayWidth);
  const auto box = [&](double x, double width, Platform::Date start, Platform::Date end) {
    const double yStart = topOffset + day.minutes(start) * perMinute;
    const double yEnd = topOffset + day.minutes(end) * perMinute;
    return QRectF(x, yStart + verticalInset, width, std::max(yEnd - yStart - 2 * verticalInset, minimumHeight));
  };

  std::size_t first = 0;
  while (first < pieces.size()) {
    // One cluster: a chain of overlapping pieces; touching ones start the next.
    std::size_t last = first + 1;
    Platform::Date clusterEnd = pieces[first].end;
    while (last < pieces.size() && pieces[last].start < clusterEnd) {
      clusterEnd = std::max(clusterEnd, pieces[last].end);
      ++last;
    }
    // Sub-columns: the first whose last piece ended by this piece's start.
    std::vector<Platform::Date> columnEnds;
    std::vector<std::vector<std::size_t>> columnPieces;
    for (std::size_t i = first; i < last; ++i) {
      Piece& p = pieces[i];
      auto free = std::find_if(columnEnds.begin(), columnEnds.end(), [&](Platform::Date e) { return e <= p.start; });
      if (free == columnEnds.end()) {
        p.column = columnEnds.size();
        columnEnds.push_back(p.end);
        columnPieces.emplace_back();
      } else {
        p.column = static_cast<std::size_t>(free - columnEnds.begin());
        *free = p.end;
      }
      columnPieces[p.column].push_back(i);
    }
    // Too many to read side by side: the columns from the last shown one on are gathered behind
    // its "+N" boxes, which the widening below treats as one column.
    const bool crowded = columnEnds.size() > most;
    const std::size_t shown = crowded ? most : columnEnds.size();
    if (crowded) {
      for (std::size_t c = shown; c < columnPieces.size(); ++c) {
        columnPieces[shown - 1].insert(columnPieces[shown - 1].end(), columnPieces[c].begin(), columnPieces[c].end());
      }
      columnPieces.resize(shown);
      std::sort(columnPieces[shown - 1].begin(), columnPieces[shown - 1].end());
    }
    const auto n = static_cast<double>(shown);
    const double columnWidth = std::max((usable + columnOverlap * (n - 1)) / n, 0.0);
    const double step = columnWidth - columnOverlap;
    for (std::size_t i = first; i < last; ++i) {
      const Piece& p = pieces[i];
      if (crowded && p.column >= shown - 1) continue;
      std::size_t span = 1;
      for (std::size_t c = p.column + 1; c < shown; ++c) {
        const bool blocked = std::any_of(columnPieces[c].begin(), columnPieces[c].end(),
                                         [&](std::size_t o) { return overlaps(p, pieces[o]); });
        if (blocked) break;
        ++span;
      }
      const auto s = static_cast<double>(span);
      const double width = std::max(s * columnWidth - columnOverlap * (s - 1), 0.0);
      out.push_back(TimedEventFrame{*p.event, dayIndex, box(left + static_cast<double>(p.column) * step, width, p.start, p.end),
                                    p.start, p.end});
    }
    if (crowded && overflow != nullptr) {
      // One "+N" box per chain of overlapping gathered pieces: the slot it stands for.
      const std::vector<std::size_t>& gathered = columnPieces[shown - 1];
      const double x = left + static_cast<double>(shown - 1) * step;
      std::optional<TimedEventOverflow> slot;
      Platform::Date slotStart;
      Platform::Date slotEnd;
      const auto close = [&] {
        if (!slot) return;
        slot->frame = box(x, columnWidth, slotStart, slotEnd);
        overflow->push_back(std::move(*slot));
        slot.reset();
      };
      for (const std::size_t i : gathered) {
        const Piece& p = pieces[i];
        if (slot && !(p.start < slotEnd)) close();
        if (!slot) {
          slot = TimedEventOverflow{.dayIndex = dayIndex, .frame = {}, .events = {}};
          slotStart = p.start;
          slotEnd = p.end;
        }
        slot->events.push_back(*p.event);
        slotEnd = std::max(slotEnd, p.end);
      }
      close();
    }
    first = last;
  }
  return out;
}

bool TimedEventFrame::precedes(const TimedEventFrame& a, const TimedEventFrame& b) {
  if (a.segmentStart != b.segmentStart) return a.segmentStart < b.segmentStart;
  if (a.segmentEnd != b.segmentEnd) return a.segmentEnd < b.segmentEnd;
  return CalendarEvent::idPrecedes(a.event, b.event);
}

}  // namespace Vorna
