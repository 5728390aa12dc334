/*
 * Checks what the chat's widgets and their layout helpers show. The helper tests call static
 * functions for grouping, profile lines, quick actions and text measure; the widget tests build an
 * AIChatView over a store with the scripted chat and the recording applier. Such a test writes
 * messages or proposals to shared state, or clicks and types, lets the harness settle, and reads
 * back rows, labels and focus order. Content meant for the first build has to be in shared state
 * before show is called. Two tests also write snapshots and check only that the files exist.
 */
#include "app/Tests/Intelligence/AIChatTestSupport.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "app/Sources/Intelligence/ActionChip.hpp"
#include "app/Sources/Components/RiveView.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Intelligence/ActionsChips.hpp"
#include "app/Sources/Intelligence/ActivityBanner.hpp"
#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Intelligence/AIChatView.hpp"
#include "app/Sources/Intelligence/EventsGroupedInlineView.hpp"
#include "app/Sources/Intelligence/InputBar.hpp"
#include "app/Sources/Intelligence/MemoriesTabView.hpp"
#include "app/Sources/Intelligence/MessageRow.hpp"
#include "app/Sources/Intelligence/QuickActionsBar.hpp"
#include "app/Sources/Intelligence/TaskGroupsInlineView.hpp"
#include "app/Sources/Intelligence/TypingIndicator.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Intelligence/ProposalFixtures.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/UITesting.hpp"
#include "platform/VectorAnimation/LottieView.hpp"

namespace Vorna::Testing {
namespace {

namespace Fx = ProposalFixtures;
using F = AIChatFeature;


// The index is set after construction; it is what orders the groups, whatever order the projects
// are listed in.
ZelCore::Project project(std::string id, std::string title, std::int64_t index) {
  auto made = ZelCore::Project("A", false, "FF8800", std::nullopt, "", "folder", std::move(id), 0, false, false, "", {},
                               std::move(title));
  made.index = index;
  return made;
}

ZelCore::UserCalendar calendar(std::string id, std::string title, std::string color) {
  return ZelCore::UserCalendar(ZelCore::AccessRole::owner, std::move(color), std::move(id), std::move(title),
                               ZelCore::CalendarSource::appleCalendar());
}

// A projectID that no project carries is how a test gets a task that falls back to the inbox.
ZelCore::TaskDo task(std::string id, std::string title, std::string projectID, std::int64_t index) {
  auto made = Fx::task(std::move(id), std::move(title), std::move(projectID));
  made.index = index;
  return made;
}

TEST(TaskGroupsInline, groupsByProjectIndexAndMergesWhatFallsBackToTheInbox) {
  // Listed as 2, 0, 5, so the expected order P0, P2, inbox can only come from sorting by index.
  const Platform::IdentifiedArray<ZelCore::Project> projects{project("P2", "Two", 2), project("P0", "Zero", 0),
                                                             project("inbox", "Inbox", 5)};
  const Platform::IdentifiedArray<ZelCore::TaskDo> tasks{task("a", "A", "P2", 5), task("b", "B", "P2", 1),
                                                         task("c", "C", "P0", 3), task("d", "D", "gone", 0),
                                                         task("e", "E", "inbox", 9), task("f", "F", "P2", 1)};
  // The id "missing" belongs to no task and is passed over, leaving no gap in any group.
  const auto groups = TaskGroupsInlineView::groups({"a", "missing", "b", "c", "d", "e", "f"}, tasks, projects);
  std::vector<std::string> ids;
  std::vector<std::vector<std::string>> taskIds;
  for (const auto& group : groups) {
    ids.push_back(group.id);
    taskIds.push_back(group.tasks.ids());
  }
  // Three groups for six tasks: the task of the unknown project opens no group of its own.
  EXPECT_EQ(ids, (std::vector<std::string>{"P0", "P2", "inbox"}));
  // Equal indexes keep the message's order; the missing project's task joins the inbox group.
  EXPECT_EQ(taskIds, (std::vector<std::vector<std::string>>{{"c"}, {"b", "f", "a"}, {"e", "d"}}));
  // No known id gives no group at all, rather than an empty one.
  EXPECT_TRUE(TaskGroupsInlineView::groups({"missing"}, tasks, projects).empty());
}

TEST(EventsGroupedInline, groupsByCalendarTitleSortsByStartAndDropsUnknownCalendars) {
  // The lower-case title tests that case is ignored: compared by bytes, "family" would come after
  // "Work".
  const Platform::IdentifiedArray<ZelCore::UserCalendar> calendars{calendar("w", "Work", "3366FF"),
                                                                   calendar("f", "family", "33AA55"),
                                                                   calendar("b", "Birthdays", "AA3355")};
  auto late = Fx::event("e1", "Late", "w");
  auto early = Fx::event("e2", "Early", "w");
  // Starts 7200 seconds, two hours, before the other event of its calendar, though the message
  // names it later.
  early.startDate = late.startDate.addingTimeInterval(-7200);
  const auto lost = Fx::event("e3", "Lost", "nowhere");
  const auto party = Fx::event("e4", "Party", "b");
  const auto dinner = Fx::event("e5", "Dinner", "f");
  const Platform::IdentifiedArray<ZelCore::Event> events{late, early, lost, party, dinner};
  const auto groups = EventsGroupedInlineView::calendarGroups({"e1", "e3", "e2", "e5", "e4"}, events, calendars);
  std::vector<std::string> order;
  for (const auto& group : groups) order.push_back(group.calendar.title);
  EXPECT_EQ(order, (std::vector<std::string>{"Birthdays", "family", "Work"}));
  // The third group is Work, and its earlier event has moved to the front.
  EXPECT_EQ(groups[2].events.front().id, "e2");
  auto allDay = party;
  allDay.isAllDay = true;
  // The label uses the non-breaking hyphen U+2011, so a plain hyphen here would not match.
  EXPECT_EQ(EventsGroupedInlineView::timeLabel(allDay), "All\u2011day");
}

TEST(MemoriesTab, profileLinesDropBlankLinesAndKeepCarriageReturnPairsTogether) {
  // The text as a whole is trimmed, which takes the indent of its first line; a line of blanks
  // alone is dropped.
  EXPECT_EQ(MemoriesTabView::profileLines("  Likes tea\n\n   \nWorks late\n"),
            (std::vector<std::string>{"Likes tea", "Works late"}));
  // The indent of a later line is kept, so a nested list item still reads as nested.
  EXPECT_EQ(MemoriesTabView::profileLines("One\n  - two"), (std::vector<std::string>{"One", "  - two"}));
  // A carriage return with its line feed does not split a line, so this text counts as one.
  EXPECT_EQ(MemoriesTabView::profileLines("a\r\nb").size(), 1U);
  // A summary of nothing but white space counts as none.
  EXPECT_FALSE(MemoriesTabView::showsSummary(std::string(" \n ")));
  EXPECT_TRUE(MemoriesTabView::showsSummary(std::string("\nPlanned\n")));
}

TEST(QuickActions, drawsFourDistinctCatalogueEntriesFromTheSeededGenerator) {
  // Two generators with the same seed must give the same draw, which is what lets a view with a
  // fixed seed show the same chips in each run.
  std::mt19937_64 first(7);
  std::mt19937_64 second(7);
  const auto picked = QuickActionsBar::draw(first);
  EXPECT_EQ(picked, QuickActionsBar::draw(second));
  ASSERT_EQ(picked.size(), 4U);
  std::set<std::string> titles;
  for (const auto& action : picked) titles.insert(action.label);
  // The set drops repeated labels, so a size of 4 means no action was drawn twice.
  EXPECT_EQ(titles.size(), 4U);
}

// The chat on a store over the scripted client and applier, in a window of the tray card's width.
class AIChatViewTest : public ::testing::Test {
 public:
  // The clock of every chat test, the feature tests' pinned instant, so the messages' day and the
  // events' times are the same in every run.
  static constexpr Platform::Date pinnedNow = Platform::FeatureTest::pinnedDate;

