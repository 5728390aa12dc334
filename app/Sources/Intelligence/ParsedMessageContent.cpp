#include "app/Sources/Intelligence/ParsedMessageContent.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Data/Models/ProposalBlockMatcher.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna {
namespace {

// The blanks: spaces of any width and tabs.
std::size_t blankLength(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c == ' ' || c == '\t') return 1;
  if (c < 0x80) return 0;  // every wider blank starts with a lead byte
  auto is = [&](std::string_view bytes) { return text.substr(at, bytes.size()) == bytes; };
  if (is("\xC2\xA0")) return 2;                                       // no-break space
  if (is("\xE1\x9A\x80")) return 3;                                   // ogham space
  if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80) {
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if ((third >= 0x80 && third <= 0x8A) || third == 0xAF) return 3;  // en quad … hair space, narrow no-break
  }
  if (is("\xE2\x81\x9F")) return 3;  // medium mathematical space
  if (is("\xE3\x80\x80")) return 3;  // ideographic space
  return 0;
}

// A newline character at `at`: line feed, vertical tab, form feed, carriage return, next line,
// line and paragraph separator.
std::size_t newlineLength(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c >= 0x0A && c <= 0x0D) return 1;
  if (c < 0x80) return 0;  // every wider newline starts with a lead byte
  auto is = [&](std::string_view bytes) { return text.substr(at, bytes.size()) == bytes; };
  if (is("\xC2\x85")) return 2;
  if (is("\xE2\x80\xA8") || is("\xE2\x80\xA9")) return 3;
  return 0;
}

std::size_t spaceLength(std::string_view text, std::size_t at, bool withNewlines) {
  if (const auto n = blankLength(text, at)) return n;
  return withNewlines ? newlineLength(text, at) : 0;
}

// The text without blanks (and newlines) at its ends; scans forwards, so a multi-byte character is never cut.
std::string_view trim(std::string_view text, bool withNewlines) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto n = spaceLength(text, begin, withNewlines);
    if (n == 0) break;
    begin += n;
  }
  std::size_t end = begin;
  std::size_t at = begin;
  while (at < text.size()) {
    const auto n = spaceLength(text, at, withNewlines);
    if (n == 0) {
      ++at;
      end = at;
    } else {
      at += n;
    }
  }
  return text.substr(begin, end - begin);
}

std::string_view trimBlanks(std::string_view text) { return trim(text, false); }
std::string_view trimSpace(std::string_view text) { return trim(text, true); }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

enum class Target { task, event, section };
struct Prefix {
  std::string_view text;
  Target target;
  bool list;
};
// In the order they are tried: the first that starts the line decides.
constexpr std::array<Prefix, 15> prefixes{{
    {"taskids:", Target::task, true},
    {"tasks:", Target::task, true},
    {"task ids:", Target::task, true},
    {"taskid:", Target::task, false},
    {"task id:", Target::task, false},
    {"eventids:", Target::event, true},
    {"events:", Target::event, true},
    {"event ids:", Target::event, true},
    {"eventid:", Target::event, false},
    {"event id:", Target::event, false},
    {"sectionids:", Target::section, true},
    {"sections:", Target::section, true},
    {"section ids:", Target::section, true},
    {"sectionid:", Target::section, false},
    {"section id:", Target::section, false},
}};

const Prefix* prefixOf(std::string_view lowercased) {
  for (const auto& prefix : prefixes) {
    if (lowercased.starts_with(prefix.text)) return &prefix;
  }
  return nullptr;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (const auto n = newlineLength(text, at)) {
      lines.push_back(text.substr(start, at - start));
      at += n;
      start = at;
    } else {
      ++at;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

void readReference(std::string_view line, const Prefix& prefix, ParsedMessageContent& out) {
  auto& ids = prefix.target == Target::task ? out.taskIds
              : prefix.target == Target::event ? out.eventIds
                                               : out.sectionIds;
  const auto colon = line.find(':');
  const auto value = colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1);
  if (!prefix.list) {
    const auto id = trimSpace(value);
    if (!id.empty()) ids.emplace_back(id);
    return;
  }
  std::size_t start = 0;
  while (start <= value.size()) {
    const auto end = std::min(value.find(',', start), value.size());
    if (end > start) ids.emplace_back(trimSpace(value.substr(start, end - start)));
    start = end + 1;
  }
}

void dropRepeats(std::vector<std::string>& ids) {
  std::set<std::string> seen;
  std::erase_if(ids, [&](const std::string& id) { return !seen.insert(id).second; });
}

// The actions flag of one line: whether the line is the opener, an action line, and the flag after.
struct ActionsScan {
  bool on = false;
  bool isOpener(std::string_view trimmed) const { return lowered(trimmed) == "actions:"; }
  // Updates the flag; whether the line is an action line.
  bool step(std::string_view line) {
    const auto trimmed = trimBlanks(line);
    if (isOpener(trimmed)) {
      on = true;
      return false;
    }
    if (!on) return false;
    if (trimmed.starts_with("- ")) return true;
    if (!trimmed.empty()) on = false;
    return false;
  }
};

}  // namespace

