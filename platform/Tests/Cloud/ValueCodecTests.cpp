// Values on the wire and back, the strict readers, the microsecond cut, merge masks and overlays.

#include "platform/Cloud/CloudError.hpp"
#include "platform/Cloud/FieldPath.hpp"
#include "platform/Cloud/FieldReaders.hpp"
#include "platform/Cloud/ProtoCodec.hpp"
#include "platform/Cloud/UpdateMask.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

using namespace Platform::Cloud;
namespace v1 = google::firestore::v1;

// Takes ints so that values above 0x7f can be listed without a narrowing error. Zero bytes are
// kept, which a plain string literal would not do.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) {
    out.push_back(static_cast<char>(v));
  }
  return out;
}

// Hand-made encodings, byte by byte: a wrong field number in our .proto changes the tag byte.
TEST(ValueCodecTests, EveryKindOfValueMatchesItsHandMadeWireBytes) {
  struct Row {
    const char* name;
    Value value;
    std::string wire;
  };
  // A tag is the field number times 8 plus the wire type: 0x10 is field 2 as a varint. The integer
  // 300 is 0xac 0x02, which is 44 plus 2 times 128. Field 17 with type 2 gives 138, more than one
  // varint byte holds, so its tag is 0x8a 0x01. The geo point's zero longitude is left out as a
  // default, while the map's `false` is written because it is the chosen member of a oneof.
  const std::vector<Row> rows{
      {"null", nullptr, bytes({0x58, 0x00})},
      {"boolean", true, bytes({0x08, 0x01})},
      {"integer", std::int64_t{300}, bytes({0x10, 0xac, 0x02})},
      {"double", 1.0, bytes({0x19, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f})},
      {"timestamp", Timestamp{1, 1000}, bytes({0x52, 0x05, 0x08, 0x01, 0x10, 0xe8, 0x07})},
      {"string", "a", bytes({0x8a, 0x01, 0x01, 'a'})},
      {"bytes", Bytes{"b"}, bytes({0x92, 0x01, 0x01, 'b'})},
      {"reference", Reference{"r"}, bytes({0x2a, 0x01, 'r'})},
      {"geo point", GeoPoint{1.0, 0.0}, bytes({0x42, 0x09, 0x09, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f})},
      {"array", Array{std::int64_t{1}}, bytes({0x4a, 0x04, 0x0a, 0x02, 0x10, 0x01})},
      {"map", Map{{"k", false}}, bytes({0x32, 0x09, 0x0a, 0x07, 0x0a, 0x01, 'k', 0x12, 0x02, 0x08, 0x00})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    v1::Value wire;
    // Encoding and decoding are both held against the handmade bytes. A round trip alone would
    // pass if the two shared the same mistake.
    ProtoCodec::encode(row.value, wire);
    EXPECT_EQ(wire.SerializeAsString(), row.wire);
    v1::Value parsed;
    ASSERT_TRUE(parsed.ParseFromString(row.wire));
    EXPECT_EQ(ProtoCodec::decode(parsed), row.value);
  }
}

TEST(ValueCodecTests, ADocumentMatchesItsHandMadeWireBytes) {
  // name "n", one field "x" = 7, update time 2 s.
  const auto wire = bytes({0x0a, 0x01, 'n', 0x12, 0x07, 0x0a, 0x01, 'x', 0x12, 0x02, 0x10, 0x07, 0x22, 0x02, 0x08, 0x02});
  // In the bytes above, 0x12 0x07 opens a seven-byte map entry: key `x`, then a two-byte value in
  // which 0x10 0x07 is the integer 7. 0x22 is field 4, the update time, and holds a two-byte
  // timestamp with seconds 2.
  v1::Document document;
  ASSERT_TRUE(document.ParseFromString(wire));
  EXPECT_EQ(document.name(), "n");
  EXPECT_EQ(ProtoCodec::decodeFields(document.fields()), (Map{{"x", std::int64_t{7}}}));
  EXPECT_EQ(ProtoCodec::decode(document.update_time()), (Timestamp{2, 0}));
}

TEST(ValueCodecTests, StrictReadersTellMissingNullAndWrongTypeApart) {
  const Map fields{{"title", "Plan"}, {"count", std::int64_t{3}}, {"gone", nullptr},
                   {"ref", Reference{"projects/p/databases/(default)/documents/a/b"}},
                   {"place", GeoPoint{1, 2}}, {"unknown", "ignored"}};
  EXPECT_EQ(readField<std::string>(fields, "title"), "Plan");
  EXPECT_EQ(readField<std::int64_t>(fields, "count"), 3);
  struct Row {
    const char* name;
    std::function<void()> read;
    Platform::JsonError::Kind kind;
  };
  // Reading is stricter than query matching: the integer 3 is not accepted as a double, although
  // queries treat 1 and 1.0 as equal. The last row uses the optional reader, which still throws on
  // a wrong type.
  const std::vector<Row> rows{
      {"missing", [&] { readField<std::string>(fields, "absent"); }, Platform::JsonError::Kind::missing},
      {"null", [&] { readField<std::string>(fields, "gone"); }, Platform::JsonError::Kind::null},
      {"wrong type", [&] { readField<std::string>(fields, "count"); }, Platform::JsonError::Kind::wrongType},
      {"an integer is no double", [&] { readField<double>(fields, "count"); }, Platform::JsonError::Kind::wrongType},
      {"a reference is no string", [&] { readField<std::string>(fields, "ref"); }, Platform::JsonError::Kind::wrongType},
      {"a geo point is no map", [&] { readOptionalField<Map>(fields, "place"); }, Platform::JsonError::Kind::wrongType},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      row.read();
      // Reached when the read did not throw. An exception of another type is not caught here and
      // fails the test through the framework.
      ADD_FAILURE() << "read without an error";
    } catch (const Platform::JsonError& error) {
      EXPECT_EQ(error.kind(), row.kind);
    }
  }
  // The optional reader treats null and missing alike and gives an empty result, where the strict
  // reader raised two different errors.
  EXPECT_FALSE(readOptionalField<std::string>(fields, "gone").has_value());
  EXPECT_FALSE(readOptionalField<std::string>(fields, "absent").has_value());
}

