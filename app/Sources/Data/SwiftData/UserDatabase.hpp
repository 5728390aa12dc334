#pragma once

#include <functional>

#include "app/Sources/Data/Models/UserInfo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Log/LoggerFwd.hpp"

namespace Vorna {

// The user's record, kept in step in the local store, the shared key "userInfo" and the user's
// cloud document; and the sign-out wipe of every local record. Keeps no state.
class UserDatabase {
 public:
  const Platform::Logger logger{"UserDatabase"};

  // No record stored or published holds a recovery code: every operation below drops it (the code
  // lives in the keyring, and the cloud upload seals the one the auth manager holds).
  //
  // The stored record — the one the store actor keeps when several are stored (the signed-in
  // user's, merged) — published into "userInfo". With none stored, a first-run record (e-mail of
  // "authState", nothing completed) is stored and returned without publishing.
  [[nodiscard]] Platform::Async<UserInfo> loadUserInfo() const;
  // Updates the stored record with the same id (marked changed), uploads it, then publishes it.
  [[nodiscard]] Platform::Async<void> saveUserInfo(UserInfo info) const;
  // loadUserInfo, `change`, then saveUserInfo of the changed record; the read and the write of a
  // stored record share one turn of the store actor.
  [[nodiscard]] Platform::Async<void> changeUserInfo(std::function<void(UserInfo&)> change) const;
  // Updates the stored record (or stores this one when none is), uploads, publishes. Never fails:
  // a failure is logged.
  [[nodiscard]] Platform::Async<void> upsertUserInfo(UserInfo info) const;
  // The record from the cloud: stored (inserted when none is stored, pending until the next save),
  // published; nothing is uploaded.
  [[nodiscard]] Platform::Async<void> applyRemoteUserInfo(UserInfo info) const;
  // Removes every stored record (pending until the next save) and resets "userInfo".
  [[nodiscard]] Platform::Async<void> deleteUserInfo() const;
  // The sign-out wipe: the pending reminders of the tasks, then tasks, projects ("allProjects"
  // keeps the three built-in lists), sections, areas, the user record, streak data and tags, each
  // with its shared key; then the user's files: the last export, the assistant's thread and
  // memory, the cached profiles of other people, the calendars list, colours and default event
  // notifications, the image cache, and the event cache with "allEvents" and the up-next file.
  // Every step runs even when an earlier one failed (each failure is logged); the store is saved
  // after its steps, then rebuilt without its free space and its log emptied, so no deleted
  // record stays readable; a failure of any step leaves a warning. The cloud, the keychain, the
  // settings and store copies moved aside by recovery are left alone. Never fails.
  [[nodiscard]] Platform::Async<void> deleteAllLocalData() const;
  // Steps the wipes share. Removes the pending reminders of every task, cached or stored (the
  // cached ones even when the store cannot be read, which then throws).
  [[nodiscard]] static Platform::Async<void> removeStoredTaskReminders();
  // "allProjects" after the projects are deleted: the three built-in lists, which are no record of
  // the user and which every read gives.
  static void publishBuiltInProjectsOnly();
  // Grants the "betaTester" badge to a test installation of the app store. Linux has no app-store
  // receipt, so no installation is one and the record is never touched. Never fails.
  [[nodiscard]] Platform::Async<void> updateBadges() const;
  // Sets memberSince in the stored record (marked changed) and in "userInfo".
  [[nodiscard]] Platform::Async<void> updateMemberSince(Platform::Date date) const;

  // Start the two operations above in tasks of their own and return at once.
  void deleteAllLocalDataInBackground() const;
  void updateBadgesInBackground() const;
};

}  // namespace Vorna
