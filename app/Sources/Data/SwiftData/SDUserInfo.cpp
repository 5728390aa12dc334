/*
 * Converts a user's profile between the in-memory UserInfo, the stored record and the storage
 * engine's column values. A profile enters through initFromUserInfo or update and leaves through
 * toUserInfo, while the engine writes it with persistentValues and rebuilds it with
 * fromPersistentValues or fromStoredRow. The schema, the written values and both readers match
 * columns by position, so a property added, removed or moved in one of them must change in the
 * others too.
 */
#include "app/Sources/Data/SwiftData/SDUserInfo.hpp"

#include <utility>

namespace Vorna::SDSchemaV1 {

using Platform::Date;

// `id_` is copied into `id` and then moved into `userID`. This is sound because members initialise
// in declaration order and `id` is declared before `userID`; swapping the two declarations would
// leave `id` built from a moved-from string.
SDUserInfo::SDUserInfo(std::map<std::string, bool> badges_, std::int64_t completedTasks_, std::string email_,
                       std::string id_, bool hadChanges_, Date memberSince_, std::string nickname_,
                       std::string userName_)
    : badges(std::move(badges_)),
      completedTasks(completedTasks_),
      email(std::move(email_)),
      hadChanges(hadChanges_),
      id(id_),
      memberSince(memberSince_),
      nickname(std::move(nickname_)),
      userID(std::move(id_)),
      userName(std::move(userName_)) {}

SDUserInfo SDUserInfo::initFromUserInfo(const UserInfo& info) {
  // The record has no absent state for badges or the count, so an absent map becomes an empty one
  // and an absent count becomes 0. The recovery code is not handed on.
  return SDUserInfo(info.badges.value_or(std::map<std::string, bool>{}), info.completedTasks.value_or(0), info.email,
                    info.id, info.hadChanges, info.memberSince, info.nickname, info.userName);
}

void SDUserInfo::update(const UserInfo& info) {
  badges = info.badges.value_or(std::map<std::string, bool>{});
  completedTasks = info.completedTasks.value_or(0);
  // Nickname and user name below have no such guard: an empty one overwrites the stored value.
  if (!info.email.empty()) email = info.email;
  // The incoming flag is ignored here, whereas initFromUserInfo copies it.
  hadChanges = false;
  memberSince = info.memberSince;
  nickname = info.nickname;
  // Both ids are written together to keep them equal. `persistentModelID` is left alone, so the
  // record keeps its identity even if the id differs.
  id = info.id;
  userID = info.id;
  userName = info.userName;
}

UserInfo SDUserInfo::toUserInfo() const {
  // Badges and count come back present even if the source lacked them: an absent count was stored
  // as 0 and returns as 0. `userID` is left out because it repeats `id`.
  return UserInfo(badges, completedTasks, email, hadChanges, id, memberSince, nickname, recoveryCode, userName);
}

const Platform::EntitySchema& SDUserInfo::entitySchema() {
  using Platform::PropertyType;
  // Built once, on the first call, and then shared by reference. Position in this list is the
  // column index used below: badges is 0, recoveryCode 7, userName 9.
  static const Platform::EntitySchema schema{"SDUserInfo",
                                             {
                                                 {"badges", PropertyType::textBoolMap, false, false},
                                                 {"completedTasks", PropertyType::integer, false, false},
                                                 {"email", PropertyType::text, false, false},
                                                 {"hadChanges", PropertyType::boolean, false, false},
                                                 {"id", PropertyType::text, false, true},
                                                 {"memberSince", PropertyType::date, false, false},
                                                 {"nickname", PropertyType::text, false, false},
                                                 {"recoveryCode", PropertyType::text, true, false},
                                                 {"userID", PropertyType::text, false, false},
                                                 {"userName", PropertyType::text, false, false},
                                             },
                                             {}};
  return schema;
}

Platform::RecordValues SDUserInfo::persistentValues() const {
  using Platform::persistentValue;
  return {persistentValue(badges),   persistentValue(completedTasks), persistentValue(email),
          persistentValue(hadChanges), persistentValue(id),           persistentValue(memberSince),
          persistentValue(nickname), persistentValue(recoveryCode),   persistentValue(userID),
          persistentValue(userName)};
}

SDUserInfo SDUserInfo::fromPersistentValues(const Platform::RecordValues& v) {
  using Platform::fromPersistentValue;
  // There is no default constructor, so the record starts from placeholders, and the assignments
  // below replace all ten stored properties. `userID` is read from its own column, not derived
  // from `id`.
  SDUserInfo r({}, 0, "", "", false, Date(), "", "");
  r.badges = fromPersistentValue<Platform::TextBoolMap>(v[0]);
  r.completedTasks = fromPersistentValue<std::int64_t>(v[1]);
  r.email = fromPersistentValue<std::string>(v[2]);
  r.hadChanges = fromPersistentValue<bool>(v[3]);
  r.id = fromPersistentValue<std::string>(v[4]);
  r.memberSince = fromPersistentValue<Date>(v[5]);
  r.nickname = fromPersistentValue<std::string>(v[6]);
  r.recoveryCode = fromPersistentValue<std::optional<std::string>>(v[7]);
  r.userID = fromPersistentValue<std::string>(v[8]);
  r.userName = fromPersistentValue<std::string>(v[9]);
  return r;
}

SDUserInfo SDUserInfo::fromStoredRow(Platform::RowReader& row) {
  SDUserInfo r({}, 0, "", "", false, Date(), "", "");
  // The arguments are filled in schema order, so two neighbours of the same type, such as `userID`
  // and `userName`, could be swapped without a compile error.
  row(r.badges, r.completedTasks, r.email, r.hadChanges, r.id, r.memberSince, r.nickname, r.recoveryCode, r.userID,
      r.userName);
  return r;
}

}  // namespace Vorna::SDSchemaV1