// A timestamp the service never holds (outside the years 0001-9999) is a malformed field: the
// record is set aside as for any other bad field, and no date of another age is made of it.
TEST(ValueCodecTests, ATimestampOutsideTheServicesYearsIsMalformed) {
  struct Row {
    const char* name;
    Timestamp time;
    bool readable;
  };
  const std::vector<Row> rows{
      {"the first instant of year 1", {Timestamp::earliestSeconds, 0}, true},
      {"the last instant of year 9999", {Timestamp::latestSeconds, 999'999'999}, true},
      {"a second before year 1", {Timestamp::earliestSeconds - 1, 0}, false},
      {"a second after year 9999", {Timestamp::latestSeconds + 1, 0}, false},
      {"found by fuzzing a streak", {-7'293'013'143'401'008'796, 0}, false},
      {"nanoseconds past a second", {0, 1'000'000'000}, false},
      {"negative nanoseconds", {0, -1}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Map fields{{"at", row.time}};
    // Both readers have to refuse a bad time: the optional one forgives an absent or null field,
    // not a malformed one.
    for (const bool optional : {false, true}) {
      try {
        // The dereference is sound because `at` is present and not null in these rows, so the
        // optional reader gives a value or throws.
        const auto read = optional ? *readOptionalField<Timestamp>(fields, "at") : readField<Timestamp>(fields, "at");
        EXPECT_TRUE(row.readable) << "read as " << read.seconds;
        // Compares blocks of 100000 seconds, so a rounding of a second on the way through Date
        // does not count. The last instant of year 9999, with its 999'999'999 nanoseconds, is
        // where that can happen.
        EXPECT_EQ(Timestamp::fromDate(read.date()).seconds / 100'000, read.seconds / 100'000) << "written back";
      } catch (const Platform::JsonError& error) {
        EXPECT_FALSE(row.readable);
        EXPECT_EQ(error.kind(), Platform::JsonError::Kind::malformed);
        EXPECT_EQ(error.key(), "at");
      }
    }
  }
}

// Conversions of instants far beyond the service's years give the nearest microsecond 64 bits hold
// instead of overflowing.
TEST(ValueCodecTests, MicrosecondsOfInstantsBeyondSixtyFourBitsAreTheNearestTheyHold) {
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  constexpr auto least = std::numeric_limits<std::int64_t>::min();
  // About -7.3e18 seconds times a million is far below what 64 bits hold, so the result is pinned
  // to the lowest value instead of wrapping round to some unrelated time.
  EXPECT_EQ((Timestamp{-7'293'013'143'401'008'796, 0}.microseconds()), least);
  EXPECT_EQ((Timestamp{most, 0}.microseconds()), most);
  EXPECT_EQ((Timestamp{-7'293'013'143'401'008'796, 0}.date().microsecondsSince1970()), least);
  EXPECT_EQ(Platform::Date(1e300).microsecondsSince1970(), most);
  EXPECT_EQ(Platform::Date(-1e300).microsecondsSince1970(), least);
  // NaN compares false with everything, so range checks alone would let it through to an undefined
  // conversion; the expected result is the lowest value.
  EXPECT_EQ(Platform::Date(std::numeric_limits<double>::quiet_NaN()).microsecondsSince1970(), least);
  EXPECT_EQ(Platform::Date::fromMicrosecondsSince1970(least).microsecondsSince1970(), least);
}

TEST(ValueCodecTests, TimestampsAreCutToTheMicrosecondTowardThePast) {
  // 1500 nanoseconds become 1000 and 999 become 0: the remainder is dropped, not rounded.
  EXPECT_EQ((Timestamp{5, 1500}.truncatedToMicroseconds()), (Timestamp{5, 1000}));
  EXPECT_EQ((Timestamp{5, 999}.truncatedToMicroseconds()), (Timestamp{5, 0}));
  const auto date = Platform::Date::fromTimeIntervalSince1970(1'700'000'000.0000015);
  EXPECT_EQ(Timestamp::fromDate(date).nanos % 1000, 0);
  // A date written as a timestamp and read back may be slightly earlier, but not later than it
  // was.
  EXPECT_LE(Timestamp::fromDate(date).date().timeIntervalSinceReferenceDate(), date.timeIntervalSinceReferenceDate());
  // One microsecond before 1970 is second -1 plus 999'999 microseconds. The nanoseconds stay
  // positive, as the readers require, and the rounding goes down instead of toward zero.
  EXPECT_EQ(Timestamp::fromMicroseconds(-1), (Timestamp{-1, 999'999'000}));
}

// Every microsecond from 1970 to 2100 survives Date and back exactly.
TEST(ValueCodecTests, EveryMicrosecondOf1970To2100RoundTripsThroughADate) {
  // The fixed seed gives the same samples on each run, so a failure can be repeated.
  std::mt19937_64 random(76);
  const std::int64_t end = 4'102'444'800LL * 1'000'000;  // 2100-01-01
  std::uniform_int_distribution<std::int64_t> micros(0, end);
  for (int i = 0; i < 200'000; ++i) {
    // The first two passes take the ends of the range and the other 199'998 take random points.
    // Seconds held as a double near four billion are about 0.48 microseconds apart, so a time can
    // land just below its microsecond, and a plain cut would then give the one before.
    const auto sample = i < 2 ? (i == 0 ? 0 : end) : micros(random);
    const auto time = Timestamp::fromMicroseconds(sample);
    // Stops at the first bad sample instead of reporting thousands of them.
    ASSERT_EQ(Timestamp::fromDate(time.date()).microseconds(), sample) << sample;
  }
}

TEST(ValueCodecTests, AMergeMaskWalksNonEmptyMapsAndQuotesOtherSegments) {
  struct Row {
    const char* name;
    Map fields;
    std::vector<std::string> mask;
  };
  // A non-empty map adds paths for its contents and none for itself. An empty map has no contents
  // to name, so it appears under its own name, and an array is taken whole. The expected paths are
  // in key order, not in the order written: `list` comes before `m`.
  const std::vector<Row> rows{
      {"nested map and scalar", Map{{"badges", Map{{"a", true}}}, {"email", "e"}}, {"badges.a", "email"}},
      {"empty map and array are leaves", Map{{"m", Map{}}, {"list", Array{std::int64_t{1}}}}, {"list", "m"}},
      {"a segment with a dash is quoted", Map{{"days", Map{{"2026-01-02", true}}}}, {"days.`2026-01-02`"}},
      {"a leading digit is quoted", Map{{"1x", true}}, {"`1x`"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(UpdateMask::of(row.fields), row.mask);
  }
  // Splitting undoes the quoting: the backticks are removed and a dot between them does not
  // separate. In the next line the segment is written with a backslash before its backtick, and
  // just the backtick remains.
  EXPECT_EQ(splitFieldPath("days.`2026-01-02`"), (std::vector<std::string>{"days", "2026-01-02"}));
  EXPECT_EQ(splitFieldPath("`a.b`.`c\\`d`"), (std::vector<std::string>{"a.b", "c`d"}));
  // An empty segment and a quote left open are errors, not keys.
  EXPECT_THROW(splitFieldPath("a..b"), CloudError);
  EXPECT_THROW(splitFieldPath("`open"), CloudError);
}

TEST(ValueCodecTests, AMergeKeepsOtherFieldsAndDeletesNamedOnes) {
  Map base{{"badges", Map{{"a", false}, {"b", true}}}, {"summary", "old"}, {"email", "x"}};
  const Map patch{{"badges", Map{{"a", true}}}};
  // The mask is `badges.a`, so the merge replaces that one key and `badges.b` stays. A mask of
  // `badges` would have replaced the whole map and lost it.
  auto mask = UpdateMask::of(patch);
  mask.push_back("summary");  // in the mask, absent from the patch: deleted
  UpdateMask::merge(base, patch, mask);
  EXPECT_EQ(base, (Map{{"badges", Map{{"a", true}, {"b", true}}}, {"email", "x"}}));

  Map empty;
  // The target has no `days` yet, so the merge has to create the map on the way down. The quoted
  // segment is stored under its plain key, without the backticks.
  UpdateMask::merge(empty, Map{{"days", Map{{"2026-01-02", true}}}}, {"days.`2026-01-02`"});
  EXPECT_EQ(empty, (Map{{"days", Map{{"2026-01-02", true}}}}));
}

}  // namespace
