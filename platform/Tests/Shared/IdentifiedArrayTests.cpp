#include "platform/Shared/IdentifiedArray.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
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

TEST(IdentifiedArray, buildingFromAListMatchesKeepingTheFirstOfEachIdWhereverRepeatsFall) {
  const std::vector<std::vector<std::string>> lists{
      {"a", "b", "c", "d"},       {"a", "a", "b", "c"}, {"a", "b", "c", "a"}, {"a", "b", "b", "b", "c", "a"},
      {"x", "x", "x"},            {"a", "b", "a", "c", "d", "c", "e"},      {"a"}};
  for (const auto& ids : lists) {
    std::vector<Row> given;
    std::vector<Row> expected;
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      given.push_back({ids[i], static_cast<int>(i)});
      if (seen.insert(ids[i]).second) expected.push_back(given.back());
    }
    const IdentifiedArray<Row> rows(given);
    ASSERT_EQ(rows.elements(), expected) << testing::PrintToString(ids);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows.indexOf(expected[i].id), i);
  }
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

// The storage splits records into leaves of a few dozen (25 of these rows) under branches of 32,
// and the id index logs up to 64 moves of positions before it settles them. Each case changes an
// array at one of those edges while a copy taken just before is held: the array must then follow
// a plain list (order and every id's position), and the held copy must keep everything it had.
struct EdgeCase {
  const char* name;
  std::size_t size;
  std::function<void(IdentifiedArray<Row>&, std::vector<Row>&)> change;
};

std::vector<Row> numberedRows(std::size_t count) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < count; ++i) rows.push_back({"r" + std::to_string(i), static_cast<int>(i)});
  return rows;
}

void expectFollows(const IdentifiedArray<Row>& array, const std::vector<Row>& list) {
  ASSERT_EQ(array.size(), list.size());
  EXPECT_TRUE(std::equal(array.begin(), array.end(), list.begin(), list.end()));
  for (std::size_t i = 0; i < list.size(); ++i) {
    ASSERT_EQ(array.indexOf(list[i].id), i) << list[i].id;
    ASSERT_EQ(array.find(list[i].id), &array[i]) << list[i].id;
  }
}

std::vector<EdgeCase> edgeCases() {
  const auto insertAt = [](std::size_t at) {
    return [at](IdentifiedArray<Row>& array, std::vector<Row>& list) {
      const Row row{"new", -1};
      ASSERT_TRUE(array.insert(row, at));
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())), row);
    };
  };
  const auto removeAt = [](std::size_t at) {
    return [at](IdentifiedArray<Row>& array, std::vector<Row>& list) {
      EXPECT_EQ(array.removeAt(at), list[at]);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    };
  };
  // A move is a removal and an insertion of the same record elsewhere.
  const auto move = [](std::size_t from, std::size_t to) {
    return [from, to](IdentifiedArray<Row>& array, std::vector<Row>& list) {
      Row row = array.removeAt(from);
      ASSERT_TRUE(array.insert(row, to));
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), row);
    };
  };
  const auto replaceAt = [](std::size_t at) {
    return [at](IdentifiedArray<Row>& array, std::vector<Row>& list) {
      list[at].value += 1000;
      EXPECT_FALSE(array.upsert(list[at]));
    };
  };
  // Enough removals before the end to settle the index's log more than once.
  const auto removeEveryOtherFromTheMiddle = [](IdentifiedArray<Row>& array, std::vector<Row>& list) {
    for (std::size_t at = list.size() / 4; at < list.size() * 3 / 4 && at < list.size(); ++at) {
      ASSERT_TRUE(array.remove(list[at].id).has_value());
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    }
  };
  const auto appendPastALeaf = [](IdentifiedArray<Row>& array, std::vector<Row>& list) {
    for (int i = 0; i < 30; ++i) {
      const Row row{"a" + std::to_string(i), i};
      ASSERT_TRUE(array.append(row));
      list.push_back(row);
    }
  };
  const auto emptyIt = [](IdentifiedArray<Row>& array, std::vector<Row>& list) {
    while (!list.empty()) {
      array.removeAt(list.size() / 2);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2));
    }
    EXPECT_TRUE(array.empty());
  };
  return {
      {"insert into an empty array", 0, insertAt(0)},
      {"insert at the front of one leaf", 1, insertAt(0)},
      {"insert at the end of a full leaf", 25, insertAt(25)},
      {"insert past the end (clamped)", 25, insertAt(1000)},
      {"insert at the front of the second leaf", 26, insertAt(25)},
      {"insert at the front of a full branch", 800, insertAt(0)},
      {"insert in the middle of a full branch", 800, insertAt(400)},
      {"insert at the end of a full branch", 800, insertAt(800)},
      {"insert in the middle of three levels", 20'001, insertAt(10'000)},
      {"remove the only record", 1, removeAt(0)},
      {"remove the front", 801, removeAt(0)},
      {"remove the last record of the first leaf", 801, removeAt(24)},
      {"remove the lone record of the last leaf", 801, removeAt(800)},
      {"remove the last of a full leaf", 25, removeAt(24)},
      {"move the front to the end", 801, move(0, 800)},
      {"move the end to the front", 801, move(800, 0)},
      {"move across a leaf boundary", 801, move(20, 30)},
      {"move within the middle", 20'001, move(12'345, 9'876)},
      {"replace at a leaf boundary", 801, replaceAt(25)},
      {"replace the last record", 801, replaceAt(800)},
      {"remove half from the middle", 801, removeEveryOtherFromTheMiddle},
      {"append past a full leaf and branch", 800, appendPastALeaf},
      {"remove everything from the middle out", 60, emptyIt},
  };
}

