#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Cloud/Registration.hpp"

namespace Vorna {

// The registrations of one group of snapshot listeners, and whether the group is being attached.
// A group is attached at most once until detachAll() ends it: the next attach then works for the
// next user. An attach that overlaps a detachAll() ends the listeners it gathered itself.
class FirestoreListenerStore {
 public:
  // An attach may begin: nothing is attached and no attach runs. Gives the ticket to finish with.
  std::optional<std::uint64_t> beginAttaching();
  // Keeps `registrations` (unless a detachAll() came since the ticket, which ends them) and clears
  // the attaching mark.
  void finishAttaching(std::uint64_t ticket, std::vector<Platform::Cloud::Registration> registrations);
  // Clears the attaching mark and keeps nothing.
  void failAttaching(std::uint64_t ticket);
  // Ends every listener of the group; returns once none of their callbacks runs any more.
  void detachAll();

  bool isAttaching() const;
  std::size_t registrationCount() const;

 private:
  mutable std::mutex mutex_;
  bool isAttaching_ = false;
  std::uint64_t generation_ = 0;
  std::vector<Platform::Cloud::Registration> registrations_;
};

}  // namespace Vorna
