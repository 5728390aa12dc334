/*
 * Checks how JSON text becomes typed values: required, optional and defaulted fields, whole
 * numbers, dates and UUIDs, and the error that each bad document raises. Two small structs with a
 * static decode stand for nested application types, so a failure deep in a document has to carry
 * its whole path. failureOf turns an expected exception into a value whose kind and key can be
 * compared.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "platform/Base/Json.hpp"

namespace Platform {
namespace {

struct Task {
  std::string title;
  // Missing and null both give nullopt, but a value of another type still throws: "soon" is
  // reported as wrongType at tasks[0].deadline.
  std::optional<Date> deadline;

  static Task decode(const Json& json) {
    return {require<std::string>(json, "title"), optional<Date>(json, "deadline")};
  }
};

struct Project {
  std::string name;
  std::vector<Task> tasks;

  static Project decode(const Json& json) {
    // Braced initialisers are evaluated from left to right, so name is read before tasks. That is
    // why an empty object reports "name" although tasks is missing too.
    return {require<std::string>(json, "name"), require<std::vector<Task>>(json, "tasks")};
  }
};

// Runs a read and returns its JsonError, failing the test when the read succeeds.
template <class Read>
JsonError failureOf(Read read) {
  // Only JsonError is caught, so an exception of another type leaves this function and is not
  // mistaken for the expected one.
  try {
    read();
  } catch (const JsonError& error) {
    return error;
  }
  ADD_FAILURE() << "the read succeeded";
  // ADD_FAILURE records the failure and carries on, so a placeholder must be returned. Its key
  // matches no row, and the test has already failed by then.
  return JsonError(JsonError::Kind::malformed, "<none>");
}

TEST(Json, EachFailureNamesItsKeyAndKind) {
  using Kind = JsonError::Kind;
  struct Case {
    const char* document;
    Kind kind;
    const char* key;
  };
  // Keys are paths with zero-based indexes. In the sixth row the first task is good and the second
  // is empty, which gives "tasks[1].title"; when the element itself is null or a number, the path
  // stops at "tasks[0]".
  const Case cases[] = {
      {R"({})", Kind::missing, "name"},
      {R"({"name": null, "tasks": []})", Kind::null, "name"},
      {R"({"name": 7, "tasks": []})", Kind::wrongType, "name"},
      {R"({"name": "P"})", Kind::missing, "tasks"},
      {R"({"name": "P", "tasks": {}})", Kind::wrongType, "tasks"},
      {R"({"name": "P", "tasks": [{"title": "a"}, {}]})", Kind::missing, "tasks[1].title"},
      {R"({"name": "P", "tasks": [{"title": "a"}, {"title": false}]})", Kind::wrongType,
       "tasks[1].title"},
      {R"({"name": "P", "tasks": [null]})", Kind::null, "tasks[0]"},
      {R"({"name": "P", "tasks": [3]})", Kind::wrongType, "tasks[0]"},
      {R"({"name": "P", "tasks": [{"title": "a", "deadline": "soon"}]})", Kind::wrongType,
       "tasks[0].deadline"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    const auto error = failureOf([&] { Project::decode(parseJson(c.document)); });
    EXPECT_EQ(error.kind(), c.kind);
    EXPECT_EQ(error.key(), c.key);
    EXPECT_THAT(error.what(), testing::HasSubstr(c.key));
  }
  const auto malformed = failureOf([] { parseJson("{\"name\": "); });
  EXPECT_EQ(malformed.kind(), Kind::malformed);
}

// Text that gives no document is malformed, whatever part of the parser refuses it: a number
// beyond a double's range is refused as out of range by the library, not as a parse error.
TEST(Json, TextThatGivesNoDocumentIsMalformed) {
  // The two last texts fail for other reasons than range: the byte 0xFF can't occur in UTF-8, and
  // empty text holds no value at all.
  for (const char* text : {"{\"name\": ", "1e400", R"({"d": -1e400})", "[1E+999]", "\"\xff\"", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(failureOf([&] { parseJson(text); }).kind(), JsonError::Kind::malformed);
  }
}

TEST(Json, OptionalAndDefaultedReadsTreatMissingAndNullAlikeButNotWrongTypes) {
  const auto json = parseJson(R"({"a": null, "b": 2, "c": "x"})");
  EXPECT_EQ(optional<int>(json, "a"), std::nullopt);
  EXPECT_EQ(optional<int>(json, "zz"), std::nullopt);
  EXPECT_EQ(optional<int>(json, "b"), 2);
  EXPECT_EQ(valueOr<int>(json, "a", 5), 5);
  EXPECT_EQ(valueOr<int>(json, "zz", 5), 5);
  EXPECT_EQ(failureOf([&] { optional<int>(json, "c"); }).kind(), JsonError::Kind::wrongType);
  // The default covers only an absent or null value. The number 2 is present, so it is an error
  // for a bool and is neither converted nor replaced by false.
  EXPECT_EQ(failureOf([&] { valueOr<bool>(json, "b", false); }).kind(), JsonError::Kind::wrongType);
  // Asking an array for a named key is a wrong type, not a missing key.
  EXPECT_EQ(failureOf([] { require<int>(parseJson("[1]"), "a"); }).kind(),
            JsonError::Kind::wrongType);
}

TEST(Json, IntegersMustBeWholeAndInRange) {
  struct Case {
    const char* value;
    std::optional<std::int64_t> asInt64;
    std::optional<int> asInt;
  };
  // What counts is the value, not its spelling, so "3.0" is a whole number. 2147483648 is 2^31,
  // one past the largest 32-bit int, and is read only as int64. The int64 range is uneven: -2^63
  // fits and is accepted even when written with an exponent, while +2^63 is refused in both
  // spellings.
  const Case cases[] = {
      {"3", 3, 3},
      {"3.0", 3, 3},
      {"-3", -3, -3},
      {"3.5", {}, {}},
      {"1e300", {}, {}},
      {"2147483648", 2147483648LL, {}},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max(), {}},
      {"9223372036854775808", {}, {}},
      {"9.223372036854775808e18", {}, {}},  // 2^63 as a double: one past the largest
      {"-9.223372036854775808e18", std::numeric_limits<std::int64_t>::min(), {}},
      {"true", {}, {}},
      {"\"3\"", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto json = parseJson(std::string(R"({"n": )") + c.value + "}");
    if (c.asInt64) {
      EXPECT_EQ(require<std::int64_t>(json, "n"), *c.asInt64);
    } else {
      EXPECT_EQ(failureOf([&] { require<std::int64_t>(json, "n"); }).kind(),
                JsonError::Kind::wrongType);
    }
    if (c.asInt) {
      EXPECT_EQ(require<int>(json, "n"), *c.asInt);
    } else {
      EXPECT_EQ(failureOf([&] { require<int>(json, "n"); }).kind(), JsonError::Kind::wrongType);
    }
  }
  // A negative number is refused for an unsigned type; a plain cast would wrap -1 to 4294967295.
  EXPECT_EQ(failureOf([] { require<std::uint32_t>(parseJson(R"({"n": -1})"), "n"); }).kind(),
            JsonError::Kind::wrongType);
}

TEST(Json, DatesSurviveTextRoundTripsBitForBit) {
  // The values include ones that short decimal output would damage: 0.1 + 0.2 needs 17 significant
  // digits (0.30000000000000004), and denorm_min and max are the smallest and largest positive
  // doubles.
  const double values[] = {0.0,
                           0.1 + 0.2,
                           1.0 / 3.0,
                           -0.000001,
                           756864000.123456789,
                           -978307200.5,
                           Date::distantFuture().timeIntervalSinceReferenceDate(),
                           Date::distantPast().timeIntervalSinceReferenceDate(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           std::nextafter(1e9, 2e9),
                           Date::now().timeIntervalSinceReferenceDate()};
  for (const double seconds : values) {
    SCOPED_TRACE(seconds);
    Json document = Json::object();
    document["at"] = toJson(Date(seconds));
    document["list"] = Json::array({toJson(Date(seconds))});
    const auto read = parseJson(document.dump());
    const auto date = require<Date>(read, "at");
    // Comparing the bits is stricter than ==, which treats 0.0 and -0.0 as equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(date.timeIntervalSinceReferenceDate()),
              std::bit_cast<std::uint64_t>(seconds));
    EXPECT_EQ(require<std::vector<Date>>(read, "list").at(0), Date(seconds));
    EXPECT_EQ(parseJson(document.dump(2)), read);  // pretty-printed too
  }
  // A writer that only has integers is read as well.
  EXPECT_EQ(require<Date>(parseJson(R"({"at": 5})"), "at"), Date(5));
}

TEST(Json, UUIDsReadFromTheirText) {
  const auto json =
      parseJson(R"({"id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "bad": "e621e1f8"})");
  // Lower-case hex digits are accepted, and the text form is upper case, both from uuidString and
  // from toJson.
  EXPECT_EQ(require<UUID>(json, "id").uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  const auto error = failureOf([&] { require<UUID>(json, "bad"); });
  // The value is a string, as a UUID should be, so its type is right and only its content is
  // refused. A text where a date belongs is wrongType instead, since dates are stored as numbers.
  EXPECT_EQ(error.kind(), JsonError::Kind::malformed);
  EXPECT_EQ(error.key(), "bad");
  EXPECT_EQ(toJson(require<UUID>(json, "id")), Json("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
}

}  // namespace
}  // namespace Platform
