/*
 * Keeps tags, the streak, daily progress and user profiles, as closures that run executes with the
 * model context. Tags are found by id, daily progress by calendar day, and the streak as the first
 * record stored. Profiles may be several: fetchOrCreateUserInfo and changeUserInfo read the
 * signed-in id first, then fold the stored profiles into one inside the closure before they use
 * it. Edits are made to a local record, which change passes back to the context.
 */
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/AuthState.hpp"
#include "app/Sources/Data/Models/DailyProgressHistoryPolicy.hpp"
#include "app/Sources/Data/SwiftData/SDDailyProgress.hpp"
#include "app/Sources/Data/SwiftData/SDStreak.hpp"
#include "app/Sources/Data/SwiftData/SDUserInfo.hpp"
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Shared/Shared.hpp"

#include <algorithm>
#include <utility>

namespace Vorna {

using Platform::FetchDescriptor;
using Platform::Property;

namespace {

// Taking the vector by value lets a fetch result be passed straight in and its front moved out.
// Which record is first depends on the fetch: without a sort key it is the store's order.
template <class Record>
std::optional<Record> first(std::vector<Record> records) {
  if (records.empty()) return std::nullopt;
  return std::move(records.front());
}

// --- tags ----------------------------------------------------------------------------------------

FetchDescriptor<SDUserTag> tagsByCreation(Platform::Predicate predicate) {
  // Oldest first, so where two tags share an id, look-ups, updates and deletions take the older
  // one.
  return FetchDescriptor<SDUserTag>(std::move(predicate), {{"createdAt", Platform::SortOrder::forward}});
}

// --- daily progress ------------------------------------------------------------------------------

// The stored records of the calendar day that holds `date`: from its start to the start of the
// next day by calendar arithmetic (days of 23 or 25 hours included).
Platform::Predicate dayWindow(Platform::Date date) {
  const auto calendar = Platform::Calendar::current();
  const auto start = calendar.startOfDay(date);
  // The fixed 86400 seconds serve only when the calendar yields no date. On a 23-hour day they
  // would end the window at 01:00 of the next day instead of midnight.
  const auto end = calendar.dateByAdding(Platform::CalendarComponent::day, 1, start)
                       .value_or(Platform::Date(start.timeIntervalSinceReferenceDate() + 86400.0));
  // The end is excluded: a record dated exactly at the next midnight belongs to the next day
  // alone.
  return Property("date") >= start && Property("date") < end;
}

// --- user profiles -------------------------------------------------------------------------------

// The id of the user signed in on this device, if any.
std::optional<std::string> signedInUserID() {
  const auto auth = Platform::Shared(SharedKeys::authState).value();
  // An auth state with an empty id counts as nobody signed in. Passed on, the empty id would match
  // a stored profile of no account and make that one the keeper.
  if (!auth || auth->user.id.empty()) return std::nullopt;
  return auth->user.id;
}

// Several stored profiles become the one that keeps its id: the signed-in user's, else the earliest
// member's. The id is never minted anew: it keys the user's recovery code and cloud document.
// The kept profile takes the first non-empty e-mail, user name and nickname, the earliest
// member-since date, every badge (one set anywhere stays set) and the highest completed count.
std::size_t keeperIndex(const std::vector<UserInfo>& profiles, const std::optional<std::string>& signedIn) {
  // Needs at least one profile, since the result is used as an index and an empty list would still
  // give 0. A signed-in id that no profile carries falls through to the choice by date.
  if (signedIn) {
    for (std::size_t i = 0; i < profiles.size(); ++i) {
      if (profiles[i].id == *signedIn) return i;
    }
  }
  std::size_t earliest = 0;
  for (std::size_t i = 1; i < profiles.size(); ++i) {
    // The comparison is strict, so of two profiles with the same date the one earlier in the list
    // is kept.
    if (profiles[i].memberSince < profiles[earliest].memberSince) earliest = i;
  }
  return earliest;
}

UserInfo merged(const std::vector<UserInfo>& profiles, std::size_t keeper) {
  UserInfo result = profiles[keeper];
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    if (i == keeper) continue;
    const auto& other = profiles[i];
    // Only empty fields are filled, so the keeper's own values win, then those of the others in
    // list order. With an empty e-mail in the keeper and in the next profile, the third one's is
    // taken.
    if (result.email.empty()) result.email = other.email;
    if (result.userName.empty()) result.userName = other.userName;
    if (result.nickname.empty()) result.nickname = other.nickname;
    result.memberSince = std::min(result.memberSince, other.memberSince);
    if (other.badges) {
      // A keeper without badges gets an empty set first, so that the others' badges have a place
      // to go.
      if (!result.badges) result.badges.emplace();
      // The or can turn a badge on but never off: true in the keeper and false in the other stays
      // true.
      for (const auto& [badge, earned] : *other.badges) (*result.badges)[badge] = (*result.badges)[badge] || earned;
    }
    if (other.completedTasks) {
      // The greater count, not the sum, which would count tasks known to both profiles twice: 12
      // and 9 give 12. A keeper with no count takes the other's, and if none has one it stays
      // unset.
      result.completedTasks = std::max(result.completedTasks.value_or(0), *other.completedTasks);
    }
  }
  result.hadChanges = true;
  return result;
}

}  // namespace

