#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/ArchiveGathering.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {
namespace {

using CalendarTesting::event;
using CalendarTesting::utc;
using Chunks = std::vector<std::vector<ZelCore::Event>>;

// A cache that prunes above 60 events to 40, over the test's files; the date is pinned to
// 14 November 2023, so the pruning keeps [1 January 2022, 1 January 2028).
struct ArchiveGatheringTest : CalendarTesting::CalendarTest {
  ArchiveGatheringTest() {
    auto options = EventCacheManager::Options::standard();
    options.maxEventCount = 60;
    options.targetEventCount = 40;
    cache = std::make_shared<EventCacheManager>(std::move(options));
  }

  template <class T>
  T run(Platform::Async<T> op) {
    return loop.runToCompletion(std::move(op));
  }

  void startFrom(const std::vector<ZelCore::Event>& cached) {
    run(cache->deleteCache());
    if (!cached.empty()) run(cache->saveEvents(cached));
  }

  // What a merge of every chunk joined leaves in the file.
  std::optional<std::string> plainMerge(const std::vector<ZelCore::Event>& cached, const Chunks& chunks) {
    startFrom(cached);
    std::vector<ZelCore::Event> everything;
    for (const auto& chunk : chunks) everything.insert(everything.end(), chunk.begin(), chunk.end());
    run(cache->mergeArchive(everything));
    return Platform::readFileIfExists(SharedKeys::appGroupFileURL("allEvents.json"));
  }

