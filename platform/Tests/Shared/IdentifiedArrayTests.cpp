#include "platform/Shared/IdentifiedArray.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Platform::IdentifiedArray;

struct Row {
  std::string id;
  int value = 0;
  bool operator==(const Row&) const = default;
};

std::vector<std::string> idsOf(const IdentifiedArray<Row>& rows) { return rows.ids(); }

// The value of the row with `id`; fails the lookup loudly when there is none.
int valueOf(const IdentifiedArray<Row>& rows, const std::string& id) { return rows.at(rows.indexOf(id).value()).value; }

// Counts element comparisons, to show when equality is decided without looking at elements.
struct Counted {
  static inline int comparisons = 0;
  int id = 0;
  friend bool operator==(const Counted& a, const Counted& b) {
    ++comparisons;
    return a.id == b.id;
  }
};

TEST(IdentifiedArray, buildingFromAListKeepsTheFirstOfDuplicateIdsInOrder) {
  const IdentifiedArray<Row> rows({{"a", 1}, {"b", 2}, {"a", 3}, {"c", 4}, {"b", 5}});
  EXPECT_EQ(idsOf(rows), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(valueOf(rows, "a"), 1);
  EXPECT_EQ(valueOf(rows, "b"), 2);
  EXPECT_EQ(rows.find("b"), &rows[1]);
  EXPECT_EQ(rows.find("zzz"), nullptr);
}

TEST(IdentifiedArray, inPlaceChangesKeepIdsUniqueAndLookupsRight) {
  IdentifiedArray<Row> rows({{"a", 1}, {"b", 2}, {"c", 3}});

  EXPECT_FALSE(rows.append({"b", 99}));  // present: unchanged
  EXPECT_EQ(valueOf(rows, "b"), 2);
  EXPECT_TRUE(rows.append({"d", 4}));

  EXPECT_TRUE(rows.insert({"x", 0}, 1));  // a x b c d
  EXPECT_FALSE(rows.insert({"c", 0}, 0));

  EXPECT_FALSE(rows.upsert({"b", 20}));  // replaced where it stands
  EXPECT_TRUE(rows.upsert({"e", 5}));    // appended

  const auto removed = rows.remove("x");
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->value, 0);
  EXPECT_FALSE(rows.remove("x").has_value());

  EXPECT_EQ(rows.removeIf([](const Row& row) { return row.value % 2 == 1; }), 3U);  // a, c, e
  EXPECT_EQ(idsOf(rows), (std::vector<std::string>{"b", "d"}));

  // Every position is still found by id after the shifts.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].id);
    EXPECT_EQ(rows.indexOf(rows[i].id), i);
  }
  EXPECT_FALSE(rows.contains("a"));
  EXPECT_EQ(valueOf(rows, "b"), 20);
}

TEST(IdentifiedArray, copiesShareStorageUntilOneSideChanges) {
  IdentifiedArray<Row> original({{"a", 1}, {"b", 2}});
  IdentifiedArray<Row> copy = original;
  EXPECT_TRUE(copy.sharesStorageWith(original));

  Row* row = copy.findMutable("a");
  ASSERT_NE(row, nullptr);
  row->value = 10;
  EXPECT_FALSE(copy.sharesStorageWith(original));
  EXPECT_EQ(valueOf(original, "a"), 1);
  EXPECT_EQ(valueOf(copy, "a"), 10);

  // Each side now owns its storage and changes it in place: a copy of the changed side still
  // shares with it, and the untouched side is unaffected by further changes.
  const IdentifiedArray<Row> again = copy;
  copy.append({"c", 3});
  EXPECT_EQ(again.size(), 2U);
  EXPECT_EQ(original.size(), 2U);
  EXPECT_EQ(copy.size(), 3U);

  // Lookups that find nothing do not copy.
  IdentifiedArray<Row> reader = original;
  EXPECT_EQ(reader.findMutable("nope"), nullptr);
  EXPECT_FALSE(reader.remove("nope").has_value());
  EXPECT_FALSE(reader.append({"a", 7}));
  EXPECT_TRUE(reader.sharesStorageWith(original));
}

TEST(IdentifiedArray, equalityComparesStorageIdentityBeforeElements) {
  const IdentifiedArray<Counted> a({{1}, {2}, {3}});
  const IdentifiedArray<Counted> sharing = a;
  Counted::comparisons = 0;
  EXPECT_TRUE(a == sharing);
  EXPECT_EQ(Counted::comparisons, 0);

  const IdentifiedArray<Counted> separate({{1}, {2}, {3}});
  EXPECT_TRUE(a == separate);
  EXPECT_GT(Counted::comparisons, 0);
  EXPECT_FALSE(a == IdentifiedArray<Counted>({{1}, {2}}));
  EXPECT_TRUE(IdentifiedArray<Counted>() == IdentifiedArray<Counted>(std::vector<Counted>{}));
}

TEST(IdentifiedArray, revisionMovesWithEveryChangeAndOnlyThen) {
  IdentifiedArray<Row> rows({{"a", 1}});
  const auto start = rows.revision();
  EXPECT_FALSE(rows.append({"a", 2}));
  EXPECT_FALSE(rows.upsert({"a", 1}));  // equal replacement
  EXPECT_EQ(rows.revision(), start);
  rows.upsert({"a", 2});
  EXPECT_NE(rows.revision(), start);
}

