// Loading the calendar folders and scanning them for changed files.

#include "platform/CalendarStore/CalendarStoreImpl.hpp"
#include "platform/CalendarStore/IndexedWork.hpp"

#include <malloc.h>

namespace Platform {

void CalendarStore::Impl::prepare() {
  if (earlyRead_) {
    return;  // the early read's own query
  }
  refreshZone();
  if (loaded_) {
    return;
  }
  loaded_ = true;
  try {
    writer_.pruneHistory();
  } catch (const std::exception& error) {
    logger_.error("Calendar history could not be pruned: {}", priv(error.what()));
  }
  scan(true);
  // The read threads freed their parse trees into arenas of their own, which keep the pages for
  // reuse no later allocation makes; they go back to the system before the load's larger lists.
  ::malloc_trim(0);
  for (const Folder& folder : folders_) {
    CalendarFileWriter::removeStaleTemporaries(folder.path);
  }
  writeIndex();
  startWatching();
}

void CalendarStore::Impl::refreshZone() {
  std::string identifier = options_.currentTimeZone ? options_.currentTimeZone().identifier()
                                                    : TimeZone::autoupdatingCurrent().identifier();
  if (identifier == zoneIdentifier_ && current_ != nullptr) {
    return;
  }
  icaltimezone* zone = zones_.system(identifier);
  if (zone == nullptr) {
    zone = icaltimezone_get_utc_timezone();
    identifier = "UTC";
  }
  const bool changed = current_ != nullptr;
  zoneIdentifier_ = identifier;
  current_ = zone;
  if (changed && loaded_) {
    // Floating times and dates meant other instants: everything is read again.
    for (Folder& folder : folders_) {
      folder.items.clear();
    }
    scan(true);
    postChanged();
  }
}

std::shared_ptr<CalendarItem> CalendarStore::Impl::readItem(const Folder& folder, const std::string& fileName,
                                       const Ical::FileSignature& signature, int directory,
                                       int descriptor) {
  const auto path = [&] { return folder.path / fileName; };
  auto item = std::make_shared<CalendarItem>();
  item->calendar = folder.calendar.calendarIdentifier;
  item->fileName = fileName;
  item->signature = signature;
  if (signature.size > maximumItemSize) {
    item->state = CalendarItem::State::tooLarge;
    item->writable = false;
    item->problems.push_back(
        StoreProblem{item->itemIdentifier(), StoreProblem::Kind::tooLarge, "The file is larger than 10 MB."});
    logger_.error("Calendar file is too large to read: {}", pub(path().string()));
    return item;
  }
  std::optional<std::string> text = descriptor >= 0  ? readOpenFile(descriptor, signature.size)
                                    : directory >= 0 ? readItemFile(directory, fileName.c_str(), signature.size)
                                                     : readItemFile(AT_FDCWD, path().c_str(), signature.size);
  if (!text) {
    item->state = CalendarItem::State::unreadable;
    item->writable = false;
    item->problems.push_back(
        StoreProblem{item->itemIdentifier(), StoreProblem::Kind::unreadable, "The file could not be read."});
    logger_.error("Calendar file could not be read: {}", pub(path().string()));
    return item;
  }
  *item = parseItem(std::move(*text), folder.calendar.calendarIdentifier, fileName, signature, parseContext());
  if (item->state == CalendarItem::State::unreadable) {
    // The name of a file of the user's own calendar is no secret, and it is what they must mend.
    const std::string why = item->problems.empty() ? std::string() : item->problems.front().detail;
    logger_.error("Calendar file could not be read: {} ({})", pub(path().string()), pub(why));
  }
  return item;
}

bool CalendarStore::Impl::scan(bool force) {
  bool changed = false;
  std::set<std::string> seen;
  for (const fs::path& path : listFolders()) {
    const std::string name = path.filename().string();
    seen.insert(name);
    Folder* folder = folderNamed(name);
    if (folder == nullptr) {
      folders_.push_back(Folder{});
      folder = &folders_.back();
      folder->path = path;
      folder->calendar.calendarIdentifier = name;
      changed = true;
    }
    changed = readMetadata(*folder) || changed;
    changed = scanFolder(*folder, force) || changed;
  }
  const auto removed = std::erase_if(folders_, [&](const Folder& folder) {
    return !seen.contains(folder.calendar.calendarIdentifier);
  });
  changed = changed || removed > 0;
  if (changed) {
    sortFolders();
    assignIdentifiers();
  }
  watchFolders();
  return changed;
}

bool CalendarStore::Impl::readMetadata(Folder& folder) {
  const StoreCalendar before = folder.calendar;
  const std::optional<int> orderBefore = folder.orderValue;
  const std::string& name = folder.calendar.calendarIdentifier;
  const auto title = readSmallFile(folder.path / "displayname");
  folder.calendar.title = title && !title->empty() ? *title : name;
  const auto colorText = readSmallFile(folder.path / "color");
  const auto color = colorText ? parseColor(*colorText) : std::nullopt;
  folder.calendar.color = color.value_or(fallbackColor(name));
  folder.calendar.colorIsFallback = !color.has_value();
  folder.orderValue.reset();
  if (const auto order = readSmallFile(folder.path / "order")) {
    char* end = nullptr;
    const long value = std::strtol(order->c_str(), &end, 10);
    if (end != order->c_str() && *end == '\0') {
      folder.orderValue = static_cast<int>(std::clamp<long>(value, -1'000'000, 1'000'000));
    }
  }
  folder.calendar.allowsContentModifications =
      !options_.readOnlyCalendars.contains(name) && ::access(folder.path.c_str(), W_OK) == 0;
  folder.calendar.type = CalendarType::local;
  folder.calendar.source = localSource();
  return before != folder.calendar || orderBefore != folder.orderValue;
}

bool CalendarStore::Impl::scanFolder(Folder& folder, bool force) {
  // The folder is listed and its files measured and opened through one descriptor of it: a
  // folder of thousands of events costs no path per file. The listing, sorted by name, is then
  // walked beside the index (sorted the same way), so no name is looked up.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.path.c_str()), &::closedir);
  const int directory = listing ? ::dirfd(listing.get()) : -1;
  if (force) {
    return readFolderAgain(folder, listing.get(), directory);
  }
  std::vector<std::pair<std::string, Ical::FileSignature>> found;
  while (listing) {
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) {
      break;
    }
    const std::string_view name(entry->d_name);
    if (!isCalendarFileName(name)) {
      continue;
    }
    if (const auto signature = Ical::signatureAt(directory, entry->d_name)) {
      found.emplace_back(name, *signature);
    }
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  bool changed = false;
  std::size_t removed = 0;
  auto held = folder.items.begin();
  for (auto& [name, signature] : found) {
    while (held != folder.items.end() && held->first < name) {
      held = folder.items.erase(held);
      ++removed;
    }
    if (held != folder.items.end() && held->first == name) {
      if (held->second->signature != signature) {
        held->second = readItem(folder, name, signature, directory);
        changed = true;
      }
      ++held;
      continue;
    }
    auto item = readItem(folder, name, signature, directory);
    folder.items.emplace_hint(held, std::move(name), std::move(item));
    changed = true;
  }
  while (held != folder.items.end()) {
    held = folder.items.erase(held);
    ++removed;
  }
  if (changed || removed > 0) {
    folder.spansValid = false;
    return true;
  }
  return false;
}

bool CalendarStore::Impl::readFolderAgain(Folder& folder, DIR* listing, int directory) {
  std::vector<std::pair<std::string, bool>> names;  // with whether the listing says a regular file
  while (listing != nullptr) {
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      break;
    }
    const std::string_view name(entry->d_name);
    if (isCalendarFileName(name)) {
      names.emplace_back(name, entry->d_type == DT_REG);
    }
  }
  std::sort(names.begin(), names.end());
  const bool held = !folder.items.empty();
  folder.items.clear();
  // Each file is read and parsed on its own, its result kept in its slot: a folder of thousands
  // of events is read on several threads and indexed in name order as one thread would.
  std::vector<std::shared_ptr<CalendarItem>> items(names.size());
  const auto readAt = [&](std::size_t index) {
    const auto& [name, regular] = names[index];
    // Only what the listing names a regular file is opened before it is measured: opening
    // anything else (a pipe, a device behind a link) could block or act.
    const int descriptor = regular ? ::openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (descriptor >= 0) {
      const auto signature = Ical::signatureOfDescriptor(descriptor);
      if (signature) {
        items[index] = readItem(folder, name, *signature, directory, descriptor);
      }
      ::close(descriptor);
    } else if (const auto signature = Ical::signatureAt(directory, name.c_str())) {
      items[index] = readItem(folder, name, *signature, directory);  // one that cannot be opened is kept as unreadable
    }
  };
  forEachIndex(names.size(), readThreadsFor(names.size()), readAt);
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (items[index]) {
      folder.items.emplace_hint(folder.items.end(), std::move(names[index].first), std::move(items[index]));
    }
  }
  if (held || !folder.items.empty()) {
    folder.spansValid = false;
    return true;
  }
  return false;
}