  AIChatViewTest() {
    // The tests find controls by their English names, so the strings are loaded before a view is
    // made.
    loadEnglishStrings();
    const auto now = pinnedNow;
    Platform::Shared(SharedKeys::aiChatThread).set(AIChatThread(threadID, {}, std::nullopt, now, now));
    // Starts from the values in force, so a dependency not set below keeps what the harness gave
    // it.
    auto values = previous;
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(pinnedNow));
    values.set<AIChatClientKey>(chat.client());
    values.set<AIChatApplierKey>(applier.value());
    values.set<AIChatThreadSaverKey>(std::make_shared<AIChatThreadSaver>());
    // No executor is supplied; the tests that need tool activity send its start and end actions
    // themselves.
    values.set<OpenAIToolExecutorKey>(std::shared_ptr<OpenAIToolExecutor>());
    values.set<Platform::KeychainKey>(keychain);
    const std::string_view key = "sk-test";
    keychain->write("openAiKey", std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~AIChatViewTest() override {
    // Listening stops and the queue drains while this test's dependencies are still in force; only
    // then are the earlier ones put back for the next test.
    store.send(F::StopListening{});
    harness().settle();
    Platform::DependencyValues::setProcessDefault(previous);
  }

  // A day's conversation: a question, an answer naming tasks, events and chips, and a live proposal.
  void fillDay() {
    const auto now = pinnedNow;
    Platform::Shared(SharedKeys::allProjects).set({project("inbox", "Inbox", 0), project("P1", "Work", 1)});
    // The two tasks lie in different projects, so the answer's task view has more than one group
    // to draw.
    Platform::Shared(SharedKeys::allTasks)
        .set({task("t1", "Write the report", "P1", 0), task("t2", "Call Sam", "inbox", 1)});
    auto standup = Fx::event("e1", "Standup", "cal-work");
    standup.startDate = now;
    standup.endDate = now.addingTimeInterval(900);
    Platform::Shared(SharedKeys::allEvents).set({standup});
    Platform::Shared(SharedKeys::allCalendars).set({calendar("cal-work", "Work", "3366FF")});
    auto before = task("t1", "Write the report", "P1", 0);
    auto after = before;
    after.title = "Write the report with numbers";
    // The shared task keeps its old title while the proposal carries the new one. The Accept
    // button is named after the new title, which is how the tests find it.
    proposal = Fx::taskUpdate(before, after);
    // The id lines and the Actions part are read out of the answer's text and drawn as groups and
    // chips, so they do not appear among the row's texts.
    std::vector<AIChatMessage> messages = {
        AIChatMessage(Platform::UUID(), "What is on today?", true, now, std::nullopt),
        AIChatMessage(Platform::UUID(),
                      "You have two tasks and a standup.\nTaskIDs: t1, t2\nEventIDs: e1\n\nActions:\n- Plan => Plan my day\n"
                      "- Later => Remind me later",
                      false, now, std::nullopt)};
    // Appended last, which makes the rows 0 the question, 1 the answer and 2 the proposal.
    messages = *F::appendProposalBlock(messages, proposal, now);
    Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& t) { t.messages = messages; });
    Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).set({proposal});
  }

