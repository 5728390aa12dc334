/*
 * Turns a table of calendar files, grouped by folder, into tab-separated text and back. The text
 * holds a header line, a zone line, then a line for each folder followed by the lines of its
 * files; a file line belongs to the folder line last read. Decoding walks the lines in that order
 * and gives up on the whole text at the first one that does not fit. The writer and the line
 * reader hold the same field order separately, so a change to one needs the same change in the
 * other.
 */
#include "platform/CalendarStore/CalendarFileIndex.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Platform {

namespace {

// Compared as a whole line when read, so changing this text makes every index written before it
// read as none.
constexpr std::string_view header = "vorna-calendar-index 1";
constexpr std::string_view zonePrefix = "zone\t";
constexpr std::string_view folderPrefix = "folder\t";

// A name or UID a line can hold: no tab, no line break, not empty.
bool fitsField(std::string_view text) {
  return !text.empty() && text.find_first_of("\t\n\r") == std::string_view::npos;
}

// Writes a number in the shortest form that reads back to the same value, so instants lose nothing
// in the text. The tab after it is the separator that nextField cuts at.
template <class Number>
void append(std::string& out, Number value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error == std::errc()) out.append(buffer, end);
  out.push_back('\t');
}

// The number must fill the field: "12x" stops before the x and an empty field holds no digits, so
// both fail.
template <class Number>
bool parse(std::string_view field, Number& value) {
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size();
}

// The next field of a line (up to a tab), taken off `line`; none at the line's end.
std::optional<std::string_view> nextField(std::string_view& line) {
  // Only an exhausted line gives no field. An empty field before a tab is a field: "\tname" yields
  // "" and leaves "name", which is how an entry without a UID is read.
  if (line.empty()) return std::nullopt;
  const auto tab = line.find('\t');
  const std::string_view field = line.substr(0, tab);
  line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
  return field;
}

std::optional<CalendarFileIndex::Kind> kindOf(std::string_view field) {
  if (field == "e") return CalendarFileIndex::Kind::events;
  if (field == "s") return CalendarFileIndex::Kind::series;
  if (field == "o") return CalendarFileIndex::Kind::other;
  return std::nullopt;
}

char letterOf(CalendarFileIndex::Kind kind) {
  switch (kind) {
    case CalendarFileIndex::Kind::events: return 'e';
    case CalendarFileIndex::Kind::series: return 's';
    case CalendarFileIndex::Kind::other: return 'o';
  }
  // A value outside the enum is written as a series, the kind that makes the file be read again.
  return 's';
}

// One file's line: kind, device, inode, size, modified, changed, start, end, UID, name.
bool decodeEntry(std::string_view line, std::string& name, CalendarFileIndex::Entry& entry) {
  const auto kind = nextField(line);
  if (!kind || !kindOf(*kind)) return false;
  entry.kind = *kindOf(*kind);
  const auto number = [&line](auto& value) {
    const auto field = nextField(line);
    return field && parse(*field, value);
  };
  double start = 0, end = 0;
  // The conditions run from left to right and each takes one field off the line, so their order is
  // the order of the fields in the text.
  if (!number(entry.signature.device) || !number(entry.signature.inode) || !number(entry.signature.size) ||
      !number(entry.signature.modifiedNs) || !number(entry.signature.changedNs) || !number(start) || !number(end) ||
      !std::isfinite(start) || !std::isfinite(end)) {
    return false;
  }
  entry.start = Date(start);
  entry.end = Date(end);
  const auto uid = nextField(line);
  if (!uid) return false;
  entry.uid = std::string(*uid);
  // The name is the rest of the line, which holds no tab.
  if (!fitsField(line) || (entry.kind == CalendarFileIndex::Kind::events && entry.uid.empty())) return false;
  name = std::string(line);
  return true;
}

}  // namespace