std::vector<fs::path> CalendarStore::Impl::listFolders() const {
  std::error_code error;
  std::vector<fs::path> found;
  if (fs::is_directory(options_.root, error)) {
    for (const auto& entry : fs::directory_iterator(options_.root, error)) {
      const std::string name = entry.path().filename().string();
      std::error_code ignored;
      if (name.starts_with('.') || !fs::is_directory(entry.path(), ignored)) {
        continue;
      }
      found.push_back(entry.path());
    }
  }
  return found;
}

unsigned CalendarStore::Impl::readThreadsFor(std::size_t files) const {
  constexpr std::size_t filesPerThread = 64;  // below that, starting a thread costs more than it saves
  const unsigned threads = options_.readThreads > 0 ? options_.readThreads
                                                    : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  return static_cast<unsigned>(std::min<std::size_t>(threads, files / filesPerThread + 1));
}

bool CalendarStore::Impl::readBeforeLoad(Date start, Date end) {
  if (loaded_ || earlyRead_ || options_.indexFile.empty()) {
    return false;
  }
  refreshZone();
  // The index is decoded on a thread of its own while the folders are listed and their files
  // measured; its first lines alone say whether it can serve.
  std::optional<std::string> text;
  try {
    text = readFileIfExists(options_.indexFile);
  } catch (const std::exception& error) {
    logger_.notice("Calendar file index could not be read: {}", priv(error.what()));
  }
  if (!text || CalendarFileIndex::zoneOf(*text) != zoneIdentifier_) {
    return false;
  }
  auto index = std::make_shared<std::optional<CalendarFileIndex>>();
  std::jthread decoding([&text, index] {
    try {
      *index = CalendarFileIndex::decode(*text);
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): no index, nothing read early
    }
  });
  earlyRead_ = true;
  folders_.clear();
  for (const fs::path& path : listFolders()) {
    Folder& folder = folders_.emplace_back();
    folder.path = path;
    folder.calendar.calendarIdentifier = path.filename().string();
    readMetadata(folder);
  }
  // Every folder listed first (each on a thread), then all their files measured on the same
  // threads (the folders' sizes differ, and thousands of files each cost a look-up), then the few
  // needed read.
  struct Listing {
    std::unique_ptr<DIR, int (*)(DIR*)> handle{nullptr, &::closedir};
    int directory = -1;
    const CalendarFileIndex::Folder* known = nullptr;
    std::string folder;
    std::vector<std::string> names;
    std::vector<std::optional<Ical::FileSignature>> signatures;
    std::vector<EarlyFile> files;
  };
  std::vector<Listing> listings(folders_.size());
  forEachIndex(folders_.size(), readThreadsFor(folders_.size() * 64), [&](std::size_t at) {
    Listing& listing = listings[at];
    listing.handle.reset(::opendir(folders_[at].path.c_str()));
    listing.directory = listing.handle ? ::dirfd(listing.handle.get()) : -1;
    listing.folder = folders_[at].calendar.calendarIdentifier;
    while (listing.handle) {
      const dirent* entry = ::readdir(listing.handle.get());
      if (entry == nullptr) {
        break;
      }
      if (isCalendarFileName(entry->d_name)) {
        listing.names.emplace_back(entry->d_name);
      }
    }
    std::sort(listing.names.begin(), listing.names.end());
    listing.signatures.resize(listing.names.size());
    listing.files.resize(listing.names.size());
  });
  std::vector<std::pair<std::size_t, std::size_t>> files;  // (folder, name)
  for (std::size_t at = 0; at < folders_.size(); ++at) {
    for (std::size_t name = 0; name < listings[at].names.size(); ++name) {
      files.emplace_back(at, name);
    }
  }
  const unsigned threads = readThreadsFor(files.size());
  forEachIndex(files.size(), threads, [&](std::size_t at) {
    Listing& listing = listings[files[at].first];
    listing.signatures[files[at].second] = Ical::signatureAt(listing.directory, listing.names[files[at].second].c_str());
  });
  decoding.join();
  if (!*index) {
    folders_.clear();
    earlyRead_ = false;
    return false;
  }
  for (Listing& listing : listings) {
    const auto found = (*index)->folders.find(listing.folder);
    listing.known = found == (*index)->folders.end() ? nullptr : &found->second;
  }
  // A day on either side: an event the index bounds near the span is read, never ruled out.
  constexpr double margin = 24 * 3600;
  const Date lower = start.addingTimeInterval(-margin), upper = end.addingTimeInterval(margin);
  forEachIndex(files.size(), threads, [&](std::size_t at) {
    Listing& listing = listings[files[at].first];
    const std::size_t name = files[at].second;
    if (const auto& signature = listing.signatures[name]) {
      listing.files[name] = readEarly(folders_[files[at].first], listing.known, listing.directory, listing.names[name],
                                      *signature, lower, upper);
    }
  });
  // Only the files read join the folders; the others count for the identifiers alone.
  for (std::size_t at = 0; at < folders_.size(); ++at) {
    Listing& listing = listings[at];
    for (std::size_t name = 0; name < listing.names.size(); ++name) {
      if (listing.files[name].item) {
        folders_[at].items.emplace_hint(folders_[at].items.end(), listing.names[name], listing.files[name].item);
      }
    }
    folders_[at].spansValid = false;
  }
  sortFolders();
  // The identifiers assignIdentifiers gives, over the files read and the ones ruled out, which
  // stand in with the UID the index keeps for them (the index outlives this).
  std::unordered_set<std::string_view> taken;  // views of the items' identifiers, the UIDs of the index, `composed`
  std::vector<std::unique_ptr<const std::string>> composed;  // "folder/UID" of the files ruled out
  for (Folder& folder : folders_) {
    const Listing& listing = *std::find_if(listings.begin(), listings.end(), [&](const Listing& candidate) {
      return candidate.folder == folder.calendar.calendarIdentifier;
    });
    std::unordered_set<std::string_view> uidsHere;
    uidsHere.reserve(listing.files.size());
    for (const EarlyFile& file : listing.files) {
      CalendarItem* item = file.item.get();
      if (item != nullptr && (item->state != CalendarItem::State::events || item->uid.empty())) {
        continue;
      }
      if (item == nullptr && file.standInUid == nullptr) {
        continue;
      }
      const std::string_view uid = item != nullptr ? std::string_view(item->uid) : std::string_view(*file.standInUid);
      if (!uidsHere.insert(uid).second) {
        if (item != nullptr) {
          item->duplicateUid = true;
          item->problems.push_back(StoreProblem{item->itemIdentifier(), StoreProblem::Kind::duplicateUid,
                                                "Another file of the calendar has the same UID."});
        }
        continue;
      }
      const bool uidTaken = taken.contains(uid);
      if (item != nullptr) {
        item->eventIdentifier = uidTaken ? folder.calendar.calendarIdentifier + "/" + item->uid : item->uid;
        taken.insert(item->eventIdentifier);
      } else if (uidTaken) {
        taken.insert(*composed.emplace_back(
            std::make_unique<const std::string>(folder.calendar.calendarIdentifier + "/" + std::string(uid))));
      } else {
        taken.insert(uid);
      }
    }
  }
  // The index's thousands of entries are freed off the way to the first week.
  asio::post(Executors::pool(TaskPriority::background), [doomed = std::move(index)] {});
  return true;
}