// --- tags ----------------------------------------------------------------------------------------

Platform::Async<void> ModelActorDatabase::addTag(ZelCore::UserTag tag) {
  return run([tag = std::move(tag)](Platform::ModelContext& context) {
    auto record = SDUserTag::initFromUserTag(tag);
    context.insert(record);
    context.save();
  });
}

Platform::Async<std::optional<ZelCore::UserTag>> ModelActorDatabase::fetchTag(std::string id) {
  return run([id = std::move(id)](Platform::ModelContext& context) -> std::optional<ZelCore::UserTag> {
    auto record = first(context.fetch(tagsByCreation(Property("id") == id)));
    if (!record) return std::nullopt;
    return record->toUserTag();
  });
}

Platform::Async<std::vector<ZelCore::UserTag>> ModelActorDatabase::fetchTags(Platform::Predicate filter) {
  // Tags come back in order of creation, with an empty vector when the filter matches none.
  return run([filter = std::move(filter)](Platform::ModelContext& context) {
    std::vector<ZelCore::UserTag> tags;
    for (const auto& record : context.fetch(tagsByCreation(filter))) tags.push_back(record.toUserTag());
    return tags;
  });
}

Platform::Async<void> ModelActorDatabase::updateTag(ZelCore::UserTag tag, bool hadChanges) {
  return run([tag = std::move(tag), hadChanges](Platform::ModelContext& context) {
    auto record = first(context.fetch(tagsByCreation(Property("id") == tag.id)));
    // An unknown tag ends the turn without a save; nothing is inserted in its place.
    if (!record) return;
    record->update(tag);
    record->hadChanges = hadChanges;
    context.change(*record);
    context.save();
  });
}

// An id that is not stored is ignored, and no save is called here.
Platform::Async<void> ModelActorDatabase::deleteTag(std::string id) {
  return run([id = std::move(id)](Platform::ModelContext& context) {
    if (auto record = first(context.fetch(tagsByCreation(Property("id") == id)))) context.remove(*record);
  });
}

// --- streak --------------------------------------------------------------------------------------

// Read and, on an empty store, creation happen in one turn: two readers cannot both create one.
Platform::Async<Streak> ModelActorDatabase::fetchStreak() {
  return run([](Platform::ModelContext& context) {
    if (auto record = first(context.fetch<SDStreak>())) return record->toStreak();
    Streak fresh(Platform::UUID().uuidString(), 0, 0, std::nullopt, 1);
    auto record = SDStreak::initFromStreak(fresh);
    context.insert(record);
    context.save();
    // The caller gets the value just stored, id included, so the next read returns the same streak
    // instead of making another.
    return fresh;
  });
}

// Writes over the first stored streak without comparing ids. On an empty store nothing is written;
// creating one is left to fetchStreak and addStreak.
Platform::Async<void> ModelActorDatabase::updateStreak(Streak streak) {
  return run([streak = std::move(streak)](Platform::ModelContext& context) {
    auto record = first(context.fetch<SDStreak>());
    if (!record) return;
    record->update(streak);
    context.change(*record);
    context.save();
  });
}

// Inserts without looking for a stored streak. With several present, the single-streak methods
// work on the first, and deleteAllStreaks clears them all.
Platform::Async<void> ModelActorDatabase::addStreak(Streak streak) {
  return run([streak = std::move(streak)](Platform::ModelContext& context) {
    auto record = SDStreak::initFromStreak(streak);
    context.insert(record);
    context.save();
  });
}

