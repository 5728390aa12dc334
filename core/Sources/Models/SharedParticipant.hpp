#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "core/Sources/Models/Participant.hpp"

namespace ZelCore {

// An organizer or creator of an event, or none, as a value that reads like an optional participant.
// Every occurrence of a series names the series' organizer, so copies share one immutable
// participant instead of each holding its own; a change assigns a new participant.
class SharedParticipant {
 public:
  SharedParticipant() = default;
  SharedParticipant(std::nullopt_t) {}  // NOLINT: implicit by design
  SharedParticipant(Participant participant)  // NOLINT: implicit by design
      : participant_(std::make_shared<const Participant>(std::move(participant))) {}
  SharedParticipant(std::optional<Participant> participant)  // NOLINT: implicit by design
      : participant_(participant ? std::make_shared<const Participant>(std::move(*participant)) : nullptr) {}

  bool has_value() const { return participant_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const Participant& operator*() const { return *participant_; }
  const Participant* operator->() const { return participant_.get(); }
  // The participant; std::bad_optional_access without one, as an empty optional would.
  const Participant& value() const {
    if (!participant_) throw std::bad_optional_access();
    return *participant_;
  }
  Participant value_or(Participant fallback) const { return participant_ ? *participant_ : std::move(fallback); }
  void reset() { participant_.reset(); }

  // The same as an optional participant (a copy of the participant).
  operator std::optional<Participant>() const {  // NOLINT: implicit by design
    return participant_ ? std::optional<Participant>(*participant_) : std::nullopt;
  }

  friend bool operator==(const SharedParticipant& a, const SharedParticipant& b) {
    return a.participant_ == b.participant_ || (a.participant_ && b.participant_ && *a.participant_ == *b.participant_);
  }
  // Against the plain forms as an optional compares, none equal to none; without these the
  // optional's own comparison with a value would be chosen and find none unequal to none.
  friend bool operator==(const SharedParticipant& a, const std::optional<Participant>& b) {
    return a.participant_ ? b && *a.participant_ == *b : !b;
  }
  friend bool operator==(const SharedParticipant& a, std::nullopt_t) { return !a.participant_; }
  friend bool operator==(const SharedParticipant& a, const Participant& b) {
    return a.participant_ && *a.participant_ == b;
  }

 private:
  std::shared_ptr<const Participant> participant_;
};

}  // namespace ZelCore
