/*
 * Drives the real attendees list view on a test stage and checks what it shows, what it reports
 * and how much of itself it rebuilds. The fixture supplies a sample meeting and props whose
 * callbacks only record what they were given. The view therefore never changes its own data: a
 * test edits its AttendeesList and hands it back through setProps, as an owner would. Several
 * tests then build a second view from the same values and require both to show the same, which
 * guards the partial updates against leaving stale parts behind. Layout and animation need
 * harness().settle() before they can be read.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/Planner/EventEditor/AttendeeRowView.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesListView.hpp"
#include "app/Sources/Planner/EventEditor/PressableRowView.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorViewTestSupport.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using ZelCore::Participant;
using ZelCore::ResponseStatus;

Participant attendee(std::string name, std::string email, ResponseStatus status, bool isSelf = false,
                     std::optional<std::string> comment = std::nullopt) {
  return Participant(std::nullopt, std::move(comment), std::move(name), std::move(email), isSelf, status);
}

// Hidden is the default because visibility matters only for the available calendars, which name it
// explicitly.
ParticipantCalendarAvailabilityState state(ParticipantCalendarAccessStatus access,
                                           ParticipantCalendarVisibility visibility = ParticipantCalendarVisibility::hidden) {
  ParticipantCalendarAvailabilityState s;
  s.accessStatus = access;
  s.visibility = visibility;
  return s;
}

// GoogleTest makes a new fixture for every test, so these records start empty each time. Within
// one test they add up across stages, and a test that loops has to clear what it compares.
struct AttendeesListViewTest : Platform::FeatureTest {
  std::vector<std::string> typed;
  std::vector<std::string> chosen;
  std::vector<std::string> removed;
  std::vector<std::string> toggled;
  // Holds the ids of the chosen times, not the texts on their buttons.
  std::vector<std::string> picked;
  int reconnects = 0;
  int avatarLoads = 0;
  // Keeps the history of focus changes, not just the current state; the last entry is the present
  // one.
  std::vector<bool> focus;

  // The five people cover the four replies and the availability states that change a row: the
  // user, one calendar shown, one hidden, one still loading and one unavailable. Bob has no name
  // and a mixed-case address, while his state is stored under the lower-case key.
  static AttendeesList meeting() {
    AttendeesList list;
    list.allowsAddingAttendees = true;
    list.allowsRemovingAttendees = true;
    list.attendees = {attendee("You", "me@x.org", ResponseStatus::accepted, true),
                      attendee("Ann Lee", "ann@x.org", ResponseStatus::accepted),
                      attendee("", "Bob@X.org", ResponseStatus::tentative, false, "Running late"),
                      attendee("Cy", "cy@x.org", ResponseStatus::declined),
                      attendee("Di", "di@x.org", ResponseStatus::needsAction)};
    list.availabilityStatesByEmail = {
        {"me@x.org", state(ParticipantCalendarAccessStatus::available, ParticipantCalendarVisibility::shown)},
        {"ann@x.org", state(ParticipantCalendarAccessStatus::available, ParticipantCalendarVisibility::shown)},
        {"bob@x.org", state(ParticipantCalendarAccessStatus::available, ParticipantCalendarVisibility::hidden)},
        {"cy@x.org", state(ParticipantCalendarAccessStatus::probing)},
        {"di@x.org", state(ParticipantCalendarAccessStatus::unavailable)}};
    // The times hang on the pinned date, so texts and pictures come out the same on any day. The
    // second slot starts a day after the first and also lasts half an hour, since 88200 is 86400
    // plus 1800.
    const Platform::Date soon = pinnedDate.addingTimeInterval(3600);
    list.availabilitySuggestions = {
        {soon, soon.addingTimeInterval(1800), ParticipantAvailabilitySuggestion::Reason::worksForEveryone},
        {soon.addingTimeInterval(86400), soon.addingTimeInterval(88200),
         ParticipantAvailabilitySuggestion::Reason::withinWorkingHours}};
    return list;
  }

  // The callbacks capture the fixture and only record. The user is the one person who may not be
  // removed, and Ann is the organizer, matched by the exact e-mail.
  AttendeesListView::Props props(AttendeesList list) {
    return {.list = std::move(list),
            .onSearchTextChanged = [this](const std::string& text) { typed.push_back(text); },
            .onSuggestionSelected = [this](const GooglePersonSuggestion& s) { chosen.push_back(s.email); },
            .onAvailabilitySuggestionSelected = [this](const ParticipantAvailabilitySuggestion& s) { picked.push_back(s.id()); },
            .onRemoveAttendee = [this](const Participant& p) { removed.push_back(p.email()); },
            .onToggleParticipantVisibility = [this](const Participant& p) { toggled.push_back(p.email()); },
            .canRemoveAttendee = [](const Participant& p) { return !p.isSelf(); },
            .isOrganizerAttendee = [](const Participant& p) { return p.email() == "ann@x.org"; },
            .onReconnectTapped = [this] { ++reconnects; },
            .onLoadAttendeeAvatars = [this] { ++avatarLoads; },
            .onSearchFocusChanged = [this](bool focused) { focus.push_back(focused); }};
  }

  static std::vector<AttendeeRowView*> rows(const AttendeesListView& view) {
    const auto found = view.area()->findChildren<AttendeeRowView*>();
    return {found.begin(), found.end()};
  }
  static AttendeeRowView& row(const AttendeesListView& view, const std::string& email) {
    for (auto* r : rows(view)) {
      if (r->props().attendee.email() == email) return *r;
    }
    throw std::runtime_error("no row for " + email);
  }
};

TEST_F(AttendeesListViewTest, RowsShowRepliesOrganizerCommentsAndEachAvailabilityState) {
  EditorStage stage;
  auto& view = stage.place(std::make_unique<AttendeesListView>(props(meeting())), {420, 480});
  // Placing the view must ask for the avatars exactly once, not once per row.
  EXPECT_EQ(avatarLoads, 1);
  ASSERT_EQ(rows(view).size(), 5U);
  EXPECT_EQ(row(view, "ann@x.org").lines(), (QStringList{"Ann Lee", "Organizer", "ann@x.org"}));
  EXPECT_EQ(row(view, "Bob@X.org").lines(), (QStringList{"Bob@X.org", "Running late"}));  // the e-mail is the name
  EXPECT_TRUE(row(view, "cy@x.org").lines().contains(
      QString::fromStdString(LocalizedStringKey("event_editor.participant_availability.loading").localizedText().value_or(""))));
  EXPECT_EQ(row(view, "me@x.org").eyeButton(), nullptr);  // the user's own calendar has no eye
  ASSERT_NE(row(view, "ann@x.org").eyeButton(), nullptr);
  EXPECT_EQ(*row(view, "ann@x.org").eyeButton()->props().icon, "eye");
  EXPECT_EQ(*row(view, "Bob@X.org").eyeButton()->props().icon, "eye.slash");
  // An unavailable calendar has no events to show or hide, so it gets no eye.
  EXPECT_EQ(row(view, "di@x.org").eyeButton(), nullptr);
  // The callback passes on the participant as stored, so the address arrives in its own spelling
  // although the availability is looked up in lower case.
  UI::Testing::click(*row(view, "Bob@X.org").eyeButton());
  EXPECT_EQ(toggled, std::vector<std::string>{"Bob@X.org"});
  // Only the beginning is compared, because the summary goes on with the rest of what the row
  // shows.
  EXPECT_TRUE(row(view, "ann@x.org").accessibleSummary().startsWith("Ann Lee, Accepted, organizer"));
}

TEST_F(AttendeesListViewTest, ARemovableRowOffersRemoveWhileHoveredOrFocusedAndGoesOnDelete) {
  EditorStage stage;
  auto& view = stage.place(std::make_unique<AttendeesListView>(props(meeting())), {420, 480});
  AttendeeRowView& ann = row(view, "ann@x.org");
  // The button must be absent at rest; otherwise the check after hovering would prove nothing.
  EXPECT_FALSE(ann.showsRemoveButton());
  UI::Testing::hover(ann);
  harness().settle();
  ASSERT_TRUE(ann.showsRemoveButton());
  UI::Testing::click(*ann.removeButton());
  EXPECT_EQ(removed, std::vector<std::string>{"ann@x.org"});
  UI::Testing::unhover(ann);
  AttendeeRowView& cy = row(view, "cy@x.org");
  // Focus alone has to bring up the button, so that someone working with the keyboard finds it
  // without a pointer.
  cy.setFocus();
  harness().settle();
  EXPECT_TRUE(cy.showsRemoveButton());
  // Both keys remove. The callback only records, so Cy's row stays in place and the second key
  // press reports the same address again.
  QTest::keyClick(&cy, Qt::Key_Delete);
  QTest::keyClick(&cy, Qt::Key_Backspace);
  EXPECT_EQ(removed, (std::vector<std::string>{"ann@x.org", "cy@x.org", "cy@x.org"}));
  // The user's own row can be neither removed nor focused for it.
  AttendeeRowView& me = row(view, "me@x.org");
  EXPECT_EQ(me.removeButton(), nullptr);
  // canRemoveAttendee refuses the user's own row, so the key press must leave the three earlier
  // entries as they are.
  QTest::keyClick(&me, Qt::Key_Delete);
  EXPECT_EQ(removed.size(), 3U);
}

TEST_F(AttendeesListViewTest, TypingShowsResultsErrorsAndReconnectWithoutRebuildingTheList) {
  EditorStage stage;
  AttendeesList list = meeting();
  auto& view = stage.place(std::make_unique<AttendeesListView>(props(list)), {420, 480});
  // Only the difference from this count matters, as the first build has already happened.
  const int builds = view.areaBuilds();
  view.searchField().setFocus();
  // Typing goes out through the callback and does not alter the props; the test plays the owner
  // and sets searchText itself further down.
  UI::Testing::type(view.searchField(), "a");
  EXPECT_EQ(typed, std::vector<std::string>{"a"});
  QTest::keyClick(&view.searchField(), Qt::Key_Return);  // adds nobody
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(focus.back(), true);

  list.searchText = "  ";  // blanks: the list stays, no clear button, no rebuild
  view.setProps(props(list));
  EXPECT_EQ(view.areaBuilds(), builds);
  EXPECT_FALSE(view.showsClearButton());

  // Both suggestions match "an". The search is still marked as running, so results and spinner
  // must be able to show together.
  list.searchText = "an";
  list.isSearching = true;
  list.suggestions = {{"Ann Lee", "ann@x.org", {}}, {"Anna", "anna@x.org", {}}};
  view.setProps(props(list));
  harness().settle();
  EXPECT_TRUE(view.showsProgress());
  EXPECT_TRUE(view.showsClearButton());
  auto results = view.area()->findChildren<PressableRowView*>();
  ASSERT_EQ(results.size(), 1U);  // Ann attends already
  UI::Testing::click(*results[0]);
  EXPECT_EQ(chosen, std::vector<std::string>{"anna@x.org"});
  // Choosing a person must not take the focus from the field, so the user can go on typing the
  // next name.
  EXPECT_EQ(&view.searchField(), QApplication::focusWidget());  // the search keeps the focus

  // The suggestions are still in the list, but the reconnect box takes their place.
  list.searchError = AttendeeSearchError::needsReconnect;
  list.isSearching = false;
  view.setProps(props(list));
  harness().settle();
  UI::Testing::click(UI::Testing::Harness::find(*view.area(), "Reconnect"));
  EXPECT_EQ(reconnects, 1);
  UI::Testing::click(view.clearButton());
  // Clearing is reported as typing an empty text, so an owner needs no separate callback for it.
  EXPECT_EQ(typed.back(), "");
}

// What the area shows, row by row and then the suggested times, once the leaving rows are gone.
std::vector<std::string> shownArea(const AttendeesListView& view) {
  // Rows on their way out are still children of the area until the harness has settled, and they
  // would be counted here.
  harness().settle();
  std::vector<std::string> out;
  for (const auto* r : view.area()->findChildren<AttendeeRowView*>()) {
    const auto& p = r->props();
    // The dot and the control are taken from the props, so that a difference in either shows up in
    // the comparison. A hidden calendar reads "dot 0.350000" and a row without a dot "dot -"; the
    // control appears as its enum number.
    out.push_back(r->accessibleSummary().toStdString() + " | " + r->lines().join("/").toStdString() + " | dot " +
                  (p.dotOpacity ? std::to_string(*p.dotOpacity) : "-") + " | control " +
                  std::to_string(static_cast<int>(p.control)) + (p.removable ? " | removable" : ""));
  }
  for (const auto* pressable : view.area()->findChildren<PressableRowView*>()) out.push_back(pressable->accessibleName().toStdString());
  return out;
}

// A change of what the rows show remakes only the rows it changes (and the suggested times when
// they change), and the list then shows what a list made afresh from the same values shows.
TEST_F(AttendeesListViewTest, AnUpdateRemakesOnlyTheRowsItChangesAndShowsWhatAFreshListShows) {
  using Access = ParticipantCalendarAccessStatus;
  using Visibility = ParticipantCalendarVisibility;
  // Spelled and ordered as in meeting(), because the remade rows are compared as an ordered list.
  const std::vector<std::string> everyone{"me@x.org", "ann@x.org", "Bob@X.org", "cy@x.org", "di@x.org"};
  struct Case {
    const char* name;
    std::function<void(AttendeesList&)> change;
    std::vector<std::string> remadeRows;  // e-mails of the rows made again
    bool remadeTimes;                     // the suggested times made again
    bool remadeArea;                      // the whole area made again
  };
  // A change that leaves a row looking the same must not remake it, such as new busy events for
  // Ann. Changes to the kind of content remake the whole area: a further guest, removal no longer
  // allowed, or the last suggested time gone. Dropping one of the two times remakes only the
  // times, while moving both by an hour keeps the count and therefore the buttons.
  const Case cases[] = {
      {"a calendar becomes readable",
       [](AttendeesList& l) { l.availabilityStatesByEmail["cy@x.org"] = state(Access::available, Visibility::shown); },
       {"cy@x.org"}, false, false},
      {"new busy times that show the same",
       [](AttendeesList& l) {
         ZelCore::Event busy;
         busy.id = "busy";
         l.availabilityStatesByEmail["ann@x.org"].busyEvents.push_back(busy);
       },
       {}, false, false},
      {"events shown and hidden",
       [](AttendeesList& l) {
         l.availabilityStatesByEmail["bob@x.org"].visibility = Visibility::shown;
         l.availabilityStatesByEmail["ann@x.org"].visibility = Visibility::hidden;
       },
       {"ann@x.org", "Bob@X.org"}, false, false},
      {"a calendar becomes unreadable",
       [](AttendeesList& l) { l.availabilityStatesByEmail["cy@x.org"] = state(Access::unavailable); }, {"cy@x.org"}, false, false},
      {"a reply changes", [](AttendeesList& l) { l.attendees[4].status = ResponseStatus::accepted; }, {"di@x.org"}, false, false},
      {"a search runs", [](AttendeesList& l) { l.isSearching = true; }, {}, false, false},
      {"other suggested times", [](AttendeesList& l) { l.availabilitySuggestions.pop_back(); }, {}, true, false},
      {"as many suggested times an hour later",
       [](AttendeesList& l) {
         // Both ends move together, so the number of slots and their lengths stay the same and
         // only the texts differ.
         for (auto& slot : l.availabilitySuggestions) {
           slot.startDate = slot.startDate.addingTimeInterval(3600);
           slot.endDate = slot.endDate.addingTimeInterval(3600);
         }
       },
       {}, false, false},
      {"no suggested times any more", [](AttendeesList& l) { l.availabilitySuggestions.clear(); }, everyone, true, true},
      {"a guest more",
       [](AttendeesList& l) { l.attendees.push_back(attendee("Eve", "eve@x.org", ResponseStatus::needsAction)); },
       everyone, true, true},
      {"removing no longer allowed", [](AttendeesList& l) { l.allowsRemovingAttendees = false; }, everyone, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStage stage;
    AttendeesList list = meeting();
    auto& view = stage.place(std::make_unique<AttendeesListView>(props(list)), {420, 480});
    // Remembers which widget stood for each e-mail. A row counts as kept only if the very same
    // object is still there afterwards.
    std::map<std::string, const AttendeeRowView*> before;
    for (const auto* r : rows(view)) before[r->props().attendee.email()] = r;
    const auto timesBefore = view.area()->findChildren<PressableRowView*>();
    const int builds = view.areaBuilds();

    c.change(list);
    view.setProps(props(list));
    // This also settles the harness, so it has to come before the rows are gathered; otherwise
    // replaced rows that are still leaving would be found as well.
    const std::vector<std::string> updated = shownArea(view);
    std::vector<std::string> remade;
    for (const auto* r : rows(view)) {
      const auto found = before.find(r->props().attendee.email());
      if (found == before.end() || found->second != r) remade.push_back(r->props().attendee.email());
    }
    // Someone who was not there before, such as Eve, is new and not remade, so the expected list
    // names only the five original guests.
    std::erase_if(remade, [&](const std::string& email) { return !before.contains(email); });
    EXPECT_EQ(remade, c.remadeRows);
    const auto timesAfter = view.area()->findChildren<PressableRowView*>();
    // The first button stands for the whole group. Losing the buttons altogether counts as remade
    // too, which is why the case without suggested times expects true.
    EXPECT_EQ(!timesBefore.isEmpty() && (timesAfter.isEmpty() || timesAfter.first() != timesBefore.first()), c.remadeTimes);
    EXPECT_EQ(view.areaBuilds() - builds, c.remadeArea ? 1 : 0);

    EditorStage freshStage;
    // Built from the changed values without any update, this view is the measure for the one that
    // was updated in place.
    const auto& fresh = freshStage.place(std::make_unique<AttendeesListView>(props(list)), {420, 480});
    EXPECT_EQ(updated, shownArea(fresh));
  }
}

// The buttons of the suggested times, in the order they show.
std::vector<PressableRowView*> timeButtons(const AttendeesListView& view) {
  // Search results are made of the same widget, so this finds the suggested times only while no
  // query is typed.
  const auto found = view.area()->findChildren<PressableRowView*>();
  return {found.begin(), found.end()};
}

// Makes slots that differ in day, clock time, length and reason, so that a button left with an old
// text cannot pass unnoticed.
std::vector<ParticipantAvailabilitySuggestion> suggestedTimes(int count, double fromNow) {
  using Reason = ParticipantAvailabilitySuggestion::Reason;
  std::vector<ParticipantAvailabilitySuggestion> out;
  const Platform::Date first = Platform::FeatureTest::pinnedDate.addingTimeInterval(fromNow);
  for (int i = 0; i < count; ++i) {
    // The step is 93600 seconds, or 26 hours, so each slot falls on a later day and two hours
    // later on the clock.
    const Platform::Date start = first.addingTimeInterval(i * 93600.0);
    // The lengths grow by half an hour: the slots last 30, 60 and 90 minutes for i of 0, 1 and 2,
    // with the two reasons taking turns.
    out.push_back({start, start.addingTimeInterval(1800.0 * (i + 1)), i % 2 == 0 ? Reason::withinWorkingHours : Reason::worksForEveryone});
  }
  return out;
}

// Other suggested times for as many buttons change the buttons' texts and actions where they
// are: the list then looks, pixel for pixel, and reads like one made afresh, both ways round and
// in both appearances.
TEST_F(AttendeesListViewTest, OtherTimesForAsManyButtonsRetitleThemAndLookLikeAFreshList) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    // The permission to remove also decides the layout of the times: a sideways strip when it is
    // given, a column when it is not.
    for (const bool removable : {true, false}) {
      for (const int count : {1, 3}) {
        SCOPED_TRACE(std::string(EditorStage::name(appearance)) + (removable ? " strip " : " column ") + std::to_string(count));
        EditorStage stage(appearance);
        AttendeesList list = meeting();
        list.allowsRemovingAttendees = removable;
        // No spinner, whose turn would differ between the two lists.
        list.availabilityStatesByEmail["cy@x.org"] = state(ParticipantCalendarAccessStatus::unavailable);
        list.availabilitySuggestions = suggestedTimes(count, 3600);
        auto& view = stage.place(std::make_unique<AttendeesListView>(props(list)), {420, 480});
        const auto before = timeButtons(view);
        ASSERT_EQ(before.size(), static_cast<std::size_t>(count));
        // The start moves from one hour after the pinned date to four days and an hour and a half
        // after it, so every button gets another text while the count stays the same.
        list.availabilitySuggestions = suggestedTimes(count, 4 * 86400 + 5400);
        view.setProps(props(list));
        const std::vector<std::string> updated = shownArea(view);
        // Compares pointers: the same widgets in the same order, only with new contents.
        EXPECT_EQ(timeButtons(view), before);

        EditorStage freshStage(appearance);
        const auto& fresh = freshStage.place(std::make_unique<AttendeesListView>(props(list)), {420, 480});
        EXPECT_EQ(updated, shownArea(fresh));
        // The text comparison cannot see fonts, colours or spacing, so the painted areas are
        // compared as well.
        EXPECT_EQ(view.area()->grab().toImage(), fresh.area()->grab().toImage());
        // The buttons were kept, so one could still carry its old action. The click has to report
        // the id of the new slot.
        UI::Testing::click(*before.back());
        EXPECT_EQ(picked, std::vector<std::string>{list.availabilitySuggestions.back().id()});
        // The record belongs to the fixture and outlives this round, and the next one expects
        // exactly one entry.
        picked.clear();
      }
    }
  }
}

// In the sideways strip of a meeting's people, each suggested time shows its whole time and
// reason, however narrow the editor: the strip scrolls instead.
TEST_F(AttendeesListViewTest, SuggestedTimesInTheStripShowTheirWholeText) {
  // The widths are measured in the fonts of the two lines, medium body text for the time and
  // footnote for the reason, so the limits follow the font and need no fixed pixel numbers.
  const QFontMetricsF time(customFont(ZelCore::TextStyle::body, ZelCore::FontWeight::medium));
  const QFontMetricsF reason(customFont(ZelCore::TextStyle::footnote));
  for (const int width : {300, 420}) {
    SCOPED_TRACE(width);
    EditorStage stage;
    AttendeesList list = meeting();
    // Four slots are more than the sample meeting has, which gives a narrow strip a reason to
    // squeeze its buttons.
    list.availabilitySuggestions = suggestedTimes(4, 3600);
    auto& view = stage.place(std::make_unique<AttendeesListView>(props(list)), {width, 480});
    harness().settle();
    const auto buttons = timeButtons(view);
    ASSERT_EQ(buttons.size(), 4U);
    for (const PressableRowView* button : buttons) {
      // The accessible name joins the time and the reason with a comma and a blank. The size check
      // makes sure that both parts are there before they are measured.
      const QStringList texts = button->accessibleName().split(", ");
      ASSERT_EQ(texts.size(), 2);
      SCOPED_TRACE(texts.front().toStdString());
      // A button narrower than the text's advance would have to cut or wrap it, so this is the
      // least width it may have.
      EXPECT_GE(button->width(), time.horizontalAdvance(texts[0]));
      EXPECT_GE(button->width(), reason.horizontalAdvance(texts[1]));
    }
  }
}

// Times the user is at are made again with the new ones, as a fresh list would show them.
TEST_F(AttendeesListViewTest, AFocusedOrHoveredTimeIsMadeAgain) {
  struct Case {
    const char* name;
    std::function<void(AttendeesListView&)> use;
  };
  // One case uses the second button and the other the first, so the position of the button in use
  // does not matter.
  const Case cases[] = {
      {"a time focused", [](AttendeesListView& view) { timeButtons(view)[1]->setFocus(); }},
      {"a time hovered", [](AttendeesListView& view) { UI::Testing::hover(*timeButtons(view)[0]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStage stage;
    AttendeesList list = meeting();
    list.availabilitySuggestions = suggestedTimes(5, 3600);
    auto& view = stage.place(std::make_unique<AttendeesListView>(props(list)), {420, 480});
    c.use(view);
    // Lets the focus or hover take effect before the update, because that state is what rules out
    // keeping the buttons.
    harness().settle();
    const auto before = timeButtons(view);
    // The count stays at five, so without the focus or hover these buttons would be kept and only
    // given new texts.
    list.availabilitySuggestions = suggestedTimes(5, 2 * 86400);
    view.setProps(props(list));
    const std::vector<std::string> updated = shownArea(view);
    // Looks at the first button even when the second has the focus: the times are remade as a
    // group and not one by one.
    EXPECT_NE(timeButtons(view).front(), before.front());

    EditorStage freshStage;
    const auto& fresh = freshStage.place(std::make_unique<AttendeesListView>(props(list)), {420, 480});
    EXPECT_EQ(updated, shownArea(fresh));
  }
}

TEST_F(AttendeesListViewTest, SnapshotsOfTheListSearchResultsAndErrors) {
  // The font factor is shared by everything in the process, so it is changed through this wrapper
  // and set back to 1.0 below.
  Platform::Shared factor(ZelCore::fontFactor);
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string suffix = EditorStage::name(appearance);
    for (const double scale : {1.0, 1.4}) {
      // Set before the stage exists, so that the view is built at this scale from the start.
      factor.set(scale);
      EditorStage stage(appearance);
      stage.place(std::make_unique<AttendeesListView>(props(meeting())), {420, 480});
      // This checks only that a picture was written, not what it shows. The larger scale adds
      // "-1.4" to the name, so the two pictures do not overwrite each other.
      EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, "attendee-list-" + suffix + (scale > 1 ? "-1.4" : ""))));
    }
    struct Shot {
      const char* name;
      std::optional<AttendeeSearchError> error;
    };
    for (const double scale : {1.0, 1.4}) {
      factor.set(scale);
      // The three shots share one query and one set of suggestions, and only the error differs,
      // which also shows the error boxes taking the place of the results.
      for (const Shot shot : {Shot{"results", std::nullopt}, Shot{"error", AttendeeSearchError::generic},
                              Shot{"reconnect", AttendeeSearchError::needsReconnect}}) {
        EditorStage stage(appearance);
        AttendeesList list = meeting();
        list.searchText = "an";
        // The second person's name equals the e-mail, so the picture includes a result with
        // nothing more to say than its address.
        list.suggestions = {{"Anna Berg", "anna@x.org", {}}, {"andy@y.org", "andy@y.org", {}}};
        list.searchError = shot.error;
        stage.place(std::make_unique<AttendeesListView>(props(list)), {420, 480});
        EXPECT_TRUE(QFile::exists(harness().snapshot(
            stage.window, std::string("attendee-search-") + shot.name + "-" + suffix + (scale > 1 ? "-1.4" : ""))));
      }
    }
    factor.set(1.0);
  }
}

}  // namespace
}  // namespace Vorna::Testing