  // The thread holds one answer of two chunks, as a streamed answer stands before it grows.
  void holdOneLongAnswer() {
    // The sentence is 60 characters long, so the loop stops after 15 of them at exactly 900, which
    // a row draws as two labels.
    std::string answer;
    while (answer.size() < 900) answer += "Start with the report, then move the call to the afternoon. ";
    Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& t) {
      t.messages = {AIChatMessage(Platform::UUID(), answer, false, pinnedNow, std::nullopt)};
    });
  }

  // The seed is fixed so that the quick actions stay the same. The caller owns the view and has to
  // keep it while the harness shows it.
  std::unique_ptr<AIChatView> show(double scale = 1.0) {
    auto view = std::make_unique<AIChatView>(
        AIChatView::Props{.store = store, .width = 464 * scale, .quickActionsSeed = 1});
    harness().show(*view, {static_cast<int>(464 * scale), 600});
    return view;
  }

  // Declared first, so the temporary home exists before the other members are built and goes after
  // them.
  Platform::SharedTesting::TemporaryHome home;
  // Captured before the constructor's body replaces the process default, and restored by the
  // destructor.
  Platform::DependencyValues previous = Platform::DependencyValues::processDefault();
  ChatTesting::ScriptedChat chat;
  ChatTesting::RecordingApplier applier;
  std::shared_ptr<Platform::InMemoryKeychain> keychain = std::make_shared<Platform::InMemoryKeychain>();
  const Platform::UUID threadID = *Platform::UUID::fromString("7A1B2C3D-0000-4000-8000-00000000AAAA");
  AIChangeProposal proposal;
  // Declared last and so destroyed first, before the chat and the applier that its dependencies
  // point into.
  Platform::Store<F> store = Platform::makeStore<F>(F::State{});
};

TEST_F(AIChatViewTest, anEmptyConversationShowsTheQuickActionsAndAChipOnlyFillsTheField) {
  auto view = show();
  EXPECT_TRUE(view->rows().empty());
  // The status element changes its type with the state of the chat, so the cast itself checks
  // which one is shown.
  auto* bar = dynamic_cast<QuickActionsBar*>(view->statusElement());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->chips().chips().size(), 4U);
  Platform::UI::Testing::click(*bar->chips().chips()[0]);
  harness().settle();
  EXPECT_EQ(store.state().inputText, bar->visibleActions()[0].prompt);
  // The chip's prompt went to the field only; a sent message would stand in the thread.
  EXPECT_TRUE(store.state().thread.value().messages.empty());
}

TEST_F(AIChatViewTest, aDaysConversationShowsItsGroupsChipsAndTheLiveProposal) {
  fillDay();
  auto view = show();
  const auto rows = view->rows();
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0]->shownTexts(), QStringList{"What is on today?"});
  // The text ends with the line break before the id lines, and a chip shows its label, not the
  // prompt it carries.
  EXPECT_THAT(rows[1]->shownTexts(), ::testing::ElementsAre("You have two tasks and a standup.\n", "Plan", "Later"));
  EXPECT_EQ(rows[1]->findChildren<TaskGroupsInlineView*>().size(), 1U);
  EXPECT_EQ(rows[1]->findChildren<EventsGroupedInlineView*>().size(), 1U);
  EXPECT_THAT(rows[2]->shownTexts(), ::testing::ElementsAre("Accept", "Reject"));
  // The question and the answer's text can be selected and copied.
  for (auto* row : {rows[0], rows[1]}) {
    const auto labels = row->findChildren<QLabel*>();
    ASSERT_FALSE(labels.empty());
    EXPECT_TRUE(labels.front()->textInteractionFlags() & Qt::TextSelectableByMouse);
  }
  EXPECT_EQ(rows[0]->findChildren<QLabel*>().front()->text(), "What is on today?");
  // Accept sends the parsed proposal; the row reads the decision back from the thread.
  Platform::UI::Testing::click(harness().find(*view, "Accept change: Write the report with numbers"));
  // The accept runs through the store's effects and back through the thread, so several rounds may
  // be needed. The limit of 50 makes a decision that never shows fail the check below instead of
  // hanging.
  for (int i = 0; i < 50 && view->rows()[2]->shownTexts() != QStringList{"Change accepted"}; ++i) harness().settle();
  EXPECT_EQ(view->rows()[2]->shownTexts(), QStringList{"Change accepted"});
  EXPECT_EQ(applier.writes.size(), 1U);
}