CalendarStore::Impl::EarlyFile CalendarStore::Impl::readEarly(const Folder& folder, const CalendarFileIndex::Folder* known,
                                                              int directory, const std::string& name,
                                                              const Ical::FileSignature& signature, Date lower,
                                                              Date upper) {
  const auto entry = known != nullptr ? known->find(name) : CalendarFileIndex::Folder::const_iterator();
  if (known != nullptr && entry != known->end() && entry->second.signature == signature) {
    if (entry->second.kind == CalendarFileIndex::Kind::other) {
      return {};  // shows nothing and names no event
    }
    if (entry->second.kind == CalendarFileIndex::Kind::events &&
        (entry->second.end < lower || entry->second.start > upper)) {
      // Outside the span: only its UID matters, to the identifiers of the others.
      return EarlyFile{nullptr, &entry->second.uid};
    }
  }
  return EarlyFile{readItem(folder, name, signature, directory), nullptr};
}

void CalendarStore::Impl::forgetEarlyRead() {
  folders_.clear();
  byIdentifier_.clear();
  earlyRead_ = false;
}

void CalendarStore::Impl::writeIndex() {
  if (options_.indexFile.empty() || !loaded_) {
    return;
  }
  CalendarFileIndex index;
  index.zone = zoneIdentifier_;
  for (const Folder& folder : folders_) {
    CalendarFileIndex::Folder& files = index.folders[folder.calendar.calendarIdentifier];
    for (const auto& [name, item] : folder.items) {
      CalendarFileIndex::Entry entry;
      entry.signature = item->signature;
      if (item->state == CalendarItem::State::events) {
        // Bounded by its components' own times and a series' occurrences: a finite series' all of
        // them, an open one's from its first on. An override for this and the later occurrences
        // moves what the bound does not follow: that file is always read.
        const bool bounded = !item->components.empty() &&
                             std::ranges::none_of(item->components, [](const EventComponent& component) {
                               return component.rangeThisAndFuture;
                             });
        entry.kind = bounded ? CalendarFileIndex::Kind::events : CalendarFileIndex::Kind::series;
        if (bounded) {
          entry.start = item->components.front().start;
          entry.end = item->components.front().end;
          for (const EventComponent& component : item->components) {
            Date first = component.start, last = component.end;
            if (component.kind == Kind::master) {
              if (component.finite && !component.finite->empty()) {
                first = std::min(first, component.finite->front().start);
                last = std::max(last, component.lastEnd.value_or(last));
              } else {
                last = Date::distantFuture();
              }
            }
            entry.start = std::min(entry.start, first);
            entry.end = std::max(entry.end, last);
          }
          entry.uid = item->uid;
        }
      }
      files.emplace_hint(files.end(), name, std::move(entry));
    }
  }
  try {
    writeFileAtomically(options_.indexFile, index.encode());
  } catch (const std::exception& error) {
    logger_.notice("Calendar file index could not be written: {}", priv(error.what()));
  }
}

