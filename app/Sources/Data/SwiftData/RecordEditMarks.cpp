#include "app/Sources/Data/SwiftData/RecordEditMarks.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

const Platform::Logger& marksLogger() {
  static const Platform::Logger instance{"RecordEditMarks"};
  return instance;
}

// The years a cloud timestamp holds (1 to 9999), which every stamp the file keeps lies within.
constexpr std::int64_t earliestStamp = -62'135'596'800'000'000;  // 0001-01-01
constexpr std::int64_t latestStamp = 253'402'300'799'999'999;    // the last microsecond of 9999

// Within those years: an edit after a copy stamped at the last microsecond is stamped at it, not
// after it, so the writer never writes what its reader refuses.
std::int64_t within(std::int64_t micros) { return std::clamp(micros, earliestStamp, latestStamp); }
std::int64_t microseconds(Platform::Date date) { return within(date.microsecondsSince1970()); }
Platform::Date dateOf(std::int64_t micros) { return Platform::Date::fromMicrosecondsSince1970(micros); }
std::string deletionKind(std::string_view kind) { return "deleted " + std::string(kind); }
std::string copyKind(std::string_view kind) { return "copy " + std::string(kind); }
std::string goneKind(std::string_view kind) { return "gone " + std::string(kind); }
std::string prunedKind(std::string_view kind) { return "pruned " + std::string(kind); }
constexpr std::string_view copyPrefix = "copy ";
constexpr std::string_view gonePrefix = "gone ";
constexpr std::string_view prunedPrefix = "pruned ";

// A stamp as the file keeps it, within the years a cloud timestamp holds (1 to 9999): every later
// stamp is made after it, so one beyond them (a damaged file) is refused, not made later still.
std::int64_t storedStamp(const Platform::Json& value) {
  // A whole number only: the file is written so, and a fraction or an exponent may not fit at all.
  if (!value.is_number_integer()) throw std::out_of_range("a stamp that is no whole number");
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(latestStamp)) {
    throw std::out_of_range("a stamp beyond the years a timestamp holds");
  }
  const auto micros = value.get<std::int64_t>();
  if (micros < earliestStamp || micros > latestStamp) throw std::out_of_range("a stamp beyond the years a timestamp holds");
  return micros;
}

}  // namespace