// "Delete" in the question empties the conversation and closes the question.
TEST_F(AIChatViewTest, deletingTheConversationEmptiesItAndClosesTheQuestion) {
  fillDay();
  auto view = show();
  Platform::UI::Testing::click(harness().find(*view, "Delete conversation"));
  harness().settle();
  const auto questions = [&] {
    int shown = 0;
    // Searched from the window, since the question may lie outside the view, and counted only
    // while visible, since a closed one may still exist as a child.
    for (const auto* alert : view->window()->findChildren<AlertView*>()) shown += alert->isVisible() ? 1 : 0;
    return shown;
  };
  ASSERT_EQ(questions(), 1);
  Platform::UI::Testing::click(harness().find(*view->window(), "Delete"));
  for (int i = 0; i < 50 && !store.state().thread.value().messages.empty(); ++i) harness().settle();
  EXPECT_TRUE(store.state().thread.value().messages.empty());
  // The thread can be empty a round before the question has gone, so it gets one more.
  harness().settle();
  EXPECT_EQ(questions(), 0) << "the question stays open after the conversation was deleted";
}

// A selectable text's size as the label itself measures it: the wrapped bounds, or the label's
// layout of the text at that width where it comes out taller.
QSize labelMeasure(const QString& text, const QFont& font, double width) {
  QLabel label(text);
  label.setFont(font);
  label.setTextFormat(Qt::PlainText);
  label.setWordWrap(true);
  label.setTextInteractionFlags(Qt::TextSelectableByMouse);
  label.setContentsMargins(0, 0, 0, 0);
  // The height of a million leaves the text room to grow, so only the width makes it wrap.
  const QRectF bounds =
      QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  // Narrow text gets its bounds rounded up plus one: 40.2 wide within 233.5 gives 42. Text that
  // fills its line is capped at the width rounded up, 234.
  const int wide = static_cast<int>(std::min(std::ceil(width), std::ceil(bounds.width()) + 1));
  return {wide, std::max(label.heightForWidth(wide), static_cast<int>(std::ceil(bounds.height())))};
}

TEST(MessageRowMeasure, aTextsBoundsAreTheSizeItsLabelTakes) {
  // The texts cover the ways a line can break: short, long, with an empty line and a final break,
  // one word of 300 letters with no place to wrap, Japanese without spaces, and a mix of writing
  // directions.
  QString sentences;
  while (sentences.size() < 800) sentences += "Start with the report, then move the call to the afternoon. ";
  QString word;
  while (word.size() < 300) word += "Averyverylongwordwithoutabreak";
  QString japanese;
  while (japanese.size() < 200) japanese += QString::fromUtf8("\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3002");
  const QString texts[] = {"Ok", sentences.left(130), sentences, sentences.left(300) + "\n\n" + sentences.left(200) + "\n",
                           word, japanese, QString::fromUtf8("caf\u00E9 \u0645\u0631\u062D\u0628\u0627 \u043F\u0440\u0438\u0432\u0435\u0442 ") + sentences.left(90)};
  const std::vector<QFont> fonts = {customFont(ZelCore::TextStyle::body), customFont(ZelCore::TextStyle::title2),
                                    customFont(ZelCore::TextStyle::footnote, ZelCore::FontWeight::semibold)};
  for (const auto& font : fonts) {
    for (const auto& text : texts) {
      // The fractional width checks that both measures round the same way.
      for (const double width : {96.0, 233.5, 456.0}) {
        EXPECT_EQ(MessageRow::measureText(text, font, width), labelMeasure(text, font, width))
            << text.size() << " characters at " << width << " in " << font.toString().toStdString();
      }
    }
  }
}