Platform::Async<void> ModelActorDatabase::deleteStreak() {
  return run([](Platform::ModelContext& context) {
    auto record = first(context.fetch<SDStreak>());
    if (!record) return;
    context.remove(*record);
    context.save();
  });
}

Platform::Async<void> ModelActorDatabase::deleteAllStreaks() {
  return run([](Platform::ModelContext& context) {
    // The loop walks the fetched result, which is held until the loop ends, and one save
    // afterwards covers all the removals.
    for (const auto& record : context.fetch<SDStreak>()) context.remove(record);
    context.save();
  });
}

// --- daily progress ------------------------------------------------------------------------------

Platform::Async<std::optional<DailyProgress>> ModelActorDatabase::fetchDailyProgress(Platform::Date date) {
  // Any time of the day finds that day's record, as dayWindow widens the date to the whole day.
  return run([date](Platform::ModelContext& context) -> std::optional<DailyProgress> {
    auto record = first(context.fetch(FetchDescriptor<SDDailyProgress>(dayWindow(date))));
    if (!record) return std::nullopt;
    return record->toDailyProgress();
  });
}

Platform::Async<void> ModelActorDatabase::updateDailyProgress(DailyProgress progress) {
  return run([progress = std::move(progress)](Platform::ModelContext& context) {
    // The record is found by the day of progress.date, not by an id, so a progress whose date was
    // moved to another day would write to that day's record. A day without a record is left
    // without one.
    auto record = first(context.fetch(FetchDescriptor<SDDailyProgress>(dayWindow(progress.date))));
    if (!record) return;
    record->update(progress);
    context.change(*record);
    context.save();
  });
}

// Does not check whether the day already has a record. The single-day methods work with one record
// a day, so callers should look with fetchDailyProgress first.
Platform::Async<void> ModelActorDatabase::addDailyProgress(DailyProgress progress) {
  return run([progress = std::move(progress)](Platform::ModelContext& context) {
    auto record = SDDailyProgress::initFromDailyProgress(progress);
    context.insert(record);
    context.save();
  });
}

Platform::Async<std::vector<DailyProgress>> ModelActorDatabase::fetchDailyProgressHistory(std::int64_t days) {
  return run([days](Platform::ModelContext& context) {
    const auto calendar = Platform::Calendar::current();
    const auto today = calendar.startOfDay(Platform::Date::now());
    const auto count = DailyProgressHistoryPolicy::clampedDays(days);
    // Today counts as one of the days, hence 1 - count: for 7 days the range starts 6 days before
    // today. The offset comes from the clamped count, not from the caller's number.
    const auto startDay = calendar.dateByAdding(Platform::CalendarComponent::day, static_cast<int>(1 - count), today)
                              .value_or(today);
    const auto records = context.fetch(FetchDescriptor<SDDailyProgress>(
        Property("date") >= startDay && Property("date") <= today, {{"date", Platform::SortOrder::reverse}}));
    std::vector<DailyProgress> history;
    history.reserve(records.size());
    for (const auto& record : records) history.push_back(record.toDailyProgress());
    // The list goes in newest first, with the calendar that set the range, so both steps divide
    // time into days alike.
    return DailyProgressHistoryPolicy::normalized(history, calendar);
  });
}

// Takes any time within the day; a day without a record ends the turn without a save.
Platform::Async<void> ModelActorDatabase::deleteDailyProgress(Platform::Date date) {
  return run([date](Platform::ModelContext& context) {
    auto record = first(context.fetch(FetchDescriptor<SDDailyProgress>(dayWindow(date))));
    if (!record) return;
    context.remove(*record);
    context.save();
  });
}

Platform::Async<void> ModelActorDatabase::deleteAllDailyProgress() {
  return run([](Platform::ModelContext& context) {
    for (const auto& record : context.fetch<SDDailyProgress>()) context.remove(record);
    context.save();
  });
}

// --- user profiles -------------------------------------------------------------------------------

namespace {

// The record of the one stored profile, several merged (and the merge saved) first.
std::optional<SDUserInfo> keptUserInfo(Platform::ModelContext& context, const std::optional<std::string>& signedIn) {
  auto records = context.fetch<SDUserInfo>();
  // With no profile or just one there is nothing to merge, so the store is not written and
  // hadChanges stays as it was.
  if (records.size() <= 1) return first(std::move(records));

  std::vector<UserInfo> profiles;
  profiles.reserve(records.size());
  for (const auto& record : records) profiles.push_back(record.toUserInfo());
  // profiles was filled in the order of records, so the keeper's index is valid in both.
  // Reordering or filtering either one would remove or update the wrong record.
  const auto keeper = keeperIndex(profiles, signedIn);
  const auto kept = merged(profiles, keeper);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i != keeper) context.remove(records[i]);
  }
  records[keeper].update(kept);
  // Set on the record itself after update, so the merged profile counts as changed however update
  // treats the flag.
  records[keeper].hadChanges = true;
  context.change(records[keeper]);
  context.save();

  // Fetched again after the save, so callers work on the record as the store now holds it.
  return first(context.fetch<SDUserInfo>());
}

}  // namespace

