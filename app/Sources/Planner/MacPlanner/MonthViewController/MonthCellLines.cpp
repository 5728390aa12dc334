/*
 * Builds the lines of one day cell from the day's bar pieces and timed events. make splits the
 * bars into those tied to their row and those free to move, has MonthLayoutSlot::assign place
 * everything around the tied rows, then turns each slot back into a line through the index it
 * carries. The cap is applied last, so it cuts from the end of the slot order.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCellLines.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <variant>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthLayoutSlot.hpp"

namespace Vorna {

namespace {

// An item without an external id can't be selected.
bool isSelected(const std::optional<std::string>& id, const std::set<std::string>& selected) {
  return id && selected.contains(*id);
}

MonthCellEventViewModel barLine(const MonthAllDayRenderLine& bar, bool shown, std::int64_t row,
                                const std::set<std::string>& selected) {
  MonthCellEventViewModel line;
  line.id = bar.id;
  line.externalEventID = bar.externalEventID;
  // A piece that doesn't write its title still keeps its id, colour and connections, so the bar
  // goes on through this day.
  line.title = shown ? bar.title : std::string();
  line.selfResponseStatus = bar.selfResponseStatus;
  line.displayRow = row;
  line.isAllDay = true;
  line.colorHex = bar.colorHex;
  line.isReferenceOverlay = bar.isReferenceOverlay;
  line.isSelected = isSelected(bar.externalEventID, selected);
  line.allDayShowsTitle = shown;
  line.allDayConnectsLeft = bar.connectsLeft;
  line.allDayConnectsRight = bar.connectsRight;
  return line;
}

}  // namespace

// Capacities up to 8 give 12 lines, and a capacity of 10 gives 14.
std::int64_t MonthCellLines::limit(std::int64_t capacity) { return std::max<std::int64_t>(capacity + 4, 12); }

MonthCellLines MonthCellLines::make(std::span<const MonthAllDayRenderLine> bars, const std::vector<bool>& barShowsTitle,
                                    std::span<const MonthEventLine> timed, const std::set<std::string>& selectedEventIDs,
                                    std::int64_t capacity) {
  std::map<std::int64_t, MonthCellEventViewModel> anchored;
  std::vector<std::pair<const MonthAllDayRenderLine*, bool>> floating;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const MonthAllDayRenderLine& bar = bars[i];
    // The flags are indexed like bars, so each is read before the split and travels with its bar.
    // Bars beyond the end of barShowsTitle write no title.
    const bool shown = i < barShowsTitle.size() && barShowsTitle[i];
    if (bar.connectsLeft || bar.connectsRight) {
      // A connected bar must sit on the same row in neighbouring cells, or its pieces would not
      // line up. If two connected bars share a row, the later one replaces the earlier.
      anchored.insert_or_assign(bar.rowIndex, barLine(bar, shown, bar.rowIndex, selectedEventIDs));
    } else {
      floating.emplace_back(&bar, shown);
    }
  }
  std::set<std::int64_t> rows;
  for (const auto& [row, line] : anchored) rows.insert(row);
  const auto placed = MonthLayoutSlot::assign(rows, static_cast<std::int64_t>(floating.size()),
                                             static_cast<std::int64_t>(timed.size()));
  MonthCellLines out;
  out.lines.reserve(placed.size());
  for (const MonthLayoutSlot& slot : placed) {
    if (const auto* a = std::get_if<MonthLayoutSlot::Anchored>(&slot.kind)) {
      // This line already has its row from the bar itself, so the slot's displayRow isn't needed.
      if (const auto found = anchored.find(a->rowIndex); found != anchored.end()) out.lines.push_back(found->second);
    } else if (const auto* f = std::get_if<MonthLayoutSlot::Floating>(&slot.kind)) {
      if (f->allDayIndex >= 0 && f->allDayIndex < static_cast<std::int64_t>(floating.size())) {
        const auto& [bar, shown] = floating[static_cast<std::size_t>(f->allDayIndex)];
        out.lines.push_back(barLine(*bar, shown, slot.displayRow, selectedEventIDs));
      }
    } else if (const auto* t = std::get_if<MonthLayoutSlot::Timed>(&slot.kind)) {
      if (t->timedIndex >= 0 && t->timedIndex < static_cast<std::int64_t>(timed.size())) {
        const MonthEventLine& source = timed[static_cast<std::size_t>(t->timedIndex)];
        // isAllDay and the bar fields keep their defaults here; start is set only for timed lines.
        MonthCellEventViewModel line;
        line.id = source.id;
        line.externalEventID = source.externalEventID;
        line.title = source.title;
        line.start = source.start;
        line.selfResponseStatus = source.selfResponseStatus;
        line.displayRow = slot.displayRow;
        line.colorHex = source.colorHex;
        line.isReferenceOverlay = source.isReferenceOverlay;
        line.isSelected = isSelected(source.externalEventID, selectedEventIDs);
        out.lines.push_back(std::move(line));
      }
    }
  }
  const auto cap = static_cast<std::size_t>(limit(capacity));
  if (out.lines.size() > cap) {
    // The count has to be taken before the resize. With 15 lines and a capacity of 6 the cap is
    // 12, so 3 are counted as dropped.
    out.droppedCount = static_cast<std::int64_t>(out.lines.size() - cap);
    out.lines.resize(cap);
  }
  return out;
}

}  // namespace Vorna