TEST_F(AIChatViewTest, aStreamedAnswersTextsKeepTheirFreshMeasureAndTheirLines) {
  // An answer of two chunks whose last one grows, as a streamed answer does; a row takes a kept
  // chunk's size from its last build, so each size must stay the one a fresh measure gives.
  holdOneLongAnswer();
  auto view = show();
  // Only the message's text changes and its id stays, so the view sees one answer growing.
  const auto grow = [&](const std::string& words) {
    Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& t) { t.messages.front().text += words; });
    harness().settle();
  };
  for (const std::string words : {"Keep", " a short break", " and then", "\nwrite to Sam about the figures of the quarter"}) {
    grow(words);
    const auto rows = view->rows();
    ASSERT_EQ(rows.size(), 1U);
    const auto labels = rows[0]->findChildren<QLabel*>();
    // These additions are short enough that no third label is needed.
    ASSERT_EQ(labels.size(), 2U) << words;
    QString shown;
    for (auto* label : labels) {
      EXPECT_EQ(label->size(), MessageRow::measureText(label->text(), label->font(), rows[0]->props().width))
          << label->text().size() << " characters after " << words;
      // The layout goes by the size hint, so it has to agree with the size the label was given.
      EXPECT_EQ(label->sizeHint(), label->size());
      shown += label->text();
    }
    // The added words are compared without the blank or line break they start with.
    EXPECT_TRUE(shown.endsWith(QString::fromStdString(words).trimmed())) << words;
  }
}

// What a row shows, label by label: text, size, font and colour.
struct ShownLabel {
  QString text;
  QSize size;
  QFont font;
  QColor color;
  // Two labels match only if text, size, font and colour all do.
  bool operator==(const ShownLabel&) const = default;
};
std::vector<ShownLabel> shownLabels(const MessageRow& row) {
  std::vector<ShownLabel> shown;
  for (auto* label : row.findChildren<QLabel*>()) {
    // The colour comes from the label's own palette, so a tint set on a single label is compared
    // too.
    shown.push_back({label->text(), label->size(), label->font(), label->palette().color(QPalette::WindowText)});
  }
  return shown;
}

TEST_F(AIChatViewTest, aStreamedChunkRetextsTheAnswersLabelsAsAFreshRowWouldShowThem) {
  // The answer grows as a stream does; where only its texts change, its labels take them and the
  // row builds nothing, and a row built afresh from the same message shows the same labels.
  Platform::Shared(SharedKeys::allTasks).set({task("t1", "Write the report", "inbox", 0)});
  holdOneLongAnswer();
  auto view = show();
  struct Step {
    std::string words;
    bool rebuilds;  // what the answer draws besides its texts changed
  };
  // The steps add up in one message. The id line names the task set above, so a group appears and
  // the row builds again; the words after it change only text. The 900 letters no longer fit the
  // labels there are.
  const Step steps[] = {{"Keep", false},
                        {" a short break", false},
                        {"\nwrite to Sam", false},
                        {"\nTaskIDs: t1\n", true},
                        {" and the figures", false},
                        {std::string(900, 'x'), true}};  // a chunk more
  for (const auto& step : steps) {
    auto* row = view->rows().at(0);
    // The build count and the label pointers are taken before the text grows, to be compared with
    // those after it.
    const auto builds = row->builds();
    const auto labels = row->findChildren<QLabel*>();
    Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& t) { t.messages.front().text += step.words; });
    harness().settle();
    // The view must keep the row object itself, or the pointers and the count taken above would
    // describe another row.
    ASSERT_EQ(view->rows().at(0), row) << step.words;
    EXPECT_EQ(row->builds() != builds, step.rebuilds) << step.words;
    // Compares pointers: the same labels have to be there, not new ones with equal text.
    if (!step.rebuilds) EXPECT_EQ(row->findChildren<QLabel*>(), labels) << step.words;
    MessageRow fresh(row->props());
    // Wrapping depends on the width, so the fresh row gets the grown row's before its labels are
    // compared.
    fresh.setFixedWidth(row->width());
    harness().show(fresh, {row->width(), 600});
    EXPECT_EQ(shownLabels(*row), shownLabels(fresh)) << step.words;
    EXPECT_EQ(row->shownTexts(), fresh.shownTexts()) << step.words;
    EXPECT_EQ(row->sizeHint(), fresh.sizeHint()) << step.words;
  }
}

// The names of the controls Tab visits from the switch on, up to Send.
QStringList tabOrder(AIChatView& view) {
  // The walk starts on the switch's Chat side, which is why that name is not in the result.
  harness().find(view, "Chat").setFocus(Qt::TabFocusReason);
  QStringList order;
  // The limit of 40 ends the walk if Send is never reached; the callers then see it in the order
  // they get.
  for (int i = 0; i < 40 && (order.isEmpty() || order.back() != "Send"); ++i) {
    // The key goes to whatever holds the focus at that moment, as each step moves it on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << QApplication::focusWidget()->accessibleName();
  }
  return order;
}