// The maps compare with std::less<>, so the lookup builds no strings. The pointer leads into the
// map and holds until that entry or the index goes away.
const CalendarFileIndex::Entry* CalendarFileIndex::find(std::string_view folder, std::string_view fileName) const {
  const auto files = folders.find(folder);
  if (files == folders.end()) return nullptr;
  const auto entry = files->second.find(fileName);
  return entry == files->second.end() ? nullptr : &entry->second;
}

std::string CalendarFileIndex::encode() const {
  std::string out;
  out.append(header).push_back('\n');
  // A zone that does not fit is written as empty text; the line itself must stay, as the reader
  // expects it second.
  out.append(zonePrefix).append(fitsField(zone) ? zone : std::string()).push_back('\n');
  for (const auto& [folderName, files] : folders) {
    if (!fitsField(folderName)) continue;  // its files are read as unknown ones
    out.append(folderPrefix).append(folderName).push_back('\n');
    for (const auto& [name, entry] : files) {
      if (!fitsField(name)) continue;
      // A UID a line cannot hold makes the file one that is always read.
      const bool keepsUid = entry.kind != Kind::events || fitsField(entry.uid);
      // The letter and the UID field follow the same test, so an events line is not written with a
      // UID its reader would refuse.
      out.push_back(letterOf(keepsUid ? entry.kind : Kind::series));
      out.push_back('\t');
      append(out, entry.signature.device);
      append(out, entry.signature.inode);
      append(out, entry.signature.size);
      append(out, entry.signature.modifiedNs);
      append(out, entry.signature.changedNs);
      append(out, entry.start.timeIntervalSinceReferenceDate());
      append(out, entry.end.timeIntervalSinceReferenceDate());
      if (keepsUid && entry.kind == Kind::events) out.append(entry.uid);
      // This tab is written even when the UID is left out, which keeps the name the tenth field.
      out.push_back('\t');
      out.append(name).push_back('\n');
    }
  }
  return out;
}

std::optional<std::string> CalendarFileIndex::zoneOf(std::string_view text) {
  const auto headerEnd = text.find('\n');
  if (headerEnd == std::string_view::npos || text.substr(0, headerEnd) != header) return std::nullopt;
  text.remove_prefix(headerEnd + 1);
  const auto zoneEnd = text.find('\n');
  if (zoneEnd == std::string_view::npos || !text.starts_with(zonePrefix)) return std::nullopt;
  // For "zone\tUTC\n" the line ends at 8 and the prefix is 5 long, so 3 characters are taken.
  return std::string(text.substr(zonePrefix.size(), zoneEnd - zonePrefix.size()));
}

std::optional<CalendarFileIndex> CalendarFileIndex::decode(std::string_view text) {
  CalendarFileIndex index;
  // Points at a map node, which stays in place while further folders are added.
  Folder* folder = nullptr;
  bool zoneRead = false;
  bool first = true;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    if (newline == std::string_view::npos) return std::nullopt;  // a file cut short
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    if (first) {
      if (line != header) return std::nullopt;
      first = false;
    } else if (!zoneRead) {
      if (!line.starts_with(zonePrefix)) return std::nullopt;
      index.zone = std::string(line.substr(zonePrefix.size()));
      zoneRead = true;
    } else if (line.starts_with(folderPrefix)) {
      const std::string_view name = line.substr(folderPrefix.size());
      if (!fitsField(name)) return std::nullopt;
      const auto [at, added] = index.folders.try_emplace(std::string(name));
      // A folder named twice, like a file named twice in one folder below, makes the text invalid,
      // not merged.
      if (!added) return std::nullopt;
      folder = &at->second;
    } else {
      std::string name;
      Entry entry;
      if (folder == nullptr || !decodeEntry(line, name, entry)) return std::nullopt;
      if (!folder->try_emplace(std::move(name), std::move(entry)).second) return std::nullopt;
    }
  }
  // An empty text and one with the header alone end here; header and zone without folders are a
  // valid, empty index.
  if (!zoneRead) return std::nullopt;
  return index;
}

}  // namespace Platform
