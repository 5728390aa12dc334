/*
 * Picks a few prompts from a constant catalogue and shows them as chips. The constructor seeds a
 * generator, draws once into visibleActions_ and builds the chips from that result, so the choice
 * stays the same for the life of the bar. A tap travels from the chips through a small lambda to
 * the callback in the props.
 */
#include "app/Sources/Intelligence/QuickActionsBar.hpp"

#include <algorithm>

#include "app/Sources/Intelligence/ActionsChips.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"

namespace Vorna {

namespace UI = Platform::UI;

// The apostrophes are U+2019, the dash of "45–60" U+2013, every hyphen U+2011.
const std::array<QuickActionsBar::QuickAction, 15> QuickActionsBar::allActions{{
    {"Plan my day", "Plan my day around my calendar and tasks. Include short breaks."},
    {"What\u2019s on today?", "What meetings and tasks do I have today?"},
    {"Find focus time", "Find a 45\u201360 minute focus block tomorrow morning."},
    {"Reschedule afternoon", "Move my afternoon tasks to free time this week."},
    {"Prep next week", "Help me plan next week\u2019s top priorities."},
    {"Exercise time", "Find three options this week for a 45\u2011minute workout in the evening."},
    {"Overdue catch\u2011up", "Show overdue tasks and suggest when to do them."},
    {"Add travel buffers", "Add travel time around today\u2019s meetings."},
    {"Morning routine", "Schedule a simple morning routine tomorrow."},
    {"Follow\u2011ups", "List people I owe follow\u2011ups and suggest blocks to do them."},
    {"Lunch slots", "Find lunch slots this week between 12:00 and 13:30."},
    {"Evening review", "Set a 10\u2011minute daily review at 6 pm this week."},
    {"Declutter calendar", "Identify low\u2011value meetings I could skip or shorten."},
    {"Weekend plan", "Plan my weekend chores and errands."},
    {"Move missed tasks", "Reschedule anything I missed today to the best times."},
}};

// Works on a copy of the catalogue, which is constant and shared by all bars. The generator is
// taken by reference and advances, so a second call with the same one continues its sequence
// instead of repeating the draw.
std::vector<ParsedMessageContent::Action> QuickActionsBar::draw(std::mt19937_64& generator) {
  std::vector<QuickAction> deck(allActions.begin(), allActions.end());
  // Shuffling the whole deck and taking its front rules out picking an entry twice, with no retry
  // loop. The order for a given seed depends on the standard library, so a known set holds only
  // within one implementation.
  std::shuffle(deck.begin(), deck.end(), generator);
  std::vector<ParsedMessageContent::Action> picked;
  // Stays in bounds because shown, 4, is below the catalogue's 15; raising it past the catalogue
  // size would read beyond the deck.
  for (std::size_t index = 0; index < shown; ++index) {
    // The views are copied into strings that the actions own.
    picked.push_back({std::string(deck[index].title), std::string(deck[index].prompt)});
  }
  return picked;
}

QuickActionsBar::QuickActionsBar(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // Tests whether a seed is present, not its value, so a seed of 0 is used as given.
  std::mt19937_64 generator(props_.seed ? *props_.seed : std::random_device{}());
  // Drawn before the layout is built, since the chips take their actions from this member.
  visibleActions_ = draw(generator);
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                             control(chips_, ActionsChips::Props{.actions = visibleActions_, .onTap = [this](const std::string& prompt) {
                                       // An empty callback makes the tap do nothing.
                                       if (props_.onTap) props_.onTap(prompt);
                                     }})));
}

}  // namespace Vorna