TEST_F(AIChatViewTest, tabRunsInReadingOrderFromTheSwitchThroughTheConversationToSend) {
  fillDay();
  auto view = show();
  // A row added after the field was made still comes before it.
  const auto now = pinnedNow;
  Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& t) {
    t.messages.push_back(AIChatMessage(Platform::UUID(), "Anything else?\n\nActions:\n- Later today => Plan later", false,
                                       now, std::nullopt));
  });
  harness().settle();
  const QStringList order = tabOrder(*view);
  const auto at = [&](const QString& name) { return order.indexOf(name); };
  // A name that is not in the order gives -1, which would pass as coming early, so the first chip
  // is checked to be there at all.
  ASSERT_NE(at("Plan"), -1) << order.join(" | ").toStdString();
  EXPECT_EQ(order.mid(0, 2), (QStringList{"Memories", "Delete conversation"}));
  EXPECT_LT(at("Delete conversation"), at("Plan"));
  EXPECT_LT(at("Plan"), at("Later"));
  EXPECT_LT(at("Later"), at("Accept change: Write the report with numbers"));
  EXPECT_LT(at("Accept change: Write the report with numbers"), at("Later today"));
  // The accept-all button stands below the conversation, so it comes after the chips of the newest
  // row too.
  EXPECT_LT(at("Later today"), at("Accept all"));
  EXPECT_LT(at("Accept all"), at("Message"));
  EXPECT_EQ(order.back(), "Send");
}

// Delete in the confirmation closes it at once, as the conversation empties; Cancel keeps it.
TEST_F(AIChatViewTest, deleteInTheConfirmationClosesItAtOnce) {
  fillDay();
  auto view = show();
  harness().settle();
  // The confirmation is recognised by its question in any visible top-level widget, so it is found
  // wherever it was opened.
  const auto asked = [] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible() && Platform::UI::Testing::Harness::texts(*top).contains("Delete this conversation?")) return true;
    }
    return false;
  };
  Platform::UI::Testing::click(Platform::UI::Testing::Harness::find(*view, "Delete conversation"));
  harness().settle();
  ASSERT_TRUE(asked()) << Platform::UI::Testing::Harness::texts(*view).join(" | ").toStdString();
  QWidget* deleteButton = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    for (QWidget* w : top->findChildren<QWidget*>()) {
      // The name must match in full, so the "Delete conversation" button that opened the question
      // is not taken for this one.
      if (w->isVisible() && w->accessibleName() == "Delete") deleteButton = w;
    }
  }
  ASSERT_NE(deleteButton, nullptr);
  Platform::UI::Testing::click(*deleteButton);
  // The check follows the flush alone; the work of emptying the thread is given its time only
  // afterwards.
  harness().flush();
  EXPECT_FALSE(asked()) << "the confirmation stays after Delete";
  harness().settle();
  EXPECT_TRUE(Platform::Shared(SharedKeys::aiChatThread).value().messages.empty());
}

TEST_F(AIChatViewTest, rowsThatComeChangeOrGoShowTheirMessageAndTabKeepsReadingOrder) {
  fillDay();
  auto view = show();
  const QString accept = "Accept change: Write the report with numbers";
  struct Step {
    const char* what;
    std::function<void(std::vector<AIChatMessage>&)> change;
    // Each name must come before the next one in the Tab order; names between them are allowed.
    QStringList inOrder;
    QStringList absent;
  };
  // The steps build on each other: the third adds its chip to the answer that the second brought,
  // and the fourth removes the first answer, taking Plan and Later with it.
  const Step steps[] = {
      {"a chunk into the answer",
       [](auto& m) { m[1].text.insert(m[1].text.find('.'), " and a review"); },
       {"Delete conversation", "Plan", "Later", accept, "Accept all", "Message", "Send"},
       {}},
      {"an answer with a chip comes",
       [](auto& m) {
         m.push_back(AIChatMessage(Platform::UUID(), "Anything else?\n\nActions:\n- Later today => Plan later", false,
                                   pinnedNow, std::nullopt));
       },
       {"Later", accept, "Later today", "Accept all", "Message"},
       {}},
      {"its chunk draws a second chip",
       [](auto& m) { m.back().text += "\n- Tomorrow => Plan tomorrow"; },
       {accept, "Later today", "Tomorrow", "Accept all", "Message"},
       {}},
      {"the first answer goes",
       [](auto& m) { m.erase(m.begin() + 1); },
       {"Delete conversation", accept, "Later today", "Tomorrow", "Accept all", "Message", "Send"},
       {"Plan", "Later"}},
  };
  for (const auto& step : steps) {
    Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& t) { step.change(t.messages); });
    harness().settle();
    const auto messages = store.state().thread.value().messages;
    const auto rows = view->rows();
    ASSERT_EQ(rows.size(), messages.size()) << step.what;
    // Rows and messages are compared place by place, so a row left with an old text or put in the
    // wrong place fails.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->props().message, messages[i]) << step.what << " " << i;
    const QStringList order = tabOrder(*view);
    for (qsizetype i = 1; i < step.inOrder.size(); ++i) {
      EXPECT_LT(order.indexOf(step.inOrder[i - 1]), order.indexOf(step.inOrder[i]))
          << step.what << ": " << order.join(" | ").toStdString();
    }
    for (const auto& name : step.absent) EXPECT_EQ(order.indexOf(name), -1) << step.what << ": " << name.toStdString();
  }
  // A row made after the chat was shown answers as the first ones do, and reads the claimed proposals.
  Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& t) {
    t.messages.push_back(
        AIChatMessage(Platform::UUID(), "One more?\n\nActions:\n- Next week => Plan next week", false, pinnedNow, std::nullopt));
  });
  harness().settle();
  Platform::UI::Testing::click(harness().find(*view, "Next week"));
  harness().settle();
  EXPECT_EQ(store.state().inputText, "Plan next week");
  // Filled by hand to act out an accept that is under way; each row has to receive the set,
  // whether or not it shows that proposal.
  Platform::Shared(AIChangeProposalKeys::applyingAIChangeProposals).set({proposal.id});
  harness().settle();
  for (auto* row : view->rows()) EXPECT_EQ(row->props().claimed, std::set<Platform::UUID>{proposal.id});
  // Emptied again, so no proposal is left claimed when the test ends.
  Platform::Shared(AIChangeProposalKeys::applyingAIChangeProposals).set({});
  harness().settle();
}