void CalendarStore::Impl::reindex(const std::string& calendar, const std::string& fileName) {
  Folder* folder = folderNamed(calendar);
  if (folder == nullptr) {
    return;
  }
  const auto signature = Ical::signatureOf(folder->path / fileName);
  if (signature) {
    folder->items[fileName] = readItem(*folder, fileName, *signature);
  } else {
    folder->items.erase(fileName);
  }
  folder->spansValid = false;
  assignIdentifiers();
}

void CalendarStore::Impl::sortFolders() {
  std::sort(folders_.begin(), folders_.end(), [](const Folder& a, const Folder& b) {
    const int orderA = a.orderValue.value_or(std::numeric_limits<int>::max());
    const int orderB = b.orderValue.value_or(std::numeric_limits<int>::max());
    const std::string titleA = Ical::lowercased(a.calendar.title), titleB = Ical::lowercased(b.calendar.title);
    return std::tie(orderA, titleA, a.calendar.calendarIdentifier) <
           std::tie(orderB, titleB, b.calendar.calendarIdentifier);
  });
  for (std::size_t index = 0; index < folders_.size(); ++index) {
    folders_[index].calendar.order = static_cast<int>(index);
    for (auto& [name, item] : folders_[index].items) {
      item->calendar = folders_[index].calendar.calendarIdentifier;
    }
  }
}