// The file: lines of JSON. A list of [kind, id, microseconds since 1970] holds every mark (the
// whole file of earlier versions is one such line, without a line end); a line [kind, id,
// microseconds] sets one mark and [kind, id, null] removes it. A last line cut short (the program
// ended while adding it) is left out. A file that cannot be read otherwise is moved aside and no
// mark is kept: the pull then takes the cloud's copies, as before the marks existed.
RecordEditMarks::RecordEditMarks(std::filesystem::path file) : file_(std::move(file)) {
  if (file_.empty()) return;
  try {
    const auto text = Platform::readFileIfExists(file_);
    if (!text) return;
    const auto apply = [this](const Platform::Json& line) {
      if (line.is_array() && (line.empty() || line.at(0).is_array())) {
        for (const auto& entry : line) {
          marks_.insert_or_assign(Key{entry.at(0).get<std::string>(), entry.at(1).get<std::string>()},
                                  storedStamp(entry.at(2)));
        }
        return;
      }
      Key key{line.at(0).get<std::string>(), line.at(1).get<std::string>()};
      if (line.at(2).is_null()) marks_.erase(key);
      else marks_.insert_or_assign(std::move(key), storedStamp(line.at(2)));
    };
    std::size_t start = 0;
    while (start < text->size()) {
      const auto end = text->find('\n', start);
      const bool last = end == std::string::npos;
      const std::string_view line = std::string_view(*text).substr(start, last ? std::string::npos : end - start);
      start = last ? text->size() : end + 1;
      if (line.empty()) continue;
      try {
        apply(Platform::parseJson(line));
      } catch (const std::exception&) {
        if (!last || fileLines_ == 0) throw;
        break;  // cut short
      }
      fileLines_ += 1;
    }
    fileIsWhole_ = text->ends_with('\n');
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
  return within(stamp);
}

Platform::Date RecordEditMarks::edited(std::string_view kind, std::string_view id, Platform::Date now) {
  const std::lock_guard lock(mutex_);
  const std::int64_t stamp = stampAfterCopies(kind, id, now);
  beforeChange(Key{kind, id});
  marks_.insert_or_assign(Key{kind, id}, stamp);
  changed(Key{kind, id});
  forgetTakenDeletion(kind, id);
  save();
  return dateOf(stamp);
}

void RecordEditMarks::heard(std::string_view kind, const std::map<std::string, Platform::Date>& stamps) {
  const std::lock_guard lock(mutex_);
  bool any = false;
  for (const auto& [id, date] : stamps) {
    const std::int64_t stamp = microseconds(date);
    const auto [found, added] = marks_.try_emplace(Key{copyKind(kind), id}, stamp);
    if (!added && found->second >= stamp) continue;
    found->second = stamp;
    changed(found->first);
    any = true;
  }
  // One write for a whole pull's copies.
  if (any) save();
}

void RecordEditMarks::editedAt(std::string_view kind, std::string_view id, Platform::Date stamp) {
  const std::lock_guard lock(mutex_);
  beforeChange(Key{kind, id});
  marks_.insert_or_assign(Key{kind, id}, microseconds(stamp));
  changed(Key{kind, id});
  forgetTakenDeletion(kind, id);
  save();
}

void RecordEditMarks::forgetTakenDeletion(std::string_view kind, std::string_view id) {
  beforeChange(Key{goneKind(kind), std::string(id)});
  if (marks_.erase(Key{goneKind(kind), std::string(id)}) > 0) changed(Key{goneKind(kind), std::string(id)});
}

std::optional<Platform::Date> RecordEditMarks::heardStamp(std::string_view kind, std::string_view id) const {
  const std::lock_guard lock(mutex_);
  const auto found = marks_.find(Key{copyKind(kind), std::string(id)});
  if (found == marks_.end()) return std::nullopt;
  return dateOf(found->second);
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
  beforeChange(found->first);
  marks_.erase(found);
  changed(Key{kind, id});
  save();
  return false;
}

void RecordEditMarks::forget(std::string_view kind, std::string_view id) {
  const std::lock_guard lock(mutex_);
  beforeChange(Key{kind, id});
  const auto erased = marks_.erase(Key{kind, id}) + marks_.erase(Key{copyKind(kind), std::string(id)});
  if (erased == 0) return;
  changed(Key{kind, id});
  changed(Key{copyKind(kind), std::string(id)});
  save();
}

void RecordEditMarks::taken(std::string_view kind, std::string_view id) {
  const std::lock_guard lock(mutex_);
  const auto found = marks_.find(Key{kind, id});
  if (found == marks_.end()) return;
  beforeChange(found->first);
  marks_.erase(found);
  changed(Key{kind, id});
  save();
}

Platform::Date RecordEditMarks::deleted(std::string_view kind, std::string_view id, Platform::Date now) {
  const std::lock_guard lock(mutex_);
  std::int64_t stamp = stampAfterCopies(kind, id, now);
  // Deleted here again (a purge marks its deletion before the store lets the record go, and its
  // cloud deletion marks it once more): never earlier than the deletion already remembered, which
  // was stamped after the copies the first took out.
  for (const auto& key : {Key{deletionKind(kind), std::string(id)}, Key{goneKind(kind), std::string(id)}}) {
    if (const auto found = marks_.find(key); found != marks_.end()) stamp = std::max(stamp, found->second);
  }
  beforeChange(Key{kind, id});
  beforeChange(Key{deletionKind(kind), std::string(id)});
  marks_.erase(Key{kind, id});
  marks_.erase(Key{copyKind(kind), std::string(id)});
  forgetTakenDeletion(kind, id);
  marks_.insert_or_assign(Key{deletionKind(kind), std::string(id)}, stamp);
  changed(Key{kind, id});
  changed(Key{copyKind(kind), std::string(id)});
  changed(Key{deletionKind(kind), std::string(id)});
  save();
  return dateOf(stamp);
}

std::optional<Platform::Date> RecordEditMarks::deletion(std::string_view kind, std::string_view id) const {
  const std::lock_guard lock(mutex_);
  for (const auto& key : {Key{deletionKind(kind), std::string(id)}, Key{goneKind(kind), std::string(id)}}) {
    if (const auto found = marks_.find(key); found != marks_.end()) return dateOf(found->second);
  }
  return std::nullopt;
}

bool RecordEditMarks::deletedSince(std::string_view kind, std::string_view id,
                                   const std::optional<Platform::Date>& copy) const {
  const auto deleted = deletion(kind, id);
  return deleted && (!copy || *copy <= *deleted);
}

void RecordEditMarks::deletionTaken(std::string_view kind, std::string_view id) {
  const std::lock_guard lock(mutex_);
  const auto found = marks_.find(Key{deletionKind(kind), std::string(id)});
  if (found == marks_.end()) return;
  const std::int64_t stamp = found->second;
  beforeChange(found->first);
  beforeChange(Key{goneKind(kind), std::string(id)});
  marks_.erase(found);
  marks_.insert_or_assign(Key{goneKind(kind), std::string(id)}, stamp);
  changed(Key{deletionKind(kind), std::string(id)});
  changed(Key{goneKind(kind), std::string(id)});
  save();
}

void RecordEditMarks::forgetDeletion(std::string_view kind, std::string_view id) {
  const std::lock_guard lock(mutex_);
  beforeChange(Key{deletionKind(kind), std::string(id)});
  beforeChange(Key{goneKind(kind), std::string(id)});
  const auto erased =
      marks_.erase(Key{deletionKind(kind), std::string(id)}) + marks_.erase(Key{goneKind(kind), std::string(id)});
  if (erased == 0) return;
  changed(Key{deletionKind(kind), std::string(id)});
  changed(Key{goneKind(kind), std::string(id)});
  save();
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

std::map<std::string, Platform::Date> RecordEditMarks::takenDeletions(std::string_view kind) const {
  const std::lock_guard lock(mutex_);
  const std::string wanted = goneKind(kind);
  std::map<std::string, Platform::Date> taken;
  for (auto found = marks_.lower_bound(Key{wanted, ""}); found != marks_.end() && found->first.first == wanted; ++found) {
    taken.emplace(found->first.second, dateOf(found->second));
  }
  return taken;
}

std::size_t RecordEditMarks::deletionsKept(std::string_view kind, const std::map<std::string, Platform::Date>& kept) {
  const std::lock_guard lock(mutex_);
  const Key watermark{prunedKind(kind), ""};
  std::size_t pruned = 0;
  for (const auto& [id, stamp] : kept) {
    const auto found = marks_.find(Key{goneKind(kind), id});
    if (found == marks_.end() || found->second > microseconds(stamp)) continue;
    // The deletion's own stamp: a copy older than it is what the mark kept out.
    const auto [latest, added] = marks_.try_emplace(watermark, found->second);
    if (!added) latest->second = std::max(latest->second, found->second);
    beforeChange(found->first);
    marks_.erase(found);
    changed(Key{goneKind(kind), id});
    pruned += 1;
  }
  if (pruned == 0) return 0;
  changed(watermark);
  save();
  return pruned;
}

std::optional<Platform::Date> RecordEditMarks::prunedUpTo(std::string_view kind) const {
  const std::lock_guard lock(mutex_);
  const auto found = marks_.find(Key{prunedKind(kind), ""});
  if (found == marks_.end()) return std::nullopt;
  return dateOf(found->second);
}

void RecordEditMarks::clear() {
  const std::lock_guard lock(mutex_);
  marks_.clear();
  for (auto& [step, before] : steps_) before.clear();  // a sign-out: nothing comes back
  save();
}

void RecordEditMarks::readStepWith(std::function<std::optional<std::uint64_t>()> stepOf) {
  const std::lock_guard lock(mutex_);
  stepOf_ = std::move(stepOf);
}

void RecordEditMarks::beginStep(std::uint64_t step) {
  const std::lock_guard lock(mutex_);
  steps_.try_emplace(step);
}

void RecordEditMarks::endStep(std::uint64_t step, bool takenBack) {
  const std::lock_guard lock(mutex_);
  const auto found = steps_.find(step);
  if (found == steps_.end()) return;
  const auto before = std::move(found->second);
  steps_.erase(found);
  if (!takenBack || before.empty()) return;
  for (const auto& [key, micros] : before) {
    if (micros) marks_.insert_or_assign(key, *micros);
    else marks_.erase(key);
    changed(key);
  }
  save();
}

void RecordEditMarks::beforeChange(const Key& key) {
  if (steps_.empty() || !stepOf_) return;
  const auto step = stepOf_();
  if (!step) return;
  const auto open = steps_.find(*step);
  if (open == steps_.end() || open->second.contains(key)) return;
  const auto found = marks_.find(key);
  open->second.emplace(key, found == marks_.end() ? std::nullopt : std::optional(found->second));
}

RecordEditMarks::SavesHeld::SavesHeld(RecordEditMarks& marks) : marks_(marks) {
  const std::lock_guard lock(marks_.mutex_);
  marks_.holds_ += 1;
}

RecordEditMarks::SavesHeld::~SavesHeld() {
  const std::lock_guard lock(marks_.mutex_);
  marks_.holds_ -= 1;
  if (marks_.holds_ == 0 && !marks_.changed_.empty()) marks_.save();
}

std::size_t RecordEditMarks::count() const {
  const std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::ranges::count_if(marks_, [](const auto& entry) {
        const auto& kind = entry.first.first;
        return !kind.starts_with(copyPrefix) && !kind.starts_with(gonePrefix) && !kind.starts_with(prunedPrefix);
      }));
}

void RecordEditMarks::save() const {
  if (file_.empty()) {
    changed_.clear();
    return;
  }
  if (holds_ > 0 && !marks_.empty()) return;
  const auto changes = std::exchange(changed_, {});
  if (marks_.empty()) {
    // No record left leaves no file: a sign-out leaves no trace of the account's records.
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
    fileLines_ = 0;
    fileIsWhole_ = false;
    return;
  }
  try {
    if (fileIsWhole_ && fileLines_ + changes.size() <= std::max<std::size_t>(marks_.size(), 64)) {
      std::string lines;
      for (const auto& key : changes) {
        const auto found = marks_.find(key);
        lines += Platform::Json::array({key.first, key.second,
                                        found == marks_.end() ? Platform::Json(nullptr) : Platform::Json(found->second)})
                     .dump();
        lines += '\n';
      }
      Platform::appendToFile(file_, lines);
      fileLines_ += changes.size();
      return;
    }
    auto json = Platform::Json::array();
    for (const auto& [key, micros] : marks_) json.push_back(Platform::Json::array({key.first, key.second, micros}));
    Platform::writeFileAtomically(file_, json.dump() + "\n");
    fileLines_ = 1;
    fileIsWhole_ = true;
  } catch (const std::exception& error) {
    fileIsWhole_ = false;  // the next write writes the whole file
    // Kept in memory all the same: this run still sends them and asks before a sign-out.
    marksLogger().error("The marks of the unsent edits could not be saved: {}", Platform::priv(std::string(error.what())));
  }
}

}  // namespace Vorna
