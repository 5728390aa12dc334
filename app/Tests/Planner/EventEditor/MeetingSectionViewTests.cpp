/*
 * Tests the widgets of the event form's meeting part: the link row or field, the button that adds
 * a Google Meet, and the attendees button with its reply control. The fixture replaces the URL
 * opener with one that records links, and its props builders wire each callback to a counter or
 * list. A test places a view on a stage, clicks or types, and reads those records; calling
 * setProps then stands in for the form passing down new state. The views do not change their own
 * link, so a test feeds the outcome back itself.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/GoogleAccountManager/OpenURLKey.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesRowView.hpp"
#include "app/Sources/Planner/EventEditor/GoogleMeetSectionView.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorViewTestSupport.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;

struct MeetingSectionTest : Platform::FeatureTest {
  std::vector<std::string> opened;
  std::vector<std::string> submitted;
  int removed = 0;
  int appeared = 0;
  int confirmed = 0;

  MeetingSectionTest() {
    auto values = Platform::DependencyValues::processDefault();
    // Links are recorded instead of reaching a browser, and true reports them as opened, so Join
    // raises no warning.
    values.set<OpenURLKey>([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    Platform::DependencyValues::setProcessDefault(values);
  }

  // The info is computed from the same link and flag, so the props agree with each other. The url
  // is copied and not moved into the first field because the info is built from it right after.
  MeetingLinkSectionView::Props link(std::optional<std::string> url, bool pending = false) {
    return {.url = url,
            .info = url ? MeetingLinkDisplayInfo::make(*url, pending) : std::nullopt,
            .isMeetLinkPending = pending,
            .onRemove = [this] { ++removed; },
            .onSubmit = [this](const std::string& text) { submitted.push_back(text); },
            .onAppear = [this] { ++appeared; }};
  }
  GoogleMeetSectionView::Props section(bool canAdd, std::optional<std::string> url, bool pending = false) {
    return {.canAddGoogleMeet = canAdd, .link = link(std::move(url), pending), .onAddGoogleMeetConfirmed = [this] { ++confirmed; }};
  }
  // Looks through all descendants but not the root itself. A widget counts only while visible,
  // which needs its ancestors shown too, so settle after a change before asking.
  static bool has(QWidget& root, const QString& name) {
    for (auto* widget : root.findChildren<QWidget*>()) {
      if (widget->accessibleName() == name && widget->isVisible()) return true;
    }
    return false;
  }
};

TEST_F(MeetingSectionTest, ARecognisedLinkIsARowWithCopyRemoveAndJoin) {
  EditorStage stage;
  auto& view = stage.place(std::make_unique<MeetingLinkSectionView>(link("https://zoom.us/j/123456789")));
  // Kept as a reference so that a later check can tell whether this very widget is still in use.
  QWidget& row = *view.current();
  EXPECT_EQ(row.accessibleName(), "Zoom, 123456789");
  UI::Testing::click(UI::Testing::Harness::find(row, "Copy"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://zoom.us/j/123456789");
  UI::Testing::click(UI::Testing::Harness::find(row, "Join"));
  EXPECT_EQ(opened, std::vector<std::string>{"https://zoom.us/j/123456789"});
  UI::Testing::click(UI::Testing::Harness::find(row, "Remove"));
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(appeared, 1);
  // The same link again keeps the row; a pending Meet offers Remove only.
  view.setProps(link("https://zoom.us/j/123456789"));
  // Equal props must not rebuild the row, which would drop its state and report an appearance
  // again.
  EXPECT_EQ(view.current(), &row);
  view.setProps(link("https://meet.google.com/new", true));
  harness().settle();
  EXPECT_TRUE(has(*view.current(), "Remove"));
  EXPECT_FALSE(has(*view.current(), "Copy"));
  EXPECT_FALSE(has(*view.current(), "Join"));
  // One appearance for the Zoom link and one for the Meet link; setting the same Zoom link a
  // second time added none.
  EXPECT_EQ(appeared, 2);
}

// Join with no browser to take the link says it could not open it.
TEST_F(MeetingSectionTest, JoinThatNoBrowserTakesSaysSo) {
  auto values = Platform::DependencyValues::processDefault();
  // Overrides the fixture's opener with one that still records the link but reports that nothing
  // took it.
  values.set<OpenURLKey>([this](const std::string& url) {
    opened.push_back(url);
    return false;
  });
  Platform::DependencyValues::setProcessDefault(values);
  // The warning is shared state and may hold a value from before; emptying it ties what is read
  // below to this click.
  Platform::Shared(SharedKeys::warning).set(std::nullopt);
  EditorStage stage;
  auto& view = stage.place(std::make_unique<MeetingLinkSectionView>(link("https://zoom.us/j/123456789")));
  UI::Testing::click(UI::Testing::Harness::find(*view.current(), "Join"));
  EXPECT_EQ(opened.size(), 1u);
  const auto shown = Platform::Shared(SharedKeys::warning).value();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->title, "The link could not be opened");
  EXPECT_EQ(shown->description, "https://zoom.us/j/123456789") << "the link, to copy";
}

// Walks one view through a file link, no link and a plain web link. The form stays a field at
// first, and Join appears only for the https link at the end.
TEST_F(MeetingSectionTest, AnyOtherLinkStaysInTheFieldAndOnlyAWebLinkGetsJoin) {
  EditorStage stage;
  auto& view = stage.place(std::make_unique<MeetingLinkSectionView>(link("file:///home/me/run.sh")));
  EXPECT_EQ(view.content().form, MeetingLinkSectionContent::Form::field);
  auto* field = view.current()->findChild<EditorTextField*>();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "file:///home/me/run.sh");
  EXPECT_FALSE(has(*view.current(), "Join"));
  // Called directly because there is no Join button to click: the check on the scheme has to hold
  // in openLink() itself, not just in the button's visibility.
  view.openLink();  // never for a non-web link
  EXPECT_TRUE(opened.empty());

  view.setProps(link(std::nullopt));
  harness().settle();
  // Looked up again because the new props may have replaced the field found before.
  field = view.current()->findChild<EditorTextField*>();
  ASSERT_NE(field, nullptr);
  field->entry().setFocus();
  // The leading blank is there to show that the view submits the text without trimming it.
  UI::Testing::type(field->entry(), " https://example.org/x");
  QTest::keyClick(&field->entry(), Qt::Key_Return);
  EXPECT_EQ(submitted, std::vector<std::string>{" https://example.org/x"});  // as typed

  // Submitting only calls back, so the link is handed in as the form would do; Join then opens the
  // version without the blank.
  view.setProps(link("https://example.org/x"));
  harness().settle();
  UI::Testing::click(UI::Testing::Harness::find(*view.current(), "Join"));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/x"});
}

// The button opens a confirmation first: cancelling it adds nothing, and only confirming calls
// back. The later props show the states that follow, from adding through saving to a finished
// link.
TEST_F(MeetingSectionTest, AddingMeetAsksFirstAndWaitsWhileItIsMade) {
  EditorStage stage;
  auto& view = stage.place(std::make_unique<GoogleMeetSectionView>(section(true, std::nullopt)));
  EXPECT_TRUE(view.showsAddMeetButton());
  UI::Testing::click(view.addMeetButton());
  harness().settle();
  ASSERT_NE(view.confirmation(), nullptr);
  view.confirmation()->cancel();
  harness().settle();
  EXPECT_EQ(confirmed, 0);
  // A cancelled confirmation must not block the next one, so the same button is used again.
  UI::Testing::click(view.addMeetButton());
  harness().settle();
  view.confirmation()->confirm();
  harness().settle();
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(view.confirmation(), nullptr);

  // Adding and saving both disable the button, but only adding shows the loader.
  auto adding = section(true, std::nullopt);
  adding.isAddingGoogleMeet = true;
  view.setProps(adding);
  EXPECT_TRUE(view.showsLoader());
  EXPECT_TRUE(view.addMeetButton().props().disabled);
  auto saving = section(true, std::nullopt);
  saving.isSaving = true;
  view.setProps(saving);
  EXPECT_FALSE(view.showsLoader());
  EXPECT_TRUE(view.addMeetButton().props().disabled);
  // With the link present and adding no longer allowed, the button gives way to the link's row.
  view.setProps(section(false, "https://meet.google.com/abc-defg-hij"));
  EXPECT_FALSE(view.showsAddMeetButton());
  EXPECT_EQ(view.link().content().form, MeetingLinkSectionContent::Form::row);
}

TEST_F(MeetingSectionTest, TheAttendeesButtonCountsTheGuestsAndTheReplyControlNeedsOthers) {
  loadEnglishStrings();
  EditorStage stage;
  int opens = 0;
  // The reply control is supplied in every case, so whether it appears is decided by the flag
  // alone.
  const auto props = [&](int count, bool reply) {
    return AttendeesRowView::Props{
        .otherAttendeeCount = count,
        .showsReplyControl = reply,
        .replyControl = ChildView{.key = "status", .make = [] {
                                    auto status = std::make_unique<QWidget>();
                                    status->setAccessibleName("Your status");
                                    return status;
                                  }},
        .onOpenAttendees = [&opens] { ++opens; }};
  };
  // With no guests the button invites to add some and has the normal style. One guest reads "1
  // guest" and two read "2 guests", so singular and plural are both covered.
  auto& row = stage.place(std::make_unique<AttendeesRowView>(props(0, false)));
  EXPECT_EQ(row.attendeesButton().props().text->key, "Add Participants");
  EXPECT_EQ(row.attendeesButton().props().buttonStyle, IconButtonStyle::normal);
  EXPECT_EQ(row.replyControl(), nullptr);
  row.setProps(props(1, true));
  EXPECT_EQ(row.attendeesButton().props().text->key, "1 guest");
  EXPECT_NE(row.replyControl(), nullptr);
  row.setProps(props(2, true));
  EXPECT_EQ(row.attendeesButton().props().text->key, "2 guests");
  EXPECT_EQ(row.attendeesButton().props().buttonStyle, IconButtonStyle::active);
  UI::Testing::click(row.attendeesButton());
  EXPECT_EQ(opens, 1);
}

// Renders the add button, four kinds of link and the attendees row together, once in each
// appearance. The check is that the image file was written; its look is not compared.
TEST_F(MeetingSectionTest, SnapshotsOfTheMeetingSection) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    EditorStage stage(appearance);
    auto view = std::make_unique<QWidget>();
    // The layout belongs to the view and makes the widgets added below its children, so the plain
    // new calls need no matching delete.
    auto* layout = new QVBoxLayout(view.get());
    layout->addWidget(new GoogleMeetSectionView(section(true, std::nullopt)));
    layout->addWidget(new MeetingLinkSectionView(link("https://zoom.us/j/123456789")));
    layout->addWidget(new MeetingLinkSectionView(link("https://meet.google.com/new", true)));
    layout->addWidget(new MeetingLinkSectionView(link("https://teams.microsoft.com/l/meetup-join/19%3ameeting")));
    layout->addWidget(new MeetingLinkSectionView(link("https://example.org/agenda")));
    layout->addWidget(new AttendeesRowView({.otherAttendeeCount = 3, .onOpenAttendees = [] {}}));
    stage.place(std::move(view), {420, 360});
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, std::string("meeting-section-") + EditorStage::name(appearance))));
  }
}

}  // namespace
}  // namespace Vorna::Testing
