/*
 * Checks a batch of edits against the item counts before and after it, then works out where each
 * surviving section and item goes. Sections are settled first, because item mapping needs to know
 * which old section stands behind each new one. Explicit inserts and moves claim their
 * destinations, and the survivors fill the free places in their old order. The first inconsistency
 * ends the work with an error text, so a caller must look at the error before using the maps.
 */
#include "platform/UI/BatchUpdate.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

namespace Platform::UI {

namespace {
std::string describe(const IndexPath& p) { return fmt::format("({}, {})", p.section, p.item); }
}  // namespace

BatchPlan planBatch(const BatchUpdate& e, const std::vector<int>& before, const std::vector<int>& after) {
  BatchPlan plan;
  const int oldSections = static_cast<int>(before.size());
  const int newSections = static_cast<int>(after.size());
  // Returns a copy of the plan as filled so far. An early failure leaves the maps empty, a failure
  // in the item counts leaves them partly filled.
  auto fail = [&](std::string why) {
    plan.error = std::move(why);
    return plan;
  };

  // Sections: sources must be valid before, destinations after, each named once.
  std::set<int> goneSections, cameSections, reloadSet;
  for (int s : e.deletedSections) {
    if (s < 0 || s >= oldSections) return fail(fmt::format("deleted section {} of {}", s, oldSections));
    if (!goneSections.insert(s).second) return fail(fmt::format("section {} deleted twice", s));
  }
  for (int s : e.reloadedSections) {
    if (s < 0 || s >= oldSections) return fail(fmt::format("reloaded section {} of {}", s, oldSections));
    if (goneSections.contains(s)) return fail(fmt::format("section {} both deleted and reloaded", s));
    // Naming a reloaded section twice is accepted, since the set absorbs the repeat; deletes and
    // inserts reject it.
    reloadSet.insert(s);
  }
  // One slot per new section: -2 is unclaimed, -1 is inserted, and 0 or more is the old section
  // that lands there.
  std::vector<int> sourceOfNew(static_cast<std::size_t>(std::max(0, newSections)), -2);  // -2: to fill
  for (int s : e.insertedSections) {
    if (s < 0 || s >= newSections) return fail(fmt::format("inserted section {} of {}", s, newSections));
    if (!cameSections.insert(s).second) return fail(fmt::format("section {} inserted twice", s));
    sourceOfNew[static_cast<std::size_t>(s)] = -1;
  }
  std::set<int> movedOut;
  for (auto [from, to] : e.movedSections) {
    if (from < 0 || from >= oldSections || to < 0 || to >= newSections) {
      return fail(fmt::format("section move {} -> {} outside {} / {}", from, to, oldSections, newSections));
    }
    // The insert sits last in the condition, so a source is recorded only when it is neither
    // deleted nor reloaded, and a second move from it fails.
    if (goneSections.contains(from) || reloadSet.contains(from) || !movedOut.insert(from).second) {
      return fail(fmt::format("section {} moved twice or also deleted or reloaded", from));
    }
    // Insertions were recorded in the same set above, so this also catches a move onto an inserted
    // section.
    if (!cameSections.insert(to).second) return fail(fmt::format("section {} is the destination twice", to));
    sourceOfNew[static_cast<std::size_t>(to)] = from;
  }
  // A move takes one section out and puts one back, so the two terms cancel and only deletes and
  // inserts change the count.
  const int expectedSections = oldSections - static_cast<int>(goneSections.size()) - static_cast<int>(movedOut.size()) +
                               static_cast<int>(e.insertedSections.size()) + static_cast<int>(movedOut.size());
  if (expectedSections != newSections) {
    return fail(fmt::format("{} sections after the update, expected {} ({} before, {} deleted, {} inserted)", newSections,
                            expectedSections, oldSections, goneSections.size(), e.insertedSections.size()));
  }
  {
    // Unclaimed slots take the untouched old sections in ascending order. With three sections,
    // deleting 0 and inserting at 1 starts as {-2, -1, -2} and ends as {1, -1, 2}. The count check
    // above guarantees that there is a source for each open slot.
    int next = 0;
    for (auto& source : sourceOfNew) {
      if (source != -2) continue;
      while (next < oldSections && (goneSections.contains(next) || movedOut.contains(next))) ++next;
      source = next++;
    }
  }
  plan.sectionFrom = sourceOfNew;
  // The inverse map; deleted sections are not the source of anything and keep -1. The example
  // above gives {-1, 0, 2}.
  plan.sectionTo.assign(static_cast<std::size_t>(oldSections), -1);
  for (int n = 0; n < newSections; ++n) {
    if (sourceOfNew[static_cast<std::size_t>(n)] >= 0) plan.sectionTo[static_cast<std::size_t>(sourceOfNew[static_cast<std::size_t>(n)])] = n;
  }

  // Items.
  auto validOld = [&](IndexPath p) {
    return p.section >= 0 && p.section < oldSections && p.item >= 0 && p.item < before[static_cast<std::size_t>(p.section)];
  };
  auto validNew = [&](IndexPath p) {
    return p.section >= 0 && p.section < newSections && p.item >= 0 && p.item < after[static_cast<std::size_t>(p.section)];
  };
  std::set<IndexPath> gone, reloadedOld, movedFrom, came;
  for (const auto& p : e.deletedItems) {
    if (!validOld(p)) return fail(fmt::format("deleted item {} outside the counts before", describe(p)));
    // A deleted section already takes its items with it, so naming one of them separately is an
    // error, here and for reloads and moves below.
    if (goneSections.contains(p.section)) return fail(fmt::format("deleted item {} in a deleted section", describe(p)));
    if (!gone.insert(p).second) return fail(fmt::format("item {} deleted twice", describe(p)));
  }
  for (const auto& p : e.reloadedItems) {
    if (!validOld(p)) return fail(fmt::format("reloaded item {} outside the counts before", describe(p)));
    if (gone.contains(p)) return fail(fmt::format("item {} both deleted and reloaded", describe(p)));
    if (goneSections.contains(p.section)) return fail(fmt::format("reloaded item {} in a deleted section", describe(p)));
    // A repeated reload of the same item is harmless and passes, as with sections.
    reloadedOld.insert(p);
  }
  std::map<IndexPath, IndexPath> moveTo;
  for (const auto& [from, to] : e.movedItems) {
    if (!validOld(from)) return fail(fmt::format("moved item {} outside the counts before", describe(from)));
    if (!validNew(to)) return fail(fmt::format("move destination {} outside the counts after", describe(to)));
    if (gone.contains(from) || reloadedOld.contains(from) || !movedFrom.insert(from).second) {
      return fail(fmt::format("item {} moved twice or also deleted or reloaded", describe(from)));
    }
    if (goneSections.contains(from.section)) return fail(fmt::format("moved item {} in a deleted section", describe(from)));
    // Destinations of moves and inserts share one set, because no two items can end at the same
    // path.
    if (!came.insert(to).second) return fail(fmt::format("item {} is a destination twice", describe(to)));
    moveTo[from] = to;
  }
  for (const auto& p : e.insertedItems) {
    if (!validNew(p)) return fail(fmt::format("inserted item {} outside the counts after", describe(p)));
    if (!came.insert(p).second) return fail(fmt::format("item {} inserted twice or also a move destination", describe(p)));
  }

  constexpr IndexPath none{-1, -1};
  plan.itemTo.resize(static_cast<std::size_t>(oldSections));
  // Everything starts as none, so only survivors need to be written; what is left at the end is
  // deleted on the old side or new on the other.
  for (int s = 0; s < oldSections; ++s) {
    plan.itemTo[static_cast<std::size_t>(s)].assign(static_cast<std::size_t>(before[static_cast<std::size_t>(s)]), none);
  }
  plan.itemFrom.resize(static_cast<std::size_t>(newSections));
  plan.reloaded.resize(static_cast<std::size_t>(newSections));
  for (int n = 0; n < newSections; ++n) {
    const int count = after[static_cast<std::size_t>(n)];
    auto& from = plan.itemFrom[static_cast<std::size_t>(n)];
    from.assign(static_cast<std::size_t>(count), none);
    plan.reloaded[static_cast<std::size_t>(n)].assign(static_cast<std::size_t>(count), false);
    const int os = sourceOfNew[static_cast<std::size_t>(n)];
    // The item count of an inserted section is not compared with the inserts, so its items need
    // not be listed. Moves into it are filled in at the end.
    if (os < 0) continue;  // a new section: every item is new or moved in
    std::vector<int> staying;  // the old items of `os` that stay, in order
    for (int i = 0; i < before[static_cast<std::size_t>(os)]; ++i) {
      if (!gone.contains({os, i}) && !movedFrom.contains({os, i})) staying.push_back(i);
    }
    // Places in the new section that no insert or move claims; the staying items must fill exactly
    // these.
    int open = 0;
    for (int i = 0; i < count; ++i) {
      if (!came.contains({n, i})) ++open;
    }
    if (reloadSet.contains(os)) {
      // A reloaded section is asked again whole; its count may change.
      for (int i = 0; i < count; ++i) plan.reloaded[static_cast<std::size_t>(n)][static_cast<std::size_t>(i)] = true;
      // Leaves before the count check, and its items keep no mapping apart from those moved in or
      // out by name.
      continue;
    }
    // Equivalent to comparing the new count with before - deleted - moved out + moved or inserted
    // in. Four items with one deleted and one inserted leave three staying for three open places.
    if (open != static_cast<int>(staying.size())) {
      const auto deleted = std::count_if(gone.begin(), gone.end(), [&](const IndexPath& p) { return p.section == os; });
      const auto out = std::count_if(movedFrom.begin(), movedFrom.end(), [&](const IndexPath& p) { return p.section == os; });
      const auto in = std::count_if(came.begin(), came.end(), [&](const IndexPath& p) { return p.section == n; });
      return fail(fmt::format("section {} has {} items after the update, expected {} ({} before, {} deleted, {} moved out, "
                              "{} inserted or moved in)",
                              n, count, before[static_cast<std::size_t>(os)] - deleted - out + in,
                              before[static_cast<std::size_t>(os)], deleted, out, in));
    }
    // Staying items are dealt out in order. Deleting item 1 of four and inserting at 0 leaves {0,
    // 2, 3} for places 1 to 3, so the sources read none, 0, 2, 3.
    std::size_t next = 0;
    for (int i = 0; i < count; ++i) {
      if (came.contains({n, i})) continue;
      const IndexPath old{os, staying[next++]};
      from[static_cast<std::size_t>(i)] = old;
      plan.itemTo[static_cast<std::size_t>(os)][static_cast<std::size_t>(old.item)] = {n, i};
      // Reloads are named by old path but flagged by new path, so the flag follows an item whose
      // position shifts.
      if (reloadedOld.contains(old)) plan.reloaded[static_cast<std::size_t>(n)][static_cast<std::size_t>(i)] = true;
    }
  }
  // Done after the loop because a move may cross sections, and the rows of both must have their
  // final size first.
  for (const auto& [from, to] : moveTo) {
    plan.itemFrom[static_cast<std::size_t>(to.section)][static_cast<std::size_t>(to.item)] = from;
    plan.itemTo[static_cast<std::size_t>(from.section)][static_cast<std::size_t>(from.item)] = to;
  }
  return plan;
}

}  // namespace Platform::UI