TEST_F(AIChatViewTest, returnSendsAndTheStatusFollowsTheAnswer) {
  chat.chunks = {"Sure. "};
  auto view = show();
  auto& field = view->inputBar().field();
  field.setFocus();
  // The blanks around the word stay in the field and go only when the message is sent.
  Platform::UI::Testing::type(field, "  hi  ");
  harness().settle();
  EXPECT_EQ(store.state().inputText, "  hi  ");
  // With Shift, Return adds a line break and sends nothing.
  QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(store.state().inputText, "  hi  \n");
  QTest::keyClick(&field, Qt::Key_Return);
  // Checked right after the key, before any settling, while the answer is still to come.
  EXPECT_TRUE(view->inputBar().isGlowing());
  for (int i = 0; i < 50 && store.state().isTyping; ++i) harness().settle();
  const auto messages = store.state().thread.value().messages;
  ASSERT_EQ(messages.size(), 2U);
  // The field held "  hi  " and a line break, and the message is that text trimmed. The answer
  // below keeps its final blank.
  EXPECT_EQ(messages[0].text, "hi");
  EXPECT_EQ(messages[1].text, "Sure. ");
  EXPECT_TRUE(field.toPlainText().isEmpty());
  // Once the answer is complete the quick actions take the status place again.
  EXPECT_NE(dynamic_cast<QuickActionsBar*>(view->statusElement()), nullptr);
}

// A message sent with the Send button leaves the keyboard in the field, as Return does, so the
// next message can be typed at once and Escape still reaches the chat.
TEST_F(AIChatViewTest, sendingWithTheButtonKeepsTheKeyboardInTheField) {
  chat.chunks = {"Sure. "};
  auto view = show();
  auto& field = view->inputBar().field();
  field.setFocus();
  Platform::UI::Testing::type(field, "hi");
  harness().settle();
  // Through the window, as a pointer clicks: the button takes the focus it is given on a click.
  QTest::mouseClick(&harness().find(*view, "Send"), Qt::LeftButton);
  harness().settle();
  for (int i = 0; i < 50 && store.state().isTyping; ++i) harness().settle();
  ASSERT_EQ(store.state().thread.value().messages.size(), 2U);
  // Checked after the answer has arrived, so nothing that happened during it may have moved the
  // focus either.
  EXPECT_EQ(QApplication::focusWidget(), &field);
}

TEST_F(AIChatViewTest, theStatusElementIsTheBannerThenTheTypingIndicator) {
  auto view = show();
  store.send(F::SetTyping{true});
  // Typing is already on, so this also shows that a running tool's banner wins over the typing
  // indicator.
  store.send(F::ToolActivityStart{"Fetching tasks"});
  harness().settle();
  auto* banner = dynamic_cast<ActivityBanner*>(view->statusElement());
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->accessibleName(), "Assistant: Fetching tasks");
  store.send(F::ToolActivityEnd{"done"});
  // Ends the answer together with its activity; typing is then switched on again with no tool
  // running, which leaves the indicator.
  store.send(F::StreamingFinished{Platform::UUID()});
  store.send(F::SetTyping{true});
  harness().settle();
  EXPECT_NE(dynamic_cast<TypingIndicator*>(view->statusElement()), nullptr);
}