void CalendarStore::Impl::assignIdentifiers() {
  byIdentifier_.clear();
  std::size_t itemCount = 0;
  for (const Folder& folder : folders_) {
    itemCount += folder.items.size();
  }
  byIdentifier_.reserve(itemCount);
  for (Folder& folder : folders_) {
    std::unordered_set<std::string_view> uidsHere;  // the items' own UIDs, which outlive it
    uidsHere.reserve(folder.items.size());
    for (auto& [name, item] : folder.items) {
      item->eventIdentifier.clear();
      item->duplicateUid = false;
      std::erase_if(item->problems, [](const StoreProblem& p) { return p.kind == StoreProblem::Kind::duplicateUid; });
      if (item->state != CalendarItem::State::events || item->uid.empty()) {
        continue;
      }
      if (!uidsHere.insert(item->uid).second) {
        item->duplicateUid = true;
        item->problems.push_back(StoreProblem{item->itemIdentifier(), StoreProblem::Kind::duplicateUid,
                                              "Another file of the calendar has the same UID."});
        continue;
      }
      const bool uidTaken = byIdentifier_.contains(item->uid);
      item->eventIdentifier = uidTaken ? folder.calendar.calendarIdentifier + "/" + item->uid : item->uid;
      byIdentifier_.emplace(item->eventIdentifier, Location{folder.calendar.calendarIdentifier, name});
    }
  }
}

