#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/Persistence/ModelContainerImpl.hpp"

using namespace Platform;

namespace {

// What the JSON writer makes of a list, the way the store has always written it.
std::string writtenByTheJsonWriter(const TextList& list) {
  return nlohmann::json(list).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(StoredListText, ListsAreWrittenExactlyAsTheJsonWriterWritesThem) {
  struct Case {
    const char* name;
    TextList list;
  };
  const std::vector<Case> cases = {
      {"empty list", {}},
      {"one empty text", {""}},
      {"plain texts", {"tag-1", "a b", "~ !"}},
      {"printable edges", {" ", "~"}},
      {"quote", {"a\"b"}},
      {"backslash", {"a\\b"}},
      {"control characters", {"tab\there", std::string("nul\0x", 5), "\x1f"}},
      {"delete character", {"\x7f"}},
      {"UTF-8", {"caf\xc3\xa9", "\xe2\x9c\x93"}},
      {"not UTF-8", {"a\xff", "\xc3"}},
      {"plain then escaped", {"plain", "with \"quote\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto written = encodeTextList(c.list);
    EXPECT_EQ(written, writtenByTheJsonWriter(c.list));
    // What is written is what is read back; bytes that are not UTF-8 come back replaced.
    EXPECT_EQ(decodeTextList(written), nlohmann::json::parse(writtenByTheJsonWriter(c.list)).get<TextList>());
  }
}

}  // namespace
