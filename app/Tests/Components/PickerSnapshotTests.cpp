/*
 * Builds the app's pickers and editor widgets with fixed data and saves a picture of each group
 * for every mix of two text scales and light or dark appearance. Shared areas, projects and
 * calendars are filled first, and zone and time are pinned, so the views have the same content on
 * each run. Pickers that live in a panel are opened by a click on a selector button, and the
 * others are placed straight on the stage. The text scale is shared state, so it is set before the
 * widgets are made and put back at the end.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QFile>
#include <QPainter>

#include <cstdlib>

#include "app/Sources/Components/CalendarPicker.hpp"
#include "app/Sources/Components/ClearButtonView.hpp"
#include "app/Sources/Components/ColorPicker.hpp"
#include "app/Sources/Components/DatePickerView.hpp"
#include "app/Sources/Components/EditorButton.hpp"
#include "app/Sources/Components/EditorHeader.hpp"
#include "app/Sources/Components/EditorTextEditor.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/IconPicker.hpp"
#include "app/Sources/Components/ProjectPicker.hpp"
#include "app/Sources/Components/TimePickerView.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/Components/PickerTestSupport.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/IconManager.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/StackLayout.hpp"

namespace {

using namespace Vorna;
using Vorna::Testing::civil;
using Vorna::Testing::harness;
using Vorna::Testing::PinnedNow;
using Vorna::Testing::PinnedZone;
using Platform::Date;
namespace UI = Platform::UI;
namespace DC = ZelCore::DesignColor;

// A window on the appearance's background holding one selector button at its top left.
class Stage final : public QWidget {
 public:
  explicit Stage(ZelCore::Appearance appearance) : appearance_(appearance) {
    Theme::setAppearance(*this, appearance);
    layout_ = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 12, .alignment = UI::Alignment::leading}, this);
    layout_->setContentsMargins(16, 16, 16, 16);
  }
  // Takes a heap-allocated widget: the stage becomes its Qt parent and deletes it when the stage
  // goes out of scope. Returning the same pointer with its own type lets the test go on to call
  // `selector->button()`.
  template <class W>
  W* add(W* w) {
    w->setParent(this);
    layout_->add(w, {.alignment = UI::Alignment::fill});
    return w;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Uses the same appearance that the constructor gave to Theme, so the backdrop agrees with the
    // widgets drawn on it.
    p.fillRect(rect(), Theme::resolve(DC::background(), appearance_));
  }

 private:
  ZelCore::Appearance appearance_;
  UI::StackLayout* layout_;
};

// Must run before the first snapshot. A folder already given in the environment wins, but an empty
// value counts as unset and is replaced. The variable stays set for the rest of the process.
void useSnapshotFolder() {
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); set && *set) return;
  qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/components").toLocal8Bit());
}

// Takes the id first for easy reading below and reorders the arguments for the constructor, which
// wants role, colour, id, title and source. Every calendar made here has the owner role.
ZelCore::UserCalendar calendar(std::string id, std::string title, std::string color, ZelCore::CalendarSource source) {
  return ZelCore::UserCalendar(ZelCore::AccessRole::owner, std::move(color), std::move(id), std::move(title), std::move(source));
}

TEST(PickerSnapshots, EveryPickerInItsPanelInLightAndDarkAtBothTextScales) {
  useSnapshotFolder();
  // Declared ahead of the other locals, so it exists before any shared value is written and is
  // destroyed after them.
  const Platform::SharedTesting::TemporaryHome home;
  Vorna::loadEnglishStrings();
  // Has to come before every `civil` call, because those turn wall times into dates with the
  // current calendar, which follows this zone.
  const PinnedZone zone("Europe/Berlin");
  const PinnedNow now(civil(2026, 3, 10, 10, 7));
  Platform::Shared(SharedKeys::allAreas)
      .set({ZelCore::Area("", "", "briefcase", "W", 0, true, false, "Work"),
            ZelCore::Area("", "", "house", "H", 1, true, false, "Home")});
  // The first argument matches an area above: p1 and p2 carry "W" for Work, p3 carries "H" for
  // Home. The project picker below selects "p2", so that id must stay in this list.
  Platform::Shared(SharedKeys::allProjects)
      .set({ZelCore::Project("W", false, "3E95FF", std::nullopt, "", "folder", "p1", 0, false, false, "", {}, "Launch"),
            ZelCore::Project("W", false, "FE7100", std::nullopt, "", "flag", "p2", 1, false, false, "", {}, "Budget review"),
            ZelCore::Project("H", false, "32B835", std::nullopt, "", "leaf", "p3", 0, false, false, "", {}, "Garden")});
  // One Apple calendar and two from the same Google account, so the list holds both sources. "g1"
  // is the one selected below.
  Platform::Shared(SharedKeys::allCalendars)
      .set({calendar("l1", "Personal", "FE3131", ZelCore::CalendarSource::appleCalendar()),
            calendar("g1", "Team", "3E95FF", ZelCore::CalendarSource::googleCalendar("ann@example.com")),
            calendar("g2", "Holidays", "32B835", ZelCore::CalendarSource::googleCalendar("ann@example.com"))});
  Platform::Shared factor(ZelCore::fontFactor);

  struct Picker {
    const char* name;
    // A factory, not a widget, because each picker is built anew in all four passes. The lambdas
    // capture nothing, so they can be called in any pass.
    std::function<std::unique_ptr<QWidget>()> make;
  };
  const Picker pickers[] = {
      {"date-picker",
       [] {
         return std::make_unique<DatePickerView>(
             DatePickerView::Props{.selectedDate = civil(2026, 3, 24), .onClear = [] {}, .onDateSelected = [](Date) {}});
       }},
      {"date-picker-six-weeks",
       [] {
         return std::make_unique<DatePickerView>(
             DatePickerView::Props{.selectedDate = civil(2026, 5, 12), .onDateSelected = [](Date) {}});
       }},
      {"time-picker-end",
       [] {
         // The chosen end, 10:30, is 90 minutes after the 9:00 start.
         return std::make_unique<TimePickerView>(TimePickerView::Props{.isForEndTime = true,
                                                                       .selectedDate = civil(2026, 3, 10, 10, 30),
                                                                       .startDate = civil(2026, 3, 10, 9),
                                                                       .onTimeSelected = [](Date) {}});
       }},
      {"time-picker-start",
       [] {
         // The start date leaves out the hour, so `civil` makes it midnight, while the selected
         // time is 9:00 that day.
         return std::make_unique<TimePickerView>(TimePickerView::Props{.selectedDate = civil(2026, 3, 10, 9),
                                                                       .startDate = civil(2026, 3, 10),
                                                                       .onClear = [] {},
                                                                       .onTimeSelected = [](Date) {}});
       }},
      {"project-picker",
       [] { return std::make_unique<ProjectPicker>(ProjectPicker::Props{.selectedProjectID = "p2", .showToday = true}); }},
      {"calendar-picker",
       [] { return std::make_unique<CalendarPicker>(CalendarPicker::Props{.selectedCalendarID = "g1"}); }},
  };
  for (const double scale : {1.0, 1.5}) {
    factor.set(scale);
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      // Keeps file names apart between passes, as in "date-picker-dark-1.5". Any factor above 1
      // gets "-1.5", so a further scale would need its own suffix here or its pictures would share
      // names.
      const std::string suffix = std::string(appearance == ZelCore::Appearance::light ? "light" : "dark") +
                                 (scale > 1 ? "-1.5" : "-1.0");
      for (const auto& p : pickers) {
        // All passes fail on the same source lines, so this adds the picker and variant to the
        // failure message.
        SCOPED_TRACE(std::string(p.name) + "-" + suffix);
        Stage stage(appearance);
        auto* selector = stage.add(new ZelSelectorButton({.button = {.icon = "calendar", .title = "Open"}, .selectorContent = p.make}));
        harness().show(stage, {520, 820});
        UI::Testing::click(selector->button());
        harness().settle();
        harness().settle();
        // Stops the whole test if the click did not select the button, since the picture would
        // then not show what its name says.
        ASSERT_TRUE(selector->isSelected());
        const QString path = harness().snapshot(stage, std::string(p.name) + "-" + suffix);
        // Checks only that the file is there; this test does not compare its content with
        // anything.
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
      }
      Stage inline_(appearance);
      std::vector<std::string> icons(ZelCore::IconManager::projectIcons().begin(), ZelCore::IconManager::projectIcons().end());
      // Twenty colours in ten columns fill two whole rows.
      inline_.add(new ColorPicker({.availableColors = {"FE3131", "FE7100", "FFC700", "32B835", "3E95FF", "8E5CF7", "FF5CA8",
                                                       "929597", "2FC4B2", "A2845E", "E5484D", "F76B15", "FFE629", "46A758",
                                                       "0090FF", "6E56CF", "D6409F", "8B8D98", "12A594", "AD7F58"},
                                   .selectedColor = "3E95FF",
                                   .columns = 10}));
      // Selecting `icons[2]` relies on the project icons having at least three entries.
      inline_.add(new IconPicker({.availableIcons = icons, .selectedIcon = icons[2], .columns = 12}));
      harness().show(inline_, {460, 360});
      EXPECT_FALSE(harness().snapshot(inline_, "colour-and-icon-pickers-" + suffix).isEmpty());

      Stage editors(appearance);
      editors.add(new EditorHeader({.title = "Project Details", .buttonAction = [] {}}));
      editors.add(new EditorTextField({.clearButton = true, .icon = "textformat", .placeholder = "Task Title",
                                       .sourceText = "Plan the launch", .textColor = DC::neutral()}));
      // No source text here, so the error state is shown on an empty field, in contrast to the
      // filled one above.
      editors.add(new EditorTextField({.placeholder = "Email", .textColor = DC::neutral(),
                                       .textFieldState = TextFieldState::error}));
      editors.add(new EditorTextEditor({.lineLimit = 5, .placeholder = "Notes",
                                        .sourceText = "Book the venue\nSend the invitations", .textColor = DC::gray()}));
      editors.add(new EditorTextEditor({.lineLimit = 5, .placeholder = "Description", .textColor = DC::neutral()}));
      editors.add(new EditorButton({.description = "Every week", .isSelected = true, .icon = "calendar",
                                    .placeholder = "Date", .text = "Tomorrow", .autoSizing = true, .onClear = [] {}}));
      editors.add(new EditorButton({.icon = "flag", .placeholder = "Priority", .autoSizing = true}));
      // The title has a separate colour for light and dark, but the icon is given yellow's light
      // value in both.
      auto clearStore = Platform::makeStore<ClearButton>(ClearButton::State{
          .title = "Today", .titleLightColor = {0, 0, 0, 1}, .titleDarkColor = {1, 1, 1, 1}, .icon = "star.fill",
          .iconColor = DC::yellow().light, .alignment = ControlAlignment::leading});
      editors.add(new ClearButtonView(clearStore));
      harness().show(editors, {420, 520});
      EXPECT_FALSE(harness().snapshot(editors, "editor-widgets-" + suffix).isEmpty());
    }
  }
  // The factor is shared beyond this test, and the last pass leaves it at 1.5.
  factor.set(1.0);
}

}  // namespace