TEST(IdentifiedArray, changesAtNodeEdgesFollowAPlainListAndLeaveAHeldCopyAlone) {
  for (const auto& edge : edgeCases()) {
    SCOPED_TRACE(edge.name);
    std::vector<Row> list = numberedRows(edge.size);
    const std::vector<Row> before = list;
    IdentifiedArray<Row> array(list);
    const IdentifiedArray<Row> held = array;
    const auto heldRevision = held.revision();

    edge.change(array, list);

    expectFollows(array, list);
    expectFollows(held, before);
    EXPECT_EQ(held.revision(), heldRevision);
    EXPECT_NE(array.revision(), heldRevision);
    EXPECT_FALSE(array.sharesStorageWith(held));
    EXPECT_TRUE(array == IdentifiedArray<Row>(list));
    EXPECT_EQ(array == held, list == before);
    if (!before.empty()) {
      EXPECT_FALSE(array.contains("missing"));
    }
  }
}

// Copies of distinct records made in one pass follow the plain list as one made record by record
// does, whatever the size (one bucket, many levels of the index, the largest lists of the Today
// view), and go on changing as it does: records taken out of the buckets made in that pass and
// put back are found where the plain list has them.
TEST(IdentifiedArray, copiesOfDistinctRecordsFollowThePlainListAndKeepChanging) {
  for (const std::size_t size : {0U, 1U, 8U, 9U, 17U, 200U, 20'000U, 100'000U}) {
    SCOPED_TRACE(size);
    std::vector<Row> list = numberedRows(size);
    std::reverse(list.begin(), list.end());
    std::vector<const Row*> records;
    for (const Row& row : list) records.push_back(&row);
    IdentifiedArray<Row> copies = IdentifiedArray<Row>::copiesOfDistinct(records);
    expectFollows(copies, list);
    EXPECT_FALSE(copies.contains("missing"));
    EXPECT_TRUE(copies == IdentifiedArray<Row>(list));
    EXPECT_EQ(copies.empty(), copies.revision() == 0);
    const Row added{"added", -1};
    ASSERT_TRUE(copies.insert(added, size / 2));
    EXPECT_FALSE(copies.insert(added, 0));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(size / 2), added);
    if (size > 3) {
      ASSERT_TRUE(copies.remove(list[3].id).has_value());
      list.erase(list.begin() + 3);
    }
    expectFollows(copies, list);
    for (std::size_t i = list.size(); i > 0; i -= std::min(i, std::size_t{97})) {
      const Row taken = *copies.remove(list[i - 1].id);
      ASSERT_TRUE(copies.append(taken));
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i - 1));
      list.push_back(taken);
    }
    expectFollows(copies, list);
  }
}