AIChangeProposal ParsedMessageContent::makeProposal(const AIChangeProposal::Wire& record, Platform::Date now) {
  auto proposal = record.makeProposal(now);
  proposal.status = record.status;
  return proposal;
}

std::vector<std::string> ParsedMessageContent::chunkText(std::string_view text, std::size_t limit) {
  std::vector<std::string> chunks;
  if (limit == 0 || text.size() <= limit) {  // no more characters than bytes
    chunks.emplace_back(text);
    return chunks;
  }
  // Most answers are ASCII without a carriage return, whose every byte is a character of its own:
  // their boundaries are the byte offsets, and the grapheme scan (most of a parse) is left out.
  const bool plain = std::ranges::all_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && byte != '\r';
  });
  const auto scanned = plain ? std::vector<std::size_t>{} : Platform::Text::graphemeBoundaries(text);
  const auto bound = [&](std::size_t index) { return plain ? index : scanned[index]; };
  const std::size_t count = plain ? text.size() : scanned.size() - 1;
  if (count <= limit) {
    chunks.emplace_back(text);
    return chunks;
  }
  std::size_t first = 0;  // the first character of the remainder
  while (count - first > limit) {
    std::size_t cut = first + limit;  // the chunk ends before this character
    for (std::size_t index = first + limit; index > first; --index) {
      const auto character = text.substr(bound(index - 1), bound(index) - bound(index - 1));
      if (character == "\n" || character == ".") {
        cut = index;
        break;
      }
    }
    chunks.emplace_back(text.substr(bound(first), bound(cut) - bound(first)));
    first = cut;
  }
  if (first < count) chunks.emplace_back(text.substr(bound(first)));
  return chunks;
}

std::string ParsedMessageContent::displayText(std::string_view text) {
  std::string joined;
  for (const auto& chunk : parse(text).textChunks) joined += chunk;
  return joined;
}

ParsedMessageContent ParsedMessageContent::parse(std::string_view text, Platform::Date now) {
  ParsedMessageContent out;

  // 1. The blocks, each removed whether or not it reads.
  std::string rest;
  rest.reserve(text.size());
  std::size_t copied = 0;
  for (const auto& match : ProposalBlockMatcher::matches(text)) {
    rest.append(text.substr(copied, match.begin - copied));
    copied = match.end;
  }
  rest.append(text.substr(copied));
  for (const auto& block : AIChatFeature::parseProposalBlocks(text)) {
    out.proposalBlocks.push_back(
        {block.record.id, std::string(rawValue(block.record.status)), makeProposal(block.record, now)});
  }

  // 2. and 3. The lines and their references.
  const auto lines = splitLines(rest);
  for (const auto line : lines) {
    if (const auto* prefix = prefixOf(lowered(line))) readReference(line, *prefix, out);
  }
  // 4.
  dropRepeats(out.taskIds);
  dropRepeats(out.eventIds);
  dropRepeats(out.sectionIds);

  // 5. and 6. The actions, and the lines that stay.
  ActionsScan scan;
  std::string display;
  bool firstKept = true;
  for (const auto line : lines) {
    const auto trimmed = trimBlanks(line);
    const bool opener = scan.isOpener(trimmed);
    const bool actionLine = scan.step(line);
    if (actionLine) {
      const auto body = trimmed.substr(2);
      const auto arrow = body.find("=>");
      std::vector<std::string_view> pieces;
      if (arrow == std::string_view::npos) {
        if (!body.empty()) pieces.push_back(body);
      } else {
        if (arrow > 0) pieces.push_back(body.substr(0, arrow));
        if (arrow + 2 < body.size()) pieces.push_back(body.substr(arrow + 2));
      }
      if (pieces.size() == 2) {
        const auto label = trimBlanks(pieces[0]);
        const auto prompt = trimBlanks(pieces[1]);
        if (!label.empty() && !prompt.empty()) out.actions.push_back({std::string(label), std::string(prompt)});
      }
    }
    if (opener || actionLine || prefixOf(lowered(trimmed)) != nullptr) continue;
    if (!firstKept) display += '\n';
    display.append(line);
    firstKept = false;
  }

  // 7.
  out.textChunks = chunkText(display, chunkLimit);
  return out;
}

}  // namespace Vorna
