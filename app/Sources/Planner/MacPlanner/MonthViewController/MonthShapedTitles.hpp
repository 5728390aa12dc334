#pragma once

// The titles of the month grid's lines laid out whole in its row font, ahead of the pass that
// shows them. When every title changes (a first load, a synchronisation renaming many events),
// shaping them would fall to the renders of the visible pass, on the frame; the synchronisation
// lays them out on the pool while it builds, and a render that shapes a title in the row font
// takes its glyphs from here (eliding it still, where it does not fit). Made whole, then only read,
// from any thread.

#include <QHash>
#include <QString>

#include <memory>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDaySummary.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthShapedText.hpp"

namespace Vorna {

class MonthShapedTitles {
 public:
  // The titles of `summaries` laid out in the row font on this thread, those `previous` holds
  // taken from it.
  static std::shared_ptr<const MonthShapedTitles> of(const MonthDaySummaries& summaries,
                                                     const MonthShapedTitles* previous);

  // The title laid out, when it was and the font draws it in one run.
  const MonthShapedText::Whole* find(const QString& title) const {
    const auto found = titles_.constFind(title);
    return found == titles_.cend() ? nullptr : &*found;
  }
  qsizetype size() const { return titles_.size(); }

 private:
  QHash<QString, MonthShapedText::Whole> titles_;
};

}  // namespace Vorna