// Many changes of every kind on an array large enough to span several levels of nodes, each
// checked against a plain list; snapshots taken along the way must keep exactly what they held
// while the live array changes on (a change that wrote into a node a snapshot shares would show
// in the snapshot).
TEST(IdentifiedArray, largeArraysFollowAPlainListAndSnapshotsKeepTheirContents) {
  std::mt19937 random(24);  // fixed, so a failure repeats
  std::vector<Row> model;
  for (int i = 0; i < 3000; ++i) model.push_back({"r" + std::to_string(i), i});
  IdentifiedArray<Row> rows(model);
  int next = static_cast<int>(model.size());
  std::vector<std::pair<IdentifiedArray<Row>, std::vector<Row>>> snapshots;

  const auto pick = [&random](std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
  };
  for (int step = 0; step < 4000; ++step) {
    switch (step % 6) {
      case 0: {  // append
        Row row{"n" + std::to_string(next), next};
        ++next;
        EXPECT_TRUE(rows.append(row));
        model.push_back(row);
        break;
      }
      case 1: {  // insert before the end
        const auto at = pick(model.size());
        Row row{"n" + std::to_string(next), next};
        ++next;
        EXPECT_TRUE(rows.insert(row, at));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), row);
        break;
      }
      case 2: {  // replace where it stands
        const auto at = pick(model.size());
        model[at].value += 1000;
        EXPECT_FALSE(rows.upsert(model[at]));
        break;
      }
      case 3: {  // change in place through a lookup
        const auto at = pick(model.size());
        Row* row = rows.findMutable(model[at].id);
        ASSERT_NE(row, nullptr);
        row->value = -step;
        model[at].value = -step;
        break;
      }
      case 4: {  // remove anywhere
        const auto at = pick(model.size());
        const auto removed = rows.remove(model[at].id);
        ASSERT_TRUE(removed.has_value());
        EXPECT_EQ(*removed, model[at]);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      }
      case 5:
        if (step % 300 == 5) snapshots.emplace_back(rows, model);
        break;
    }
  }
  EXPECT_EQ(rows.removeIf([](const Row& row) { return row.value % 7 == 0; }),
            static_cast<std::size_t>(std::count_if(model.begin(), model.end(), [](const Row& row) {
              return row.value % 7 == 0;
            })));
  std::erase_if(model, [](const Row& row) { return row.value % 7 == 0; });

  const auto expectSame = [](const IdentifiedArray<Row>& array, const std::vector<Row>& list) {
    ASSERT_EQ(array.size(), list.size());
    EXPECT_TRUE(std::equal(array.begin(), array.end(), list.begin(), list.end()));
    for (std::size_t i = 0; i < list.size(); ++i) {
      ASSERT_EQ(array.indexOf(list[i].id), i) << list[i].id;
      ASSERT_EQ(array[i], list[i]);
    }
  };
  expectSame(rows, model);
  ASSERT_FALSE(snapshots.empty());
  for (const auto& [snapshot, list] : snapshots) {
    SCOPED_TRACE(list.size());
    expectSame(snapshot, list);
  }
}

// Walking the array forward, backward and by jumps gives the same records as indexing it.
TEST(IdentifiedArray, iteratorsMoveFreelyOverSeveralNodes) {
  std::vector<Row> list;
  for (int i = 0; i < 1000; ++i) list.push_back({"r" + std::to_string(i), i});
  const IdentifiedArray<Row> rows(list);
  ASSERT_EQ(rows.end() - rows.begin(), 1000);
  std::vector<int> backward;
  for (auto it = rows.end(); it != rows.begin();) backward.push_back((--it)->value);
  EXPECT_EQ(backward.front(), 999);
  EXPECT_EQ(backward.back(), 0);
  for (const std::ptrdiff_t jump : {0, 1, 31, 32, 33, 517, 999}) {
    SCOPED_TRACE(jump);
    EXPECT_EQ((rows.begin() + jump)->value, jump);
    EXPECT_EQ(rows.begin()[jump].value, jump);
    EXPECT_EQ((rows.end() - (1000 - jump))->value, jump);
  }
  const auto found = std::lower_bound(rows.begin(), rows.end(), 700,
                                      [](const Row& row, int value) { return row.value < value; });
  EXPECT_EQ(found - rows.begin(), 700);
  EXPECT_EQ(std::vector<Row>(rows.begin(), rows.end()), list);
}

// Distinct copies of one storage are changed on several threads at once; each thread's copy ends
// with its own changes only (ThreadSanitizer checks the storage hand-over).
TEST(IdentifiedArray, copiesChangedOnSeveralThreadsStayIndependent) {
  std::vector<Row> start;
  for (int i = 0; i < 200; ++i) start.push_back({"r" + std::to_string(i), i});
  const IdentifiedArray<Row> shared(start);

  constexpr int threads = 4;
  std::vector<IdentifiedArray<Row>> results(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&results, &shared, t] {
      IdentifiedArray<Row> mine = shared;
      for (int i = 0; i < 50; ++i) mine.append({"t" + std::to_string(t) + "-" + std::to_string(i), i});
      mine.mutableAt(mine.indexOf("r0").value()).value = 1000 + t;
      results[static_cast<std::size_t>(t)] = std::move(mine);
    });
  }
  for (auto& worker : workers) worker.join();

  EXPECT_EQ(shared.size(), 200U);
  EXPECT_EQ(valueOf(shared, "r0"), 0);
  for (int t = 0; t < threads; ++t) {
    SCOPED_TRACE(t);
    const auto& mine = results[static_cast<std::size_t>(t)];
    EXPECT_EQ(mine.size(), 250U);
    EXPECT_EQ(valueOf(mine, "r0"), 1000 + t);
  }
}

}  // namespace
