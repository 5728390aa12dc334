/*
 * Gathers the distinct titles of a set of day summaries and keeps the glyphs of those the row font
 * draws in one run. A title found in the previous set is taken from there, so only the others cost
 * a shaping.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthShapedTitles.hpp"

#include <QRawFont>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCellFonts.hpp"

namespace Vorna {

std::shared_ptr<const MonthShapedTitles> MonthShapedTitles::of(const MonthDaySummaries& summaries,
                                                               const MonthShapedTitles* previous) {
  auto out = std::make_shared<MonthShapedTitles>();
  const QFont& font = MonthDayCellFonts::onThisThread().row;
  const QRawFont raw = QRawFont::fromFont(font);
  QHash<QString, bool> seen;  // titles the font does not draw in one run are tried once
  const auto add = [&](const std::string& title) {
    if (title.empty()) return;
    const QString text = QString::fromStdString(title);
    if (out->titles_.contains(text) || seen.contains(text)) return;
    seen.insert(text, true);
    if (previous != nullptr) {
      if (const MonthShapedText::Whole* kept = previous->find(text)) {
        out->titles_.insert(text, *kept);
        return;
      }
    }
    // A title that fails here is left out, so find gives null for it. Only successes carry over
    // through previous, so the next set tries it again.
    if (auto whole = MonthShapedText::layOutWhole(text, font, raw)) out->titles_.insert(text, std::move(*whole));
  };
  for (const auto& [day, summary] : summaries) {
    for (const MonthEventLine& line : summary.allDay) add(line.title);
    for (const MonthEventLine& line : summary.timed) add(line.title);
  }
  return out;
}

}  // namespace Vorna