TEST_F(AIChatViewTest, withReducedMotionTheBannersAnimationRestsOnItsLastFrame) {
  auto view = show();  // the application first: it reads the desktop's own setting when made
  auto& animator = Platform::UI::Animator::shared();
  animator.setReducedMotion(true);
  store.send(F::SetTyping{true});
  store.send(F::ToolActivityStart{"Fetching tasks"});
  harness().settle();
  auto* banner = dynamic_cast<ActivityBanner*>(view->statusElement());
  ASSERT_NE(banner, nullptr);
  const auto* player = banner->animation().player();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->isStill());
  // Frames count from zero, so the last one is the total less one.
  EXPECT_EQ(player->currentFrame(), player->totalFrames() - 1);
  // The animator is shared by the process, so the setting is taken back for later tests, and the
  // player has to notice the change.
  animator.setReducedMotion(false);
  EXPECT_FALSE(player->isStill());
}

TEST_F(AIChatViewTest, withoutAKeyTheNoticeShowsAndTheMemoriesTabShowsBothCards) {
  // The fixture's keychain already holds a key, so an empty one takes its place in the process
  // default before the view is made.
  keychain = std::make_shared<Platform::InMemoryKeychain>();
  auto values = Platform::DependencyValues::processDefault();
  values.set<Platform::KeychainKey>(keychain);
  Platform::DependencyValues::setProcessDefault(values);
  Platform::Shared(SharedKeys::aiStaticUserMemory).set(std::string("Likes tea\nWorks late"));
  auto view = show();
  // The setup state may take several rounds to arrive; the limit lets the check below fail instead
  // of waiting for ever.
  for (int i = 0; i < 50 && !store.state().needsSetup; ++i) harness().settle();
  EXPECT_TRUE(view->showsSetupNotice());
  // A folder named by the environment is kept; otherwise the snapshots go beside the test program.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/chat").toLocal8Bit());
  }
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    // A second view on the same store, so each appearance is drawn from a fresh build.
    auto shown = std::make_unique<AIChatView>(AIChatView::Props{.store = store, .quickActionsSeed = 1});
    Theme::setAppearance(*shown, appearance);
    harness().show(*shown, {464, 600});
    const std::string name = appearance == ZelCore::Appearance::light ? "chat-not-set-up-light" : "chat-not-set-up-dark";
    EXPECT_TRUE(QFile::exists(harness().snapshot(*shown, name)));
  }
  // The static profile was set above and the summary comes now, so both cards have something to
  // show, the summary first.
  store.send(F::UpdateThreadSummary{std::string("Planned the week.")});
  view->selectTab(AIChatView::Tab::memories);
  harness().settle();
  const auto* memories = view->findChild<MemoriesTabView*>();
  ASSERT_NE(memories, nullptr);
  EXPECT_EQ(memories->cardTitles(), (std::vector<std::string>{"Conversation Summary", "Static Profile"}));
}

TEST_F(AIChatViewTest, SnapshotsInLightAndDarkAtTwoTextScales) {
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/chat").toLocal8Bit());
  }
  fillDay();
  Platform::Shared(SharedKeys::aiStaticUserMemory).set(std::string("Likes tea in the morning\nWorks late on Thursdays"));
  Platform::Shared factor(ZelCore::fontFactor);
  // Two text scales and two appearances make four passes, and with four images in each there are
  // 16 files.
  for (const double scale : {1.0, 1.4}) {
    factor.set(scale);
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      // Scale and appearance are both in the name, as in "-light-1.4", so no pass overwrites
      // another's image.
      const std::string suffix = std::string(appearance == ZelCore::Appearance::light ? "-light" : "-dark") +
                                 (scale > 1 ? "-1.4" : "-1.0");
      auto view = std::make_unique<AIChatView>(AIChatView::Props{.store = store, .quickActionsSeed = 1});
      Theme::setAppearance(*view, appearance);
      harness().show(*view, {464, 600});
      view->setFocus(Qt::OtherFocusReason);  // the field, as the tray opens the chat
      EXPECT_TRUE(QFile::exists(harness().snapshot(*view, "chat-day" + suffix)));
      view->conversation().setOffset(0);  // the conversation's start: the question and the answer's groups
      EXPECT_TRUE(QFile::exists(harness().snapshot(*view, "chat-day-start" + suffix)));
      store.send(F::SetTyping{true});
      store.send(F::ToolActivityStart{"Looking at your calendar"});
      harness().settle();
      EXPECT_TRUE(QFile::exists(harness().snapshot(*view, "chat-activity" + suffix)));
      // One store serves all four passes, so the activity and typing are ended here or the next
      // pass would open with the banner showing.
      store.send(F::ToolActivityEnd{"done"});
      store.send(F::StreamingFinished{Platform::UUID()});
      store.send(F::SetTyping{false});
      view->selectTab(AIChatView::Tab::memories);
      store.send(F::UpdateThreadSummary{std::string("We planned the week and moved the report to Friday.")});
      harness().settle();
      EXPECT_TRUE(QFile::exists(harness().snapshot(*view, "chat-memories" + suffix)));
      view->selectTab(AIChatView::Tab::chat);
    }
  }
  // The font factor is shared, so it goes back to 1.0 for the tests that measure text after this
  // one.
  factor.set(1.0);
}

}  // namespace
}  // namespace Vorna::Testing
