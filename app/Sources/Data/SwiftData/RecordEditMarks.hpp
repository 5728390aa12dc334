#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Base/Date.hpp"

namespace Vorna {

// The records changed on this computer that the cloud has not shown back yet, each with the stamp
// of its last edit here ("project", "area", "section", "tag" and "task" by id). A mark is set by
// every save of the user's, also while sync is off or the session has ended, and goes only when
// the cloud holds a copy stamped as late or later: this edit's own copy, or a later edit made
// elsewhere. A write still on its way keeps it, and so does a later save while it is on its way.
// Beside them it keeps the stamp of the latest cloud copy of each record heard here, so that an
// edit made after seeing a copy is stamped after it whatever this computer's clock says. Kept
// beside the store file while there are any (a store in memory keeps them in memory), so a quit
// keeps them; each change adds a line to the file, so an edit costs the same however many records
// are marked.
class RecordEditMarks {
 public:
  // No file: the marks live as long as this object.
  explicit RecordEditMarks(std::filesystem::path file = {});

  // An edit made here at `now`: its stamp, microsecond-exact as the cloud keeps it, and always after
  // the record's earlier mark (two edits in one tick stay ordered) and after the latest copy heard
  // here. A copy stamped later than this clock reads came from a computer whose clock runs ahead,
  // or this clock was set back since: the user edits what that copy shows, so the edit is the later
  // one and must not lose to it.
  Platform::Date edited(std::string_view kind, std::string_view id, Platform::Date now);
  // Copies of the kind's records heard from the cloud (pulled or from a listener), by id with the
  // stamps they carry: the next edit or deletion of each here is stamped after it.
  void heard(std::string_view kind, const std::map<std::string, Platform::Date>& stamps);
  // An edit that carries its own stamp (a task's `updatedAt`): remembered as it is.
  void editedAt(std::string_view kind, std::string_view id, Platform::Date stamp);
  // The stamp of the record's edit the cloud has not shown back, if any.
  std::optional<Platform::Date> stamp(std::string_view kind, std::string_view id) const;
  // The stamp of the latest cloud copy of the record heard here, if any.
  std::optional<Platform::Date> heardStamp(std::string_view kind, std::string_view id) const;
  // The cloud holds a copy stamped `cloud` (none: a copy without a stamp, the oldest). True when
  // the edit here is later and must stay and be sent; otherwise the mark goes.
  bool keepsOver(std::string_view kind, std::string_view id, std::optional<Platform::Date> cloud);
  void forget(std::string_view kind, std::string_view id);
  // The cloud holds the copy stored here, or a later one: the record's edit mark goes (its copy
  // heard stays).
  void taken(std::string_view kind, std::string_view id);
  // A deletion made here at `now` (stamped, as an edit is, after the record's mark and the copy
  // heard here, and never before a deletion of it already remembered): the edit mark goes, and the deletion is remembered, unsent until the cloud has
  // dropped the record, and then as one the cloud took, until a copy edited after it comes. A
  // copy older than the deletion is not applied, and a pull deletes it from the cloud again
  // instead of bringing the record back: an edit held back on its way elsewhere can reach the
  // cloud after the deletion.
  // Returns the deletion's stamp.
  Platform::Date deleted(std::string_view kind, std::string_view id, Platform::Date now);
  // The record's deletion made here, unsent or taken.
  std::optional<Platform::Date> deletion(std::string_view kind, std::string_view id) const;
  // Whether the record was deleted here no earlier than a copy edited at `copy` (none: the
  // oldest), so that the copy is not applied: a deletion here before the copy loses to it.
  bool deletedSince(std::string_view kind, std::string_view id, const std::optional<Platform::Date>& copy) const;
  // The cloud has dropped the record: its deletion is no longer unsent.
  void deletionTaken(std::string_view kind, std::string_view id);
  // A copy edited after the deletion came: the deletion is forgotten.
  void forgetDeletion(std::string_view kind, std::string_view id);
  // The ids of the kind's deletions the cloud has not taken yet.
  std::vector<std::string> deletions(std::string_view kind) const;
  // The kind's deletions the cloud took, by record id with their stamps.
  std::map<std::string, Platform::Date> takenDeletions(std::string_view kind) const;
  // The cloud keeps deletions of the kind's records (by id, with the stamps its deletion documents
  // hold): a deletion the cloud took here stamped no later goes, its protection now the cloud's
  // document, and the kind keeps the latest stamp so let go (`prunedUpTo`). One write for them all;
  // the number that went.
  std::size_t deletionsKept(std::string_view kind, const std::map<std::string, Platform::Date>& kept);
  // The latest stamp of the kind's deletions let go for the cloud's documents. A copy of a record
  // neither held nor marked here stamped no later (or without a stamp) may be an edit older than
  // one of them that landed late, and is weighed against the cloud's deletion document; a later
  // copy cannot be.
  std::optional<Platform::Date> prunedUpTo(std::string_view kind) const;
  void clear();
  // The edits and deletions not shown back yet (the copies heard, the deletions the cloud took and
  // the stamps of those let go are not counted).
  std::size_t count() const;

  // A step that may still be taken back (an undo group of the store): while it is open, the first
  // change of each edit or deletion mark made by the task running it (as `stepOf` names the step
  // of the calling task) keeps the mark as it was before. A step that fails puts those back, so
  // a save the store took back marks nothing; one that ends keeps what it marked.
  void readStepWith(std::function<std::optional<std::uint64_t>()> stepOf);
  void beginStep(std::uint64_t step);
  void endStep(std::uint64_t step, bool takenBack);

  // While one is held, changes stay in memory and are written once the last hold ends, so a step
  // that marks many records one after another (an import's uploads) writes the file once.
  class SavesHeld {
   public:
    explicit SavesHeld(RecordEditMarks& marks);
    ~SavesHeld();
    SavesHeld(const SavesHeld&) = delete;
    SavesHeld& operator=(const SavesHeld&) = delete;

   private:
    RecordEditMarks& marks_;
  };

 private:
  // An unsent deletion's kind is "deleted <kind>", a deletion the cloud took "gone <kind>", a copy
  // heard "copy <kind>", and the latest deletion let go for the cloud's "pruned <kind>" (id "").
  using Key = std::pair<std::string, std::string>;
  // Microseconds: `now`, or just after the record's mark or the copy heard if either is as late.
  // Under the lock.
  std::int64_t stampAfterCopies(std::string_view kind, std::string_view id, Platform::Date now) const;
  // The record's deletion the cloud took goes: it was saved or deleted here again. Under the lock.
  void forgetTakenDeletion(std::string_view kind, std::string_view id);
  // Keeps the mark of `key` as it was before the open step of the calling task, once per step.
  // Under the lock; copies heard are no edit of a step and are never put back.
  void beforeChange(const Key& key);
  // Writes the changes of `changed_` (under the lock): each as a line added to the file, or the
  // whole file again once it holds more lines than marks.
  void save() const;
  void changed(Key key) const { changed_.push_back(std::move(key)); }

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::map<Key, std::int64_t, std::less<>> marks_;  // microseconds since 1970
  mutable std::vector<Key> changed_;  // since the last write
  mutable std::size_t fileLines_ = 0;
  mutable bool fileIsWhole_ = false;  // the file ends with a whole line this object wrote or read
  int holds_ = 0;
  std::function<std::optional<std::uint64_t>()> stepOf_;
  std::map<std::uint64_t, std::map<Key, std::optional<std::int64_t>>> steps_;  // the marks before each open step
};

}  // namespace Vorna