CalendarStore::Impl::Folder* CalendarStore::Impl::folderNamed(std::string_view name) {
  for (Folder& folder : folders_) {
    if (folder.calendar.calendarIdentifier == name) {
      return &folder;
    }
  }
  return nullptr;
}

CalendarItem* CalendarStore::Impl::itemAt(std::string_view calendar, std::string_view fileName) {
  Folder* folder = folderNamed(calendar);
  if (folder == nullptr) {
    return nullptr;
  }
  const auto found = folder->items.find(std::string(fileName));
  return found == folder->items.end() ? nullptr : found->second.get();
}

void CalendarStore::Impl::buildSpans(Folder& folder) {
  if (folder.spansValid) {
    return;
  }
  folder.spans.clear();
  folder.masters.clear();
  folder.longestSpan = 0;
  for (const auto& [name, item] : folder.items) {
    if (item->state != CalendarItem::State::events) {
      continue;
    }
    for (std::size_t index = 0; index < item->components.size(); ++index) {
      const EventComponent& component = item->components[index];
      if (component.kind == Kind::master) {
        folder.masters.emplace_back(item.get(), index);
      } else {
        folder.spans.push_back(Span{component.start, component.end, item.get(), index});
        folder.longestSpan = std::max(folder.longestSpan, component.end.timeIntervalSince(component.start));
      }
    }
  }
  std::sort(folder.spans.begin(), folder.spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  folder.spansValid = true;
}

}  // namespace Platform