// The difference from a held copy holds every record added, changed or removed: the records it
// leaves out are the same, in the same order, on both sides. One change costs a leaf or two,
// however large the array; a copy that shares nothing is given up past the limit.
TEST(IdentifiedArray, theDifferenceFromAHeldCopyLeavesOutOnlyWhatBothStillHold) {
  const auto outside = [](const IdentifiedArray<Row>& array, const std::vector<const Row*>& given) {
    const std::unordered_set<const Row*> left(given.begin(), given.end());
    std::vector<Row> rest;
    for (const Row& row : array) {
      if (!left.contains(&row)) rest.push_back(row);
    }
    return rest;
  };
  for (const auto& edge : edgeCases()) {
    SCOPED_TRACE(edge.name);
    std::vector<Row> list = numberedRows(edge.size);
    IdentifiedArray<Row> array(list);
    const IdentifiedArray<Row> held = array;
    edge.change(array, list);
    const auto difference = array.differenceFrom(held, 1'000'000);
    ASSERT_TRUE(difference.has_value());
    EXPECT_EQ(outside(array, difference->newer), outside(held, difference->older));
    // A change of one or two records touches a few leaves of 25 rows.
    const std::string_view name = edge.name;
    if (edge.size >= 800 && !name.contains("half") && !name.contains("everything")) {
      EXPECT_LE(difference->older.size() + difference->newer.size(), 6 * 25U);
    }
  }
  const IdentifiedArray<Row> large(numberedRows(20'000));
  const IdentifiedArray<Row> sameContents(numberedRows(20'000));
  EXPECT_FALSE(sameContents.differenceFrom(large, 100).has_value());
  const auto whole = sameContents.differenceFrom(large, 100'000);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->older.size(), 20'000U);
  EXPECT_EQ(whole->newer.size(), 20'000U);
  const auto none = large.differenceFrom(large, 0);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->older.empty() && none->newer.empty());
}

// Ids removed from anywhere are gone from the index, and come back at their new place when added
// again; a copy taken while the index still has moves to settle keeps resolving its own positions
// after the live array settles and changes on.
TEST(IdentifiedArray, theIdIndexStaysRightAfterRemovalsAndReadditions) {
  std::vector<Row> list = numberedRows(500);
  IdentifiedArray<Row> array(list);
  std::vector<std::pair<IdentifiedArray<Row>, std::vector<Row>>> held;
  std::vector<Row> removed;
  for (int round = 0; round < 150; ++round) {
    const std::size_t at = (static_cast<std::size_t>(round) * 37) % list.size();
    removed.push_back(*array.remove(list[at].id));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    if (round % 20 == 7) held.emplace_back(array, list);
  }
  for (const auto& row : removed) EXPECT_FALSE(array.contains(row.id)) << row.id;
  expectFollows(array, list);

  // Back in at the front, in reverse, so every earlier position moves again.
  for (const auto& row : removed) {
    ASSERT_TRUE(array.insert(row, 0));
    list.insert(list.begin(), row);
  }
  expectFollows(array, list);
  EXPECT_EQ(array.removeIf([](const Row& row) { return row.value % 3 == 0; }),
            static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const Row& row) {
              return row.value % 3 == 0;
            })));
  std::erase_if(list, [](const Row& row) { return row.value % 3 == 0; });
  expectFollows(array, list);
  for (const auto& [copy, itsList] : held) {
    SCOPED_TRACE(itsList.size());
    expectFollows(copy, itsList);
  }
}

// What leaves the contents as they are keeps the revision and the shared storage; every real
// change gives a new revision; equal contents compare equal whatever their history.
TEST(IdentifiedArray, revisionAndEqualityFollowTheContents) {
  struct Probe {
    const char* name;
    std::function<void(IdentifiedArray<Row>&)> apply;
    bool changes;
  };
  const std::vector<Probe> probes = {
      {"append of a present id", [](auto& a) { a.append({"r1", 99}); }, false},
      {"insert of a present id", [](auto& a) { a.insert({"r1", 99}, 0); }, false},
      {"upsert of an equal record", [](auto& a) { a.upsert({"r1", 1}); }, false},
      {"removal of a missing id", [](auto& a) { a.remove("nope"); }, false},
      {"lookup of a missing id to change", [](auto& a) { EXPECT_EQ(a.findMutable("nope"), nullptr); }, false},
      {"removeIf that matches nothing", [](auto& a) { a.removeIf([](const Row&) { return false; }); }, false},
      {"upsert of a changed record", [](auto& a) { a.upsert({"r1", 2}); }, true},
      {"change through a lookup", [](auto& a) { a.findMutable("r30")->value = 7; }, true},
      {"append", [](auto& a) { a.append({"z", 0}); }, true},
      {"removal", [](auto& a) { a.remove("r0"); }, true},
  };
  for (const auto& probe : probes) {
    SCOPED_TRACE(probe.name);
    IdentifiedArray<Row> array(numberedRows(40));
    const IdentifiedArray<Row> copy = array;
    EXPECT_EQ(copy.revision(), array.revision());
    probe.apply(array);
    EXPECT_EQ(array.revision() != copy.revision(), probe.changes);
    EXPECT_EQ(array.sharesStorageWith(copy), !probe.changes);
    EXPECT_EQ(array == copy, !probe.changes);
  }

  // Changed and changed back: a new revision, yet equal by elements.
  const IdentifiedArray<Counted> start({{1}, {2}, {3}});
  IdentifiedArray<Counted> edited = start;
  edited.append({4});
  edited.remove(4);
  EXPECT_NE(edited.revision(), start.revision());
  Counted::comparisons = 0;
  EXPECT_TRUE(edited == start);
  EXPECT_GT(Counted::comparisons, 0);

  // Emptied: revision 0 again, like one never filled.
  edited.removeAll();
  EXPECT_EQ(edited.revision(), 0U);
  EXPECT_TRUE(edited == IdentifiedArray<Counted>());
  EXPECT_NE(IdentifiedArray<Counted>({Counted{1}}).revision(), IdentifiedArray<Counted>({Counted{1}}).revision());
}

// Iterators are tied to the stored records, as a vector's are to its buffer: one taken from a
// returned copy, or from an array that is then moved, keeps reading the same records.
TEST(IdentifiedArray, iteratorsOutliveTheArrayObjectTheyCameFrom) {
  const IdentifiedArray<Row> member(numberedRows(100));
  const auto copyOfMember = [&member] { return member; };
  const auto found = std::find_if(copyOfMember().begin(), copyOfMember().end(),
                                  [](const Row& row) { return row.value == 60; });
  ASSERT_NE(found, member.end());
  EXPECT_EQ(found->id, "r60");

  IdentifiedArray<Row> moving(numberedRows(100));
  auto it = moving.begin() + 50;
  const IdentifiedArray<Row> moved = std::move(moving);
  EXPECT_EQ(it->id, "r50");
  EXPECT_EQ((++it)->id, "r51");
}

// Readers walk a copy on their threads while the writer keeps inserting and removing before the
// end of its own, settling the index over nodes the readers share (ThreadSanitizer checks it).
TEST(IdentifiedArray, readersOfACopyAreUndisturbedByAWriterOfAnother) {
  IdentifiedArray<Row> live(numberedRows(2000));
  const IdentifiedArray<Row> snapshot = live;
  const std::vector<Row> expected = numberedRows(2000);
  std::vector<std::thread> readers;
  std::atomic<int> mismatches{0};
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      for (int pass = 0; pass < 5; ++pass) {
        if (!std::equal(snapshot.begin(), snapshot.end(), expected.begin(), expected.end())) ++mismatches;
        for (std::size_t i = 0; i < expected.size(); i += 97) {
          if (snapshot.indexOf(expected[i].id) != i) ++mismatches;
        }
      }
    });
  }
  for (int i = 0; i < 300; ++i) {
    live.insert({"w" + std::to_string(i), i}, 1000);
    live.removeAt(10);
  }
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(live.size(), 2000U);
  EXPECT_EQ(live.indexOf("w299"), 999U);
}

}  // namespace
