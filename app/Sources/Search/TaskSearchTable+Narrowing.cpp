// Narrowing: the hits of a query typed on from the last one, found among the last one's matches.
//
// Terms used here:
// - wider: the matches of the shorter query the user had typed; a longer query that extends it
//   (at a character boundary, its lower-cased form extending the shorter's) matches a subset.
// - title start: a match whose title starts with the shorter query; only such a title may be the
//   longer query whole, the best place a query can have. `TitleStarts` sorts them by title length.
// - group: the matches by the highest score they may reach before their dates are read, in halves
//   of a point (`Groups`, `TaskSearchScoreBound`); a level is the same split of the contenders.
// - contender: a row of `wider` that may still be kept once its dates are read; its best is that
//   highest score, lowered once its title is read with the longer query.
// - passed: the ranker is full of hits better than the next contender could be, and so than every
//   later one: the walk stops.
// - looked: rows matched against the longer query; past `mostLooked` narrowing gives up and the
//   caller matches the whole table instead.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/Sources/Data/TaskUtils/TaskQueryMatcher.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearchRanker.hpp"
#include "app/Sources/Search/TaskSearchScoreBound.hpp"
#include "app/Sources/Search/TaskSearchTable.hpp"

namespace Vorna {

using TaskUtils::TaskQueryMatcher;

TaskSearchTable::TitleStarts TaskSearchTable::titleStarts(const std::vector<Match>& matches) {
  TitleStarts out;
  auto& starts = out.starts;
  for (const Match& m : matches) {
    if (m.titlePlace == 2) ++starts[m.titleSize + 1U];
  }
  for (std::size_t c = 0; c < TitleStarts::classes; ++c) starts[c + 1] += starts[c];
  out.order.resize(starts.back());
  auto next = starts;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (matches[i].titlePlace == 2) out.order[next[matches[i].titleSize]++] = static_cast<std::uint32_t>(i);
  }
  return out;
}