Platform::Async<std::optional<UserInfo>> ModelActorDatabase::fetchOrCreateUserInfo() {
  // Read outside the actor's turn: the shared key's lock is never taken while the store works.
  const auto signedIn = signedInUserID();
  // Creates no profile: an empty store gives nullopt. Although a read, it can write, since several
  // stored profiles are merged and saved on the way.
  return run([signedIn](Platform::ModelContext& context) -> std::optional<UserInfo> {
    const auto record = keptUserInfo(context, signedIn);
    if (!record) return std::nullopt;
    return record->toUserInfo();
  });
}

Platform::Async<std::optional<ModelActorDatabase::UserInfoChange>> ModelActorDatabase::changeUserInfo(
    std::function<void(UserInfo&)> change) {
  const auto signedIn = signedInUserID();
  return run([signedIn, change = std::move(change)](Platform::ModelContext& context) -> std::optional<UserInfoChange> {
    auto record = keptUserInfo(context, signedIn);
    if (!record) return std::nullopt;
    auto before = record->toUserInfo();
    // Braces evaluate their items from left to right, so before is copied into the first member
    // and only then moved into the second. With the order reversed the copy would be taken from a
    // moved-from value.
    UserInfoChange result{before, std::move(before)};
    // Runs within the closure, between reading and saving, so the edit starts from the profile as
    // stored. If change throws, the record has not yet been updated.
    change(result.after);
    // Must be taken before update, or they would be the new values instead of the stored ones.
    auto stored = record->persistentValues();
    record->update(result.after);
    record->hadChanges = true;
    context.change(*record, std::move(stored));
    context.save();
    return result;
  });
}

Platform::Async<void> ModelActorDatabase::updateUserInfo(UserInfo info, bool hadChanges) {
  return run([info = std::move(info), hadChanges](Platform::ModelContext& context) {
    auto record = first(context.fetch(FetchDescriptor<SDUserInfo>(Property("id") == info.id)));
    // A folder's first start stores a profile of no account (no id): the account's profile takes
    // that record's place instead of being left out of the store.
    if (!record && !info.id.empty()) record = first(context.fetch(FetchDescriptor<SDUserInfo>(Property("id") == std::string())));
    if (record) {
      auto stored = record->persistentValues();
      record->update(info);
      record->hadChanges = hadChanges;
      context.change(*record, std::move(stored));
    }
    context.save();
  });
}

Platform::Async<void> ModelActorDatabase::addUserInfo(UserInfo info) {
  return run([info = std::move(info)](Platform::ModelContext& context) {
    auto record = SDUserInfo::initFromUserInfo(info);
    context.insert(record);
    context.save();
  });
}

// Returns the profiles as stored, without merging, so there may be several.
Platform::Async<std::vector<UserInfo>> ModelActorDatabase::fetchUserInfo() {
  return run([](Platform::ModelContext& context) {
    std::vector<UserInfo> profiles;
    for (const auto& record : context.fetch<SDUserInfo>()) profiles.push_back(record.toUserInfo());
    return profiles;
  });
}

Platform::Async<void> ModelActorDatabase::deleteUserInfo(std::string id) {
  return run([id = std::move(id)](Platform::ModelContext& context) {
    if (auto record = first(context.fetch(FetchDescriptor<SDUserInfo>(Property("id") == id)))) {
      context.remove(*record);
    }
  });
}

// Writes over the first profile in the store's order whatever its id, so info.id need not match.
// On an empty store no profile is added.
Platform::Async<void> ModelActorDatabase::updateFirstUserInfo(UserInfo info, bool hadChanges) {
  return run([info = std::move(info), hadChanges](Platform::ModelContext& context) {
    if (auto record = first(context.fetch<SDUserInfo>())) {
      record->update(info);
      record->hadChanges = hadChanges;
      context.change(*record);
    }
    context.save();
  });
}

}  // namespace Vorna
