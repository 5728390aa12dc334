/*
 * Pins the parts of GooglePeopleControl that need no server: decoding a reply body, choosing a
 * photo, merging duplicates and filtering by a typed query. Suggestions are written as display
 * name, e-mail and photo URL, and are compared whole and in sequence, so a changed order fails
 * just as a changed field does. The tables run under SCOPED_TRACE, which puts the failing row into
 * the message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "platform/Base/JsonError.hpp"
#include "platform/Base/Locale.hpp"

namespace Vorna {
namespace {

using Suggestions = std::vector<GooglePersonSuggestion>;
using Photos = std::vector<GooglePeoplePhoto>;

TEST(GooglePeopleControl, RepliesBecomeSuggestionsInReplyOrder) {
  struct Row {
    const char* name;
    std::string body;
    Suggestions expected;
  };
  const std::vector<Row> rows{
      {"empty object", "{}", {}},
      {"persons without addresses", R"({"people":[{"names":[{"displayName":"Ann"}]}],"results":[{"person":{}}]})", {}},
      {"results without a person are skipped, results before people",
       R"({"people":[{"emailAddresses":[{"value":"b@x.com"}]}],
           "results":[{},{"person":{"emailAddresses":[{"value":"a@x.com"}]}}]})",
       {{"a@x.com", "a@x.com", std::nullopt}, {"b@x.com", "b@x.com", std::nullopt}}},
      {"blank name and padded address",
       R"({"people":[{"names":[{"displayName":"  "},{"displayName":" Ann Lee\n"}],
                      "emailAddresses":[{"value":"  Ann@X.com \n"},{"value":""},{}]}]})",
       {{"Ann Lee", "Ann@X.com", std::nullopt}}},
      {"several addresses share name and photo",
       R"({"people":[{"names":[{"displayName":"Bo"}],"photos":[{"url":"https://p/bo"}],
                      "emailAddresses":[{"value":"bo@x.com"},{"value":"bo@y.com"}]}]})",
       {{"Bo", "bo@x.com", "https://p/bo"}, {"Bo", "bo@y.com", "https://p/bo"}}},
      {"nulls read as absent",
       R"({"results":null,"people":[{"names":null,"photos":null,"emailAddresses":[{"value":"c@x.com"}]}]})",
       {{"c@x.com", "c@x.com", std::nullopt}}},
      {"keys not listed are ignored", R"({"nextPageToken":7,"people":[{"etag":1,"emailAddresses":[{"value":"d@x.com","type":3}]}]})",
       {{"d@x.com", "d@x.com", std::nullopt}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GooglePeopleControl::parseSuggestions(row.body), row.expected);
  }
}

// One malformed person costs the whole reply, even when another person in it has a usable address.
// A null is accepted in place of a list, as the rows above show, but not as an element of
// "people". A wrong type matters only under keys that are decoded: a numeric displayName throws,
// while a numeric etag passes.
TEST(GooglePeopleControl, UndecodableRepliesAreRefusedWhole) {
  for (const char* body : {"not json", "[]", "\"text\"", R"({"people":{}})", R"({"results":[{"person":[]}]})",
                           R"({"people":[{"emailAddresses":[{"value":"a@x.com"}]},{"names":[{"displayName":5}]}]})",
                           R"({"people":[{"photos":[{"default":"yes"}],"emailAddresses":[{"value":"a@x.com"}]}]})",
                           R"({"people":[null]})", R"({"people":[{"emailAddresses":["a@x.com"]}]})"}) {
    SCOPED_TRACE(body);
    EXPECT_THROW((void)GooglePeopleControl::parseSuggestions(body), Platform::JsonError);
  }
}

// Each photo is written as its default flag and its URL. The first pass wants a usable URL
// explicitly flagged false; only if it finds none does a second pass take a usable URL whatever
// its flag. So an unflagged a followed by a real b gives b, while an unflagged a alone gives a. An
// empty URL, or one with a space in it, counts as unusable.
TEST(GooglePeopleControl, PhotoChoicePrefersARealPhoto) {
  struct Row {
    const char* name;
    std::optional<Photos> photos;
    std::optional<std::string> expected;
  };
  const std::vector<Row> rows{
      {"no list", std::nullopt, std::nullopt},
      {"empty list", Photos{}, std::nullopt},
      {"default then real", Photos{{true, "https://p/a"}, {false, "https://p/b"}}, "https://p/b"},
      {"only default", Photos{{true, "https://p/a"}}, "https://p/a"},
      {"unflagged found by the second pass", Photos{{std::nullopt, "https://p/a"}}, "https://p/a"},
      {"unflagged loses to a real one after it", Photos{{std::nullopt, "https://p/a"}, {false, "https://p/b"}}, "https://p/b"},
      {"real without URL, then default", Photos{{false, ""}, {true, "https://p/b"}}, "https://p/b"},
      {"unparsable URLs are unusable", Photos{{false, "https://p/a b"}, {true, std::nullopt}}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GooglePeopleControl::preferredPhotoURL(row.photos), row.expected);
  }
}

// Sorting follows the user's locale; the fixture pins one whose collation ignores letter case.
class GooglePeopleControlMerge : public ::testing::Test {
 protected:
  GooglePeopleControlMerge() { Platform::Locale::setProcessDefault(Platform::Locale("en_US")); }
  // The default locale belongs to the whole process, so it is reset here to keep later tests from
  // running under this one.
  ~GooglePeopleControlMerge() override { Platform::Locale::setProcessDefault(std::nullopt); }
};

// Addresses are matched trimmed and without regard to case, and one entry survives whole; name and
// photo are never mixed from two entries. A later entry replaces the kept one when it brings a
// photo or a real name that the kept one lacks. That makes input order matter: of named and
// placeholderWithPhoto, whichever comes second wins.
TEST_F(GooglePeopleControlMerge, KeepsTheBetterEntryWholeAndSorts) {
  const GooglePersonSuggestion named{"Ann Lee", "ann@x.com", std::nullopt};
  // A name equal to the address is the placeholder that parsing leaves for people without a name,
  // so it does not count as a real name.
  const GooglePersonSuggestion placeholderWithPhoto{"ANN@x.com", "ANN@x.com", "https://p/ann"};
  const GooglePersonSuggestion placeholder{"ann@x.com", "ann@x.com", std::nullopt};
  const GooglePersonSuggestion namedWithPhoto{"Ann Lee", "ann@x.com", "https://p/1"};
  struct Row {
    const char* name;
    Suggestions input;
    Suggestions expected;
  };
  const std::vector<Row> rows{
      {"a photo beats a name", {named, placeholderWithPhoto}, {placeholderWithPhoto}},
      {"a name beats the placeholder, losing the photo", {placeholderWithPhoto, named}, {named}},
      {"a name beats the placeholder without photos", {placeholder, named}, {named}},
      {"both complete: the first stays", {namedWithPhoto, {"Ann L.", " ann@X.com ", "https://p/2"}}, {namedWithPhoto}},
      {"empty addresses are dropped", {{"Nobody", " ", std::nullopt}, named}, {named}},
      {"lower case before a later capital",
       {{"Zed", "z@x.com", std::nullopt}, {"bob", "b@x.com", std::nullopt}, {"Carl", "c@x.com", std::nullopt}},
       {{"bob", "b@x.com", std::nullopt}, {"Carl", "c@x.com", std::nullopt}, {"Zed", "z@x.com", std::nullopt}}},
      {"same name by e-mail", {{"Sam", "sam@y.com", std::nullopt}, {"sam", "Sam@x.com", std::nullopt}},
       {{"sam", "Sam@x.com", std::nullopt}, {"Sam", "sam@y.com", std::nullopt}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GooglePeopleControl::mergeSuggestions(row.input), row.expected);
  }
}

TEST(GooglePeopleControl, FilteringNeedsEveryWordInNameOrEmail) {
  const GooglePersonSuggestion both{"Ann Lee", "ann@x.com", std::nullopt};
  const GooglePersonSuggestion split{"Ann Smith", "lee@corp.com", std::nullopt};
  const GooglePersonSuggestion first{"Ann Brown", "brown@x.com", std::nullopt};
  const Suggestions all{both, split, first};
  struct Row {
    const char* name;
    std::string query;
    Suggestions expected;
  };
  const std::vector<Row> rows{
      {"two words, either field", "ann lee", {both, split}},
      {"letter case and other white space", " ANN\u3000LEE\t", {both, split}},
      {"one word", "brown", {first}},
      {"blank query", " \n ", all},
      {"nothing matches", "zoe", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GooglePeopleControl::filterSuggestions(all, row.query), row.expected);
  }
}

}  // namespace
}  // namespace Vorna
