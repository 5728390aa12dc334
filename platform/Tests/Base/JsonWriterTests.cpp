/*
 * Pins the exact bytes that writeJson produces under each option, then checks that the text reads
 * back to the same values and that values with no JSON form are refused. Expected strings are
 * compared byte for byte, so a change in spacing, escaping or number form fails a row even if the
 * result is still valid JSON. Refusals are checked by the path that the JsonError carries.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "platform/Base/Json.hpp"
#include "platform/Base/JsonWriter.hpp"

namespace Platform {
namespace {

struct ByteFormCase {
  const char* name;
  Json value;
  JsonWriteOptions options;
  std::string expected;
};

TEST(JsonWriterTests, WritesTheByteFormsOurDocumentsUse) {
  const JsonWriteOptions compact;
  const JsonWriteOptions sorted{.sortKeys = true};
  const JsonWriteOptions slashes{.escapeSlashes = true};
  const JsonWriteOptions backticks{.escapeBackticks = true};
  const std::vector<ByteFormCase> cases = {
      {"a whole double has no fraction", Json(86400.0), compact, "86400"},
      {"a negative whole double", Json(-3.0), compact, "-3"},
      {"negative zero reads as zero", Json(-0.0), compact, "0"},
      {"a fraction keeps its shortest form", Json(0.1), compact, "0.1"},
      {"seconds with a fraction", Json(786'000'000.25), compact, "786000000.25"},
      {"a whole double past 2^53 keeps its exponent form", Json(1e300), compact, "1e+300"},
      {"integers as they are", Json(std::int64_t{-42}), compact, "-42"},
      {"unsigned beyond int64", Json(std::uint64_t{18446744073709551615ULL}), compact, "18446744073709551615"},
      {"slashes escaped when asked", Json("a/b"), slashes, R"("a\/b")"},
      {"slashes kept otherwise", Json("a/b"), compact, R"("a/b")"},
      {"backticks escaped when asked", Json("```"), backticks, R"("\u0060\u0060\u0060")"},
      {"control characters and quotes", Json("\"\\\n\t\x01"), compact, R"("\"\\\n\t\u0001")"},
      {"non-ASCII text passes unchanged", Json("Café – ✓"), compact, "\"Café – ✓\""},
      {"record order kept", Json::parse(R"({"b":1,"a":{"d":2,"c":3}})"), compact, R"({"b":1,"a":{"d":2,"c":3}})"},
      {"sorted nested keys", Json::parse(R"({"b":1,"a":{"d":2,"c":[{"z":1,"y":2}]}})"), sorted,
       R"({"a":{"c":[{"y":2,"z":1}],"d":2},"b":1})"},
      {"empty containers", Json::parse(R"({"a":[],"b":{}})"), compact, R"({"a":[],"b":{}})"},
      {"null and booleans", Json::parse("[null,true,false]"), compact, "[null,true,false]"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(writeJson(row.value, row.options), row.expected);
  }
}

TEST(JsonWriterTests, PrettyFormIndentsAndReadsBack) {
  const Json value = Json::parse(R"({"kind":"taskCreate","afterTask":{"title":"a/b","seconds":86400.0},"tags":[1,2]})");
  // The input order kind, afterTask, tags becomes afterTask, kind, tags. This form also escapes
  // the slash and puts a space on both sides of each colon.
  const std::string text = writeJson(value, JsonWriteOptions::prettySorted());
  EXPECT_EQ(text,
            "{\n"
            "  \"afterTask\" : {\n"
            "    \"seconds\" : 86400,\n"
            "    \"title\" : \"a\\/b\"\n"
            "  },\n"
            "  \"kind\" : \"taskCreate\",\n"
            "  \"tags\" : [\n"
            "    1,\n"
            "    2\n"
            "  ]\n"
            "}");
  const Json back = parseJson(text);
  EXPECT_EQ(back["afterTask"]["title"], "a/b");
  // The text holds 86400 without a fraction, so the number may come back as an integer;
  // get<double> converts it, and the value is unchanged.
  EXPECT_EQ(back["afterTask"]["seconds"].get<double>(), 86400.0);
}

TEST(JsonWriterTests, EveryDoubleReadsBackExactly) {
  // 9007199254740993 is 2^53 + 1, which no double can hold. The literal is already rounded to
  // 9007199254740992 before the writer sees it, and that value must survive.
  for (const double value : {0.1, 1.0 / 3.0, 786'123'456.789, -1e-300, 9007199254740993.0, 123456789012345678.0}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(parseJson(writeJson(Json(value))).get<double>(), value);
  }
}

TEST(JsonWriterTests, RefusesWhatIsNoJsonTextAndNamesWhere) {
  struct Refusal {
    const char* name;
    Json value;
    std::string key;
  };
  Json nested = Json::object();
  nested["task"]["deadline"] = std::numeric_limits<double>::quiet_NaN();
  Json infinite = Json::array();
  infinite.push_back(1);
  infinite.push_back(std::numeric_limits<double>::infinity());
  Json badKey = Json::object();
  // 0xC3 opens a two-byte UTF-8 sequence, and here nothing follows it. The error's key is this
  // same raw byte, passed on unchanged.
  badKey["\xC3"] = 1;
  // Object keys are joined by dots, array positions stand in brackets, and a refused top-level
  // value has an empty path. C0 AF is a two-byte spelling of "/", which needs only one byte, and
  // ED A0 80 would encode the surrogate U+D800; UTF-8 forbids both.
  const std::vector<Refusal> cases = {
      {"NaN inside an object", nested, "task.deadline"},
      {"infinity inside an array", infinite, "[1]"},
      {"a string that is not UTF-8", Json(std::string("ab\xFF")), ""},
      {"an overlong form", Json(std::string("\xC0\xAF")), ""},
      {"a surrogate", Json(std::string("\xED\xA0\x80")), ""},
      {"a key that is not UTF-8", badKey, "\xC3"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    try {
      (void)writeJson(row.value);
      ADD_FAILURE() << "written";
    } catch (const JsonError& error) {
      EXPECT_EQ(error.kind(), JsonError::Kind::malformed);
      EXPECT_EQ(error.key(), row.key);
    }
  }
}

}  // namespace
}  // namespace Platform
