/*
 * Keeps the state of the prompt, where the first accepted answer is final.
 */
#include "app/Sources/Intents/AddTaskPromptFeature.hpp"

#include "platform/Base/Text.hpp"
#include "platform/Feature/Cases.hpp"

namespace Vorna {

bool AddTaskPromptFeature::State::canAdd() const {
  return !Platform::Text::trimmingWhitespaceAndNewlines(title).empty();
}

AddTaskPromptFeature::Effect AddTaskPromptFeature::reduce(State& state, const Action& action) const {
  // An Add that arrives after Cancel leaves `submitted` empty.
  if (state.answered()) return {};
  std::visit(Platform::overloaded{
                 [&](const TitleChanged& changed) { state.title = changed.title; },
                 [&](const AddTapped&) {
                   // Return in the title field sends AddTapped even when the button is disabled,
                   // so blank titles are stopped here.
                   if (state.canAdd()) state.submitted = state.title;
                 },
                 [&](const CancelTapped&) { state.cancelled = true; },
             },
             action);
  return {};
}

}  // namespace Vorna
