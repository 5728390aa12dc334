// The matcher and ordering the cache and the test service share.

#include "platform/Cloud/QueryMatcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Platform::Cloud;
using Op = Query::Operator;

Timestamp at(std::int64_t seconds) { return {seconds, 0}; }

// The three conditions must all hold, and the two on `date` form a half-open range from `today` up
// to, but not including, ten hours later.
TEST(QueryMatcherTests, DateBoundsKeepTheStartOfTodayAndDropLaterTimes) {
  // Exactly 20440 days of 86400 seconds, so it falls on midnight UTC.
  const std::int64_t today = 1'766'016'000;  // a midnight
  Query query{.collection = "dailyProgresses"};
  query.where("userID", Op::equal, "u1")
      .where("date", Op::greaterThanOrEqual, at(today))
      .where("date", Op::lessThan, at(today + 10 * 3600));
  struct Row {
    const char* name;
    Map fields;
    bool matches;
  };
  // Ten hours are 36000 seconds: 35999 after midnight is in and 36000 is out, because the upper
  // bound is strict. The integer row holds the same number as the lower bound and still fails, as
  // a bound of one kind does not match a value of another.
  const std::vector<Row> rows{
      {"start of today is in", Map{{"userID", "u1"}, {"date", at(today)}}, true},
      {"09:59:59 is in", Map{{"userID", "u1"}, {"date", at(today + 10 * 3600 - 1)}}, true},
      {"10:00 is out", Map{{"userID", "u1"}, {"date", at(today + 10 * 3600)}}, false},
      {"yesterday is out", Map{{"userID", "u1"}, {"date", at(today - 1)}}, false},
      {"another user is out", Map{{"userID", "u2"}, {"date", at(today)}}, false},
      {"an integer is no timestamp", Map{{"userID", "u1"}, {"date", std::int64_t{today}}}, false},
      {"missing field is out", Map{{"userID", "u1"}}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(QueryMatcher::matches(query, row.fields), row.matches);
  }
  Query lessOrEqual{.collection = "c"};
  lessOrEqual.where("date", Op::lessThanOrEqual, at(today));
  EXPECT_TRUE(QueryMatcher::matches(lessOrEqual, Map{{"date", at(today)}}));
  EXPECT_FALSE(QueryMatcher::matches(lessOrEqual, Map{{"date", at(today + 1)}}));
}

// The integer 1 equals the double 1.0, while the string "1", a timestamp of one second and `true`
// all differ from it.
TEST(QueryMatcherTests, EqualityComparesNumbersByValueButNeverAcrossKinds) {
  Query query{.collection = "c"};
  query.where("n", Op::equal, std::int64_t{1});
  EXPECT_TRUE(QueryMatcher::matches(query, Map{{"n", 1.0}}));
  EXPECT_FALSE(QueryMatcher::matches(query, Map{{"n", "1"}}));
  EXPECT_FALSE(QueryMatcher::matches(query, Map{{"n", Timestamp{1, 0}}}));
  EXPECT_FALSE(QueryMatcher::matches(query, Map{{"n", true}}));
  Query nested{.collection = "c"};
  // The dot makes this a path: it reaches the key `a` inside the map `badges`, not a top-level key
  // spelled `badges.a`.
  nested.where("badges.a", Op::equal, true);
  EXPECT_TRUE(QueryMatcher::matches(nested, Map{{"badges", Map{{"a", true}}}}));
}

TEST(QueryMatcherTests, ResultsSortByExplicitOrdersThenByName) {
  struct Doc {
    std::string name;
    Map fields;
  };
  std::vector<Doc> docs{{"d/b", Map{{"date", at(10)}}}, {"d/a", Map{{"date", at(10)}}}, {"d/c", Map{{"date", at(20)}}},
                        {"d/d", Map{{"date", at(5)}}}};
  // Sorts a copy, so each query starts from the same unsorted list. std::sort needs comesBefore to
  // be a strict ordering, which the name as last tie-break helps to give.
  auto sorted = [&](const Query& query) {
    auto copy = docs;
    std::sort(copy.begin(), copy.end(), [&](const Doc& x, const Doc& y) {
      return QueryMatcher::comesBefore(query, x.name, x.fields, y.name, y.fields);
    });
    std::vector<std::string> names;
    for (const auto& doc : copy) {
      names.push_back(doc.name);
    }
    return names;
  };
  Query descending{.collection = "d"};
  descending.orderBy("date", true);
  // The tie at date 10 puts d/b before d/a: the name follows the direction of the explicit order.
  // In the ascending query below the same tie comes out as d/a, d/b.
  EXPECT_EQ(sorted(descending), (std::vector<std::string>{"d/c", "d/b", "d/a", "d/d"}));
  Query ascending{.collection = "d"};
  ascending.orderBy("date");
  EXPECT_EQ(sorted(ascending), (std::vector<std::string>{"d/d", "d/a", "d/b", "d/c"}));
  // With no explicit order the dates play no part: d/d has the earliest date and still comes last
  // by name.
  EXPECT_EQ(sorted(Query{.collection = "d"}), (std::vector<std::string>{"d/a", "d/b", "d/c", "d/d"}));
}

TEST(QueryMatcherTests, ValuesOfDifferentKindsOrderByKind) {
  // Integers and doubles share one place in the order and are sorted by value, so 0.5 stands
  // between -1 and 2. The other kinds follow their position in this list, whatever they contain.
  const std::vector<Value> ordered{nullptr, false, true, std::int64_t{-1}, 0.5, std::int64_t{2}, Timestamp{0, 0},
                                   "a", "b", Bytes{"a"}, Reference{"r"}, GeoPoint{0, 0}, Array{}, Map{}};
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    SCOPED_TRACE(i);
    // Neighbours are compared both ways round, so a comparison that ignores the order of its
    // arguments fails.
    EXPECT_LT(QueryMatcher::compare(ordered[i], ordered[i + 1]), 0);
    EXPECT_GT(QueryMatcher::compare(ordered[i + 1], ordered[i]), 0);
  }
}

}  // namespace
