#include "app/Sources/Data/SwiftData/RecordEditMarks.hpp"

#include <algorithm>
#include <exception>
#include <system_error>

#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Cloud/Value.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

const Platform::Logger& marksLogger() {
  static const Platform::Logger instance{"RecordEditMarks"};
  return instance;
}

std::int64_t microseconds(Platform::Date date) { return Platform::Cloud::Timestamp::fromDate(date).microseconds(); }
Platform::Date dateOf(std::int64_t micros) { return Platform::Cloud::Timestamp::fromMicroseconds(micros).date(); }
std::string deletionKind(std::string_view kind) { return "deleted " + std::string(kind); }
std::string copyKind(std::string_view kind) { return "copy " + std::string(kind); }
constexpr std::string_view copyPrefix = "copy ";

}  // namespace

// The file: a list of [kind, id, microseconds since 1970]. One that cannot be read is moved aside
// and no mark is kept: the pull then takes the cloud's copies, as before the marks existed.
RecordEditMarks::RecordEditMarks(std::filesystem::path file) : file_(std::move(file)) {
  if (file_.empty()) return;
  try {
    const auto text = Platform::readFileIfExists(file_);
    if (!text) return;
    const auto json = Platform::parseJson(*text);
    for (const auto& entry : json) {
      marks_.insert_or_assign(Key{entry.at(0).get<std::string>(), entry.at(1).get<std::string>()},
                              entry.at(2).get<std::int64_t>());
    }
  } catch (const std::exception& error) {
    marks_.clear();
    marksLogger().error("The marks of the unsent edits could not be read: {}", Platform::priv(std::string(error.what())));
    try {
      Platform::moveAside(file_);
    } catch (const std::exception&) {
    }
  }
}

std::int64_t RecordEditMarks::stampAfterCopies(std::string_view kind, std::string_view id, Platform::Date now) const {
  std::int64_t stamp = microseconds(now);
  for (const auto& key : {Key{std::string(kind), std::string(id)}, Key{copyKind(kind), std::string(id)}}) {
    const auto found = marks_.find(key);
    if (found != marks_.end()) stamp = std::max(stamp, found->second + 1);
  }
  return stamp;
}

Platform::Date RecordEditMarks::edited(std::string_view kind, std::string_view id, Platform::Date now) {
  const std::lock_guard lock(mutex_);
  const std::int64_t stamp = stampAfterCopies(kind, id, now);
  marks_.insert_or_assign(Key{kind, id}, stamp);
  save();
  return dateOf(stamp);
}

void RecordEditMarks::heard(std::string_view kind, const std::map<std::string, Platform::Date>& stamps) {
  const std::lock_guard lock(mutex_);
  bool changed = false;
  for (const auto& [id, date] : stamps) {
    const std::int64_t stamp = microseconds(date);
    const auto [found, added] = marks_.try_emplace(Key{copyKind(kind), id}, stamp);
    if (!added && found->second >= stamp) continue;
    found->second = stamp;
    changed = true;
  }
  // One write for a whole pull's copies.
  if (changed) save();
}

void RecordEditMarks::editedAt(std::string_view kind, std::string_view id, Platform::Date stamp) {
  const std::lock_guard lock(mutex_);
  marks_.insert_or_assign(Key{kind, id}, microseconds(stamp));
  save();
}

std::optional<Platform::Date> RecordEditMarks::stamp(std::string_view kind, std::string_view id) const {
  const std::lock_guard lock(mutex_);
  const auto found = marks_.find(Key{kind, id});
  if (found == marks_.end()) return std::nullopt;
  return dateOf(found->second);
}

bool RecordEditMarks::keepsOver(std::string_view kind, std::string_view id, std::optional<Platform::Date> cloud) {
  const std::lock_guard lock(mutex_);
  const auto found = marks_.find(Key{kind, id});
  if (found == marks_.end()) return false;
  if (!cloud || found->second > microseconds(*cloud)) return true;
  marks_.erase(found);
  save();
  return false;
}

void RecordEditMarks::forget(std::string_view kind, std::string_view id) {
  const std::lock_guard lock(mutex_);
  const auto erased = marks_.erase(Key{kind, id}) + marks_.erase(Key{copyKind(kind), std::string(id)});
  if (erased > 0) save();
}

void RecordEditMarks::deleted(std::string_view kind, std::string_view id, Platform::Date now) {
  const std::lock_guard lock(mutex_);
  const std::int64_t stamp = stampAfterCopies(kind, id, now);
  marks_.erase(Key{kind, id});
  marks_.erase(Key{copyKind(kind), std::string(id)});
  marks_.insert_or_assign(Key{deletionKind(kind), std::string(id)}, stamp);
  save();
}

std::optional<Platform::Date> RecordEditMarks::deletion(std::string_view kind, std::string_view id) const {
  const std::lock_guard lock(mutex_);
  const auto found = marks_.find(Key{deletionKind(kind), std::string(id)});
  if (found == marks_.end()) return std::nullopt;
  return dateOf(found->second);
}

void RecordEditMarks::forgetDeletion(std::string_view kind, std::string_view id) {
  const std::lock_guard lock(mutex_);
  if (marks_.erase(Key{deletionKind(kind), std::string(id)}) > 0) save();
}

std::vector<std::string> RecordEditMarks::deletions(std::string_view kind) const {
  const std::lock_guard lock(mutex_);
  const std::string wanted = deletionKind(kind);
  std::vector<std::string> ids;
  for (const auto& [key, micros] : marks_) {
    if (key.first == wanted) ids.push_back(key.second);
  }
  return ids;
}

void RecordEditMarks::clear() {
  const std::lock_guard lock(mutex_);
  marks_.clear();
  save();
}

std::size_t RecordEditMarks::count() const {
  const std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::ranges::count_if(marks_, [](const auto& entry) { return !entry.first.first.starts_with(copyPrefix); }));
}

void RecordEditMarks::save() const {
  if (file_.empty()) return;
  if (marks_.empty()) {
    // No record left leaves no file: a sign-out leaves no trace of the account's records.
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
    return;
  }
  auto json = Platform::Json::array();
  for (const auto& [key, micros] : marks_) json.push_back(Platform::Json::array({key.first, key.second, micros}));
  try {
    Platform::writeFileAtomically(file_, json.dump());
  } catch (const std::exception& error) {
    // Kept in memory all the same: this run still sends them and asks before a sign-out.
    marksLogger().error("The marks of the unsent edits could not be saved: {}", Platform::priv(std::string(error.what())));
  }
}

}  // namespace Vorna
