/*
 * Exercises the location panel as a user would, typing into its field and clicking rows, with a
 * completer that makes two places out of any query. A test first installs that completer as the
 * process default, then builds the panel and places it on a stage. Typing goes through a helper
 * that also moves the test clock past the suggestion pause, after which the rows, the note and the
 * recorded choices are compared. Snapshots are checked for having been written, not for their
 * pixels.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <string>
#include <vector>

#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Planner/EventEditor/LocationSuggestionListView.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorViewTestSupport.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using namespace std::chrono_literals;

// Answers without any delay: "Wi" gives "Wi Hauptbahnhof" and "Café Wi", so a served query adds
// two rows to the typed one.
Platform::Async<std::vector<Platform::PlaceSuggestion>> places(std::string query) {
  co_return std::vector<Platform::PlaceSuggestion>{{query + " Hauptbahnhof", "Wien"}, {"Café " + query, "Wien, Österreich"}};
}

struct LocationPanelTest : Platform::FeatureTest {
  std::vector<std::string> picked;
  int cleared = 0;

  LocationPanelTest() { loadEnglishStrings(); }
  // The catalogue is static state filled by the constructor; clearing it keeps the English texts
  // from reaching later tests.
  ~LocationPanelTest() override { Platform::StringCatalogue::clear(); }

  // Call it before building the panel. The flag is captured by value because the closure outlives
  // this call.
  void setUpServer(bool available) {
    auto values = Platform::DependencyValues::processDefault();
    values.set<LocationCompleterKey>(LocationCompleter{.isAvailable = [available] { return available; }, .complete = places});
    Platform::DependencyValues::setProcessDefault(values);
  }
  std::unique_ptr<LocationSuggestionListView> panel(std::string search = "") {
    return std::make_unique<LocationSuggestionListView>(LocationSuggestionListView::Props{
        .search = std::move(search),
        .onLocationSelected = [this](const Platform::StoreStructuredLocation& l) {
          EXPECT_FALSE(l.geoLocation.has_value());
          picked.push_back(l.title);
        },
        .onClear = [this] { ++cleared; }});
  }
  // The 300 ms let the typing pause run out so the request is made; settling then lets the panel
  // take in the answer before rows are read.
  void type(LocationSuggestionListView& view, const QString& text) {
    UI::Testing::type(view.field().entry(), text);
    loop.advance(*clock, 300ms);
    harness().settle();
  }
};

TEST_F(LocationPanelTest, TypedTextComesFirstThenThePlacesAndAChoiceHandsOverItsTitle) {
  setUpServer(true);
  EditorStage stage;
  auto& view = stage.place(panel(), {420, 400});
  EXPECT_TRUE(view.field().isFocused());  // the panel starts in its field
  EXPECT_EQ(view.note().toStdString(), "Start typing to see location suggestions");
  type(view, "Wi");
  EXPECT_EQ(view.rowTitles(), (std::vector<std::string>{"Wi", "Wi Hauptbahnhof", "Café Wi"}));
  ASSERT_NE(view.row(0), nullptr);
  UI::Testing::click(*view.row(0));
  ASSERT_NE(view.row(2), nullptr);
  UI::Testing::click(*view.row(2));
  // Return in the field chooses the typed text, the same as clicking row 0, which is why "Wi" is
  // recorded a second time.
  QTest::keyClick(&view.field().entry(), Qt::Key_Return);
  EXPECT_EQ(picked, (std::vector<std::string>{"Wi", "Café Wi", "Wi"}));  // the title alone
  EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, "location-panel-light")));
}

TEST_F(LocationPanelTest, WithoutAServerThePanelSaysSoAndKeepsTheTypedRow) {
  setUpServer(false);
  Platform::Shared factor(ZelCore::fontFactor);
  for (const double scale : {1.0, 1.4}) {
    factor.set(scale);
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      EditorStage stage(appearance);
      // The stage grows with the font factor: at 1.4 it is 588 by 560 instead of 420 by 400.
      auto& view = stage.place(panel(), {static_cast<int>(420 * scale), static_cast<int>(400 * scale)});
      EXPECT_EQ(view.note().toStdString(), "Place suggestions are not set up.");
      EXPECT_TRUE(QFile::exists(harness().snapshot(
          stage.window, std::string("location-panel-unset-") + EditorStage::name(appearance) + (scale > 1 ? "-1.4" : ""))));
      type(view, "Linz");
      EXPECT_EQ(view.rowTitles(), std::vector<std::string>{"Linz"});
    }
  }
  // The factor is shared state that outlives this test, so it is put back. The checks in the loops
  // are EXPECTs, which do not leave the test early, so a failed one still gets here.
  factor.set(1.0);
}

TEST_F(LocationPanelTest, APanelOpenedWithALocationShowsItAloneUntilEdited) {
  setUpServer(true);
  EditorStage stage(ZelCore::Appearance::dark);
  auto& view = stage.place(panel("Graz"), {420, 400});
  // Well past the 300 ms pause, so a request started by the initial text would have added its two
  // places by now.
  loop.advance(*clock, 1s);
  EXPECT_EQ(view.rowTitles(), std::vector<std::string>{"Graz"});
  type(view, "!");
  EXPECT_EQ(view.rowTitles().size(), 3U);
  EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, "location-panel-dark")));
}

}  // namespace
}  // namespace Vorna::Testing