  // The chunks gathered one after another, each ending a quarter after the last; answers how many
  // the gathering let go and whether the merge took it (else a second gathering holding all did).
  struct Gathered {
    std::size_t letGo = 0;
    bool merged = false;
    std::optional<std::string> file;
  };
  Gathered gathered(const std::vector<ZelCore::Event>& cached, const Chunks& chunks) {
    startFrom(cached);
    Gathered result;
    for (const bool letsGo : {true, false}) {
      ArchiveGathering gathering = cache->archiveGathering(letsGo);
      Platform::Date chunkEnd = utc(2021, 1, 1);
      for (const auto& chunk : chunks) {
        chunkEnd = chunkEnd.addingTimeInterval(91 * 86'400.0);
        gathering.add(chunk, chunkEnd);
      }
      if (letsGo) result.letGo = gathering.letGo();
      const bool took = run(cache->mergeArchive(std::move(gathering)));
      if (letsGo) result.merged = took;
      if (took) break;
    }
    result.file = Platform::readFileIfExists(SharedKeys::appGroupFileURL("allEvents.json"));
    return result;
  }

  std::shared_ptr<EventCacheManager> cache;
};

ZelCore::Event timed(const std::string& name, Platform::Date start) { return event("apple:" + name, name, start); }

ZelCore::Event allDay(const std::string& name, Platform::Date day) {
  ZelCore::Event made = event("apple:" + name, name, day, 24);
  made.isAllDay = true;
  return made;
}

// `perChunk` events in each of `chunks` quarters from 2021 on, one a day, named by chunk and place.
Chunks quarters(int chunks, int perChunk, Platform::Date from = utc(2021, 1, 1)) {
  Chunks made(static_cast<std::size_t>(chunks));
  for (int c = 0; c < chunks; ++c) {
    for (int i = 0; i < perChunk; ++i) {
      const Platform::Date start = from.addingTimeInterval((c * 91 + i * 5) * 86'400.0 + 3600.0 * (i % 9));
      made[static_cast<std::size_t>(c)].push_back(timed("q" + std::to_string(c) + "-" + std::to_string(i), start));
    }
  }
  return made;
}

TEST_F(ArchiveGatheringTest, WhatItLetsGoChangesNothingTheMergeKeeps) {
  Chunks spanning = quarters(20, 8);
  ZelCore::Event across = timed("across", utc(2022, 3, 31, 23));
  across.endDate = utc(2022, 4, 1, 2);
  ZelCore::Event acrossAgain = across;
  acrossAgain.title = "read by the next chunk";
  spanning[4].push_back(across);
  spanning[5].insert(spanning[5].begin(), acrossAgain);
  Chunks allDays = quarters(20, 8);
  for (int d = 0; d < 30; ++d) allDays[static_cast<std::size_t>(d % 20)].push_back(allDay("day" + std::to_string(d), utc(2023, 11, 1 + d % 28)));
  Chunks outside;  // few inside the years: the room goes to the latest before and the first after
  for (int i = 0; i < 100; ++i) outside.push_back({timed("before" + std::to_string(i), utc(2019, 1, 1).addingTimeInterval(i * 86'400.0)),
                                                  timed("after" + std::to_string(i), utc(2029, 1, 1).addingTimeInterval(i * 86'400.0))});
  outside[0].push_back(timed("inside", utc(2023, 11, 20)));
  const std::vector<ZelCore::Event> cachedOthers{timed("cached1", utc(2023, 11, 14, 9)), timed("cached2", utc(2019, 6, 1))};
  std::vector<ZelCore::Event> cachedNear{timed("q11-3", utc(2023, 11, 14, 10))};  // not one the chunks read
  struct Row {
    const char* name;
    std::vector<ZelCore::Event> cached;
    Chunks chunks;
    bool letsGo;
    bool merged;  // false: the gathering asked for a second reading
  };
  ZelCore::Event rekeyed = quarters(20, 8)[0][0];  // a far occurrence cached under another key
  rekeyed.id = "apple:rekeyed";
  ZelCore::Event sameIdElsewhere = quarters(20, 8)[1][0];
  sameIdElsewhere.startDate = utc(2023, 11, 15);
  sameIdElsewhere.endDate = utc(2023, 11, 15, 1);
  Chunks oneIdTwoOccurrences = quarters(20, 8);
  oneIdTwoOccurrences[19].push_back(sameIdElsewhere);
  const std::vector<Row> rows{
      {"fewer than the pruning's bound: nothing goes", {}, quarters(7, 8), false, true},
      {"inside the years, nearness to now decides", {}, quarters(20, 8), true, true},
      {"an event read by two chunks: the first value stays", {}, spanning, true, true},
      {"all-day events counted by their day", {}, allDays, true, true},
      {"room before and after the years", {}, outside, true, true},
      {"cached events of other occurrences", cachedOthers, quarters(20, 8), true, true},
      {"a cached event of an id read", cachedNear, quarters(20, 8), true, false},
      {"a cached event of an occurrence let go, under another key", {rekeyed}, quarters(20, 8), true, false},
      {"one id read for two occurrences", {}, oneIdTwoOccurrences, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto expected = plainMerge(row.cached, row.chunks);
    const auto result = gathered(row.cached, row.chunks);
    EXPECT_EQ(result.letGo > 0, row.letsGo) << result.letGo;
    EXPECT_EQ(result.merged, row.merged);
    EXPECT_EQ(result.file, expected);
  }
}

// Seeded lists of every kind at once: the merge of a gathering, or of the second reading it asks
// for, leaves the file a merge of every chunk leaves.
TEST_F(ArchiveGatheringTest, SeededArchivesEndAsOneMergeOfEveryChunk) {
  std::size_t letGoRuns = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    Chunks chunks(20);
    const int count = 40 + pick(160);
    std::vector<ZelCore::Event> all;
    for (int i = 0; i < count; ++i) {
      const Platform::Date start = utc(2020, 1, 1).addingTimeInterval(pick(10 * 365) * 86'400.0 + pick(24) * 3600.0);
      ZelCore::Event made = pick(6) == 0 ? allDay("d" + std::to_string(i), start) : timed("e" + std::to_string(i), start);
      if (pick(8) == 0) made.eventID = "series";  // occurrences of one series
      all.push_back(made);
      const auto chunk = static_cast<std::size_t>(pick(20));
      chunks[chunk].push_back(made);
      if (seed % 2 == 0 && pick(10) == 0 && chunk + 1 < chunks.size()) {
        made.title = "again";
        chunks[chunk + 1].push_back(made);  // read again by the next chunk
      }
    }
    std::vector<ZelCore::Event> cached;
    for (int i = pick(20); i-- > 0;) {
      ZelCore::Event held = seed % 3 == 0 && pick(2) == 0 ? all[static_cast<std::size_t>(pick(count))]
                                         : timed("c" + std::to_string(i), utc(2023, 1, 1).addingTimeInterval(pick(365) * 86'400.0));
      if (pick(3) == 0) held.id += "-cached";
      cached.push_back(held);
    }
    const auto expected = plainMerge(cached, chunks);
    const auto result = gathered(cached, chunks);
    if (result.letGo > 0 && result.merged) ++letGoRuns;
    EXPECT_EQ(result.file, expected);
  }
  EXPECT_GT(letGoRuns, 10u) << "the seeds let events go and merge";
}

}  // namespace
}  // namespace Vorna