std::optional<std::vector<TaskUtils::TaskSearchHit>> TaskSearchTable::rankNarrowing(
    const std::vector<Match>& wider, const Groups& groups, const TitleStarts& starts, const TaskQueryMatcher& matcher,
    std::string_view loweredQuery, const TaskUtils::TaskSearchOptions& options,
    const Platform::IdentifiedArray<ZelCore::Project>& projects, Platform::Date now, const Platform::Locale& locale,
    std::size_t mostLooked) const {
  TaskUtils::TaskSearchRanker ranker(options.limit, now, locale);
  const bool keyed = !collation_.empty() && collation_ == locale.identifier();
  const TaskSearchScoreBound mostBeforeDate(true);
  // With the longer query a text's place is at most what it was (a lower-cased text holding the
  // longer holds the shorter at the same byte), and a title shorter than the query holds it nowhere;
  // but a title that starts with the shorter is the longer whole where it is as long.
  const std::size_t querySize = loweredQuery.size();
  const auto mayBeWhole = [&](const Match& m, const ScoreInputs& inputs) {
    return m.titlePlace == 2 && inputs.titleSize == querySize;
  };
  // A title whose first bytes are not the query's does not start with it. An ASCII title's byte
  // sets are those of its lower-cased form: lacking one of the query's bytes or pairs, it holds the
  // query nowhere, which is known before it is read. That pays once the query has a second word:
  // most titles that held the first no longer hold both, and would otherwise fall one by one as
  // they are read. For a single word the sets rule out few titles and the look-up costs more than
  // it saves.
  const std::string_view queryStart = loweredQuery.substr(0, ScoreInputs::startSize);
  const bool severalWords = loweredQuery.find(' ') != std::string_view::npos;
  const std::uint64_t queryBytes = bytesIn(loweredQuery);
  const std::uint64_t queryPairs = pairsIn(loweredQuery);
  const auto titleLacksQuery = [&](std::uint32_t row) {
    if (!severalWords) return false;
    const Prefilter& p = prefilters_[row];
    return p.titleForm == Text::Form::ascii &&
           ((p.titleBytes & queryBytes) != queryBytes || (p.titlePairs & queryPairs) != queryPairs);
  };
  const auto reachOf = [&](Match m, const ScoreInputs& inputs, std::optional<Platform::Date> relevant) {
    if (inputs.titleSize < querySize || titleLacksQuery(m.row)) {
      m.titlePlace = 0;
    } else if (m.titlePlace == 2 &&
               std::string_view(inputs.titleStart.data(), queryStart.size()) != queryStart) {
      m.titlePlace = 1;
    } else if (mayBeWhole(m, inputs)) {
      m.titlePlace = 3;
    }
    return mostBeforeDate(m, relevant, now);
  };
  // A row of `wider` that may still be kept, with the highest score it may reach now that its
  // dates are read, and what the ranker orders it by after the score.
  struct Contender {
    double best = 0;
    double distance = 0;  // from now, if dated
    std::uint32_t at = 0;  // its place in `wider`
    std::uint32_t row = 0;
    bool dated = false;
    bool titleRead = false;  // whether `best` counts the title's place with the longer query
    std::string_view key;  // the title's key, once its level is ordered
  };
  // Whether `a` comes after `c` in the ranker's order were both to reach their best: the order
  // rows are matched in, so that once the next row could not be kept, no later one could.
  const auto comesAfter = [&](const Contender& a, const Contender& c) {
    if (a.best != c.best) return a.best < c.best;
    if (a.dated != c.dated) return c.dated;
    if (a.dated && a.distance != c.distance) return a.distance > c.distance;
    const auto keys = a.key <=> c.key;
    if (keys != 0) return keys > 0;
    return a.row > c.row;
  };
  // The rows that may be kept are sorted by their best scores' halves of a point first, as the
  // groups are, and ordered in full only a half at a time, so that the rows of a crowded group
  // below the hits' scores are never ordered.
  constexpr int levels = Groups::count;
  static_assert(levels <= 64);
  const auto levelOf = [](double best) {
    return std::clamp(static_cast<int>(std::floor(best * 2)) - TaskSearchScoreBound::lowestHalf, 0, levels - 1);
  };
  std::array<std::vector<Contender>, levels> byLevel;
  std::uint64_t filled = 0;  // the levels holding rows
  const auto consider = [&](std::uint32_t at, bool whole) {
    const Match& m = wider[at];
    const ScoreInputs& inputs = scoreInputs_[m.row];
    if (mayBeWhole(m, inputs) != whole) return;
    const auto relevant = relevantDate(inputs, now);
    const double best = reachOf(m, inputs, relevant);
    if (!ranker.mayKeep(best)) return;
    const int level = levelOf(best);
    byLevel[level].push_back(Contender{.best = best,
                                      .distance = relevant ? std::abs(relevant->timeIntervalSince(now)) : 0.0,
                                      .at = at,
                                      .row = m.row,
                                      .dated = relevant.has_value()});
    filled |= std::uint64_t{1} << level;
  };
  // The rows at these places in `wider`.
  const auto considerAll = [&](std::span<const std::uint32_t> places, bool whole) {
    for (const std::uint32_t at : places) consider(at, whole);
  };
  // Rows are matched a few at a time, best first, so that the ranker fills with the best and the
  // rest of a crowded group, tied at the top score, is passed over by the titles' order.
  constexpr std::size_t fewest = 32;
  std::size_t looked = 0;
  std::vector<Match> batch;
  // Matches and ranks the rows considered, best first, until no later one could be kept; false
  // once too many were looked at.
  const auto walk = [&] {
    bool passed = false;  // the next row could not be kept, nor can any later one
    for (int level = levels - 1; level >= 0 && !passed; --level) {
      if ((filled & (std::uint64_t{1} << level)) == 0) continue;
      auto& rows = byLevel[level];
      // Every row of a lower level scores below this one's top.
      const double top = level == levels - 1 ? std::numeric_limits<double>::infinity()
                                             : static_cast<double>(level + TaskSearchScoreBound::lowestHalf + 1) / 2;
      passed = !ranker.mayKeep(top);
      auto end = rows.end();
      if (!passed) {
        if (keyed) {
          for (Contender& r : rows) r.key = key(rows_[r.row]);
        }
        std::make_heap(rows.begin(), end, comesAfter);
      }
      while (end != rows.begin() && !passed) {
        batch.clear();
        const std::size_t few = std::max(fewest, ranker.room());
        while (end != rows.begin() && batch.size() < few) {
          Contender& next = rows.front();
          if (!next.titleRead) {
            // The title is read when the row comes first: a row the longer query stands lower in
            // takes its place further down, before it is matched.
            Match exact = wider[next.at];
            exact.titlePlace = static_cast<std::int8_t>(TaskSearchScoreBound::placeIn(lowered(rows_[next.row].title), loweredQuery));
            const double best = mostBeforeDate(exact, relevantDate(scoreInputs_[next.row], now), now);
            next.titleRead = true;
            if (best < next.best) {
              next.best = best;
              std::pop_heap(rows.begin(), end, comesAfter);
              if (const int lower = levelOf(best); lower != level) {
                --end;
                byLevel[lower].push_back(*end);
                filled |= std::uint64_t{1} << lower;
              } else {
                std::push_heap(rows.begin(), end, comesAfter);
              }
              continue;
            }
          }
          passed = !ranker.mayKeep(next.best, relevantDate(scoreInputs_[next.row], now), next.row,
                                   keyed ? std::optional(next.key) : std::nullopt);
          if (passed) break;
          batch.push_back(wider[next.at]);
          std::pop_heap(rows.begin(), end, comesAfter);
          --end;
        }
        if (batch.empty()) break;
        // Rows are matched in their order, as every look goes.
        std::sort(batch.begin(), batch.end(), [](const Match& a, const Match& c) { return a.row < c.row; });
        looked += batch.size();
        if (looked > mostLooked) return false;
        const std::vector<Match> matches = match(matcher, true, loweredQuery, options, now, &batch, true);
        rankInto(ranker, matches, group(matches, true), matcher, true, loweredQuery, now, locale, nullptr);
      }
    }
    for (int level = 0; level < levels; ++level) byLevel[level].clear();
    filled = 0;
    return true;
  };

  // The titles as long as the query first: they may score the most.
  const std::size_t sizeClass = std::min<std::size_t>(querySize, longTitle);
  const std::uint32_t firstAsLong = starts.starts[sizeClass];
  considerAll(std::span(starts.order).subspan(firstAsLong, starts.starts[sizeClass + 1] - firstAsLong), true);
  if (!walk()) return std::nullopt;
  constexpr int buckets = Groups::count;
  for (int b = buckets - 1; b >= 0; --b) {
    // Every row of a lower bucket scores below this one's top with the longer query too.
    const double top = b == buckets - 1 ? std::numeric_limits<double>::infinity()
                                        : static_cast<double>(b + TaskSearchScoreBound::lowestHalf + 1) / 2;
    if (!ranker.mayKeep(top)) break;
    if (groups.starts[b] == groups.starts[b + 1]) continue;
    // The rows of the bucket that may still be kept by their dates. The ranker only grows
    // stricter, so a row passed over here could not be kept later either.
    considerAll(std::span(groups.order).subspan(groups.starts[b], groups.starts[b + 1] - groups.starts[b]), false);
    if (!walk()) return std::nullopt;
  }
  return std::move(ranker).hits(projects);
}

}  // namespace Vorna
