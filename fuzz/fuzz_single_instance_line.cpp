// What a later start sends to the running program: the line framing of the connection, fed in
// chunks whose sizes come from the input's first bytes, then the check of the line. The framing
// never holds more than its limit (the longest intent line) + 1 bytes and answers the same however
// the bytes are split; an accepted line is empty, a link of at most maximumLineBytes, or an intent
// request of at most maximumIntentBytes, without line breaks.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/FuzzSupport.hpp"
#include "platform/SingleInstance/LineFraming.hpp"
#include "platform/SingleInstance/SingleInstance.hpp"

namespace {

using Platform::LineFraming;
using Platform::SingleInstance;

constexpr std::size_t limit = SingleInstance::intentPrefix.size() + SingleInstance::maximumIntentBytes;

LineFraming::Step framed(std::string_view bytes, const std::vector<std::size_t>& chunks) {
  LineFraming framing(limit);
  std::size_t offset = 0;
  for (std::size_t i = 0; offset < bytes.size() && !framing.answered(); ++i) {
    const auto length = i < chunks.size() ? chunks[i] : bytes.size() - offset;
    framing.take(bytes.substr(offset, length));
    offset += length;
    Vorna::Fuzz::check(framing.held() <= limit + 1, "the framing holds at most its limit + 1 bytes");
  }
  return framing.step();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  auto input = Vorna::Fuzz::text(data, size);
  // The first byte gives how many split points follow, each two bytes: a chunk of 0 to 8191 bytes.
  std::vector<std::size_t> chunks;
  if (!input.empty()) {
    const std::size_t count = static_cast<std::uint8_t>(input[0]) % 16;
    input.remove_prefix(1);
    for (std::size_t i = 0; i < count && input.size() >= 2; ++i) {
      chunks.push_back((static_cast<std::uint8_t>(input[0]) << 8 | static_cast<std::uint8_t>(input[1])) % 8192);
      input.remove_prefix(2);
    }
  }

  const auto whole = framed(input, {});
  const auto split = framed(input, chunks);
  check(whole == split, "the answer does not depend on how the bytes are split");
  const auto bytewise = framed(input.substr(0, limit + 2), std::vector<std::size_t>(limit + 2, 1));
  check(bytewise == whole, "a byte at a time gives the same answer");

  if (const auto* line = std::get_if<LineFraming::Line>(&whole)) {
    check(line->text.find('\n') == std::string_view::npos, "a framed line holds no line break");
    check(line->text.size() <= limit, "a framed line fits the limit");
    if (SingleInstance::acceptsLine(line->text)) {
      check(line->text.find('\r') == std::string_view::npos, "an accepted line holds no carriage return");
      if (SingleInstance::isIntentLine(line->text)) {
        check(line->text.size() > SingleInstance::intentPrefix.size(), "an accepted request is not empty");
      } else {
        check(line->text.size() <= SingleInstance::maximumLineBytes, "an accepted link fits the link limit");
      }
    }
  } else if (std::holds_alternative<LineFraming::Refusal>(whole)) {
    check(input.substr(0, limit + 1).find('\n') == std::string_view::npos,
          "only a stream without a line break in its first limit + 1 bytes is refused");
  } else {
    check(input.size() <= limit && input.find('\n') == std::string_view::npos,
          "the framing waits only while the bytes so far fit and hold no line break");
  }
  SingleInstance::acceptsLine(input);
  return 0;
}
