/*
 * Drives the editor widgets the way a user would, with hovers, clicks and key presses on a shown
 * window, and checks what they display and report. The widgets of a form share one focus binding
 * that works both ways: setting its value moves the keyboard focus, and moving the focus updates
 * its value. Text goes in through props and comes back through callbacks, which the tests record
 * in lists and counters. After setting the binding, a test flushes the harness before it looks at
 * the widgets. The clear button differs in that its hover state lives in a store, which is tested
 * both alone and behind its view.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "app/Sources/Components/ClearButton.hpp"
#include "app/Sources/Components/ClearButtonView.hpp"
#include "app/Sources/Components/EditorButton.hpp"
#include "app/Sources/Components/EditorHeader.hpp"
#include "app/Sources/Components/EditorTextEditor.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/Components/PickerTestSupport.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/UI/FocusBinding.hpp"
#include "platform/UI/StackLayout.hpp"

namespace {

using namespace Vorna;
using Vorna::Testing::harness;
using Vorna::Testing::press;
namespace UI = Platform::UI;
namespace DC = ZelCore::DesignColor;

// A form of editor widgets sharing one focus binding.
struct Form {
  // Declared first because the layout and the focus binding are built on it. Members are destroyed
  // in reverse order, so the binding goes before the window does.
  QWidget window;
  UI::StackLayout* layout = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 8, .alignment = UI::Alignment::fill}, &window);
  UI::FocusBinding<FieldType> focus{window};
  QLineEdit* outside = nullptr;
  Form() { layout->setContentsMargins(24, 24, 24, 24); }  // nothing under the resting pointer
  // Makes the window the widget's parent, places it in the layout and hands back the same pointer
  // with its own type, so a test can create and keep a widget in one expression.
  template <class W>
  W* add(W* w) {
    w->setParent(&window);
    layout->add(w);
    return w;
  }
  // Call this once, after the widgets under test have been added: the outside field comes last, so
  // Tab reaches it after them. It takes the focus so that no bound field starts out with it.
  void show() {
    outside = add(new QLineEdit());
    outside->setAccessibleName("outside");
    harness().show(window, {360, 400});
    outside->setFocus();  // no field holds the focus at first
    harness().flush();
  }
  ~Form() {
    // The widgets hold a pointer to the focus binding, so they are deleted here, while the members
    // still exist. Only direct children are listed, because deleting one also deletes the widgets
    // inside it, and a full list would then name them a second time.
    for (auto* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
  }
};

// Collects the reports of one widget, so that a test can check both their content and how many
// there were.
struct Events {
  std::vector<std::string> changes;
  std::vector<std::string> submits;
  int clears = 0;
};

// Builds the same props on each call except for the source text and the field, so a second call
// with another text plays the part of an owner passing down a changed value. Tests that need a
// different flag or limit change the result before handing it over.
EditorTextField::Props fieldProps(Form& form, Events& events, std::string source, FieldType field = FieldType::title) {
  return {.clearButton = true,
          .field = field,
          .focusState = &form.focus,
          .icon = "textformat",
          .lineLimit = 1,
          .placeholder = "Task Title",
          .sourceText = std::move(source),
          .textColor = DC::neutral(),
          .onClear = [&events] { ++events.clears; },
          .onChange = [&events](const std::string& t) { events.changes.push_back(t); },
          .onSubmit = [&events](const std::string& t) { events.submits.push_back(t); }};
}

TEST(EditorTextField, TakesTheOwnersTextOnlyWhileNotFocusedAndNeverReportsIt) {
  Form form;
  Events events;
  auto* field = form.add(new EditorTextField(fieldProps(form, events, "Plan")));
  form.show();
  EXPECT_EQ(field->text(), "Plan");
  EXPECT_TRUE(events.changes.empty());  // seeding reports nothing

  field->setProps(fieldProps(form, events, "Plan trip"));
  EXPECT_EQ(field->text(), "Plan trip");
  EXPECT_TRUE(events.changes.empty());

  form.focus.set(FieldType::title);
  harness().flush();
  // Stops here if the focus has not arrived, since typing and the dropped update below mean
  // nothing without it.
  ASSERT_TRUE(field->isFocused());
  QTest::keyClicks(&field->entry(), "!");
  // A change reports the whole text, not just the character typed.
  EXPECT_EQ(events.changes, std::vector<std::string>{"Plan trip!"});
  field->setProps(fieldProps(form, events, "From elsewhere"));  // dropped while focused
  EXPECT_EQ(field->text(), "Plan trip!");

  // Return submits the text once and gives up the focus, which leaves the binding without a value.
  press(field->entry(), Qt::Key_Return);
  EXPECT_EQ(events.submits, std::vector<std::string>{"Plan trip!"});
  EXPECT_FALSE(form.focus.value().has_value());
  // The dropped value is not applied later; the next change is.
  field->setProps(fieldProps(form, events, "From elsewhere"));
  // The source is the same as in the last props, so nothing counts as changed although the field
  // is no longer focused. Only a source that differs from the one before replaces the text, as
  // "Newer" does next.
  EXPECT_EQ(field->text(), "Plan trip!");
  field->setProps(fieldProps(form, events, "Newer"));
  EXPECT_EQ(field->text(), "Newer");
  // Still only the typed change: neither "Plan trip" nor "Newer" was reported back to the owner.
  EXPECT_EQ(events.changes.size(), 1u);
}

TEST(EditorTextField, BorderFillAndClearMarkFollowHoverFocusAndState) {
  // No borderWidth means that no border is drawn. An error keeps its 1.2 border under hover or
  // focus, while the normal state has one of 1.0 only when hovered without focus. The fill follows
  // the focus alone, and the clear mark appears with either hover or focus.
  struct Case {
    const char* name;
    bool hovered, focused;
    TextFieldState state;
    std::optional<double> borderWidth;
    bool fill, clear;
  };
  const Case cases[] = {
      {"resting", false, false, TextFieldState::normal, std::nullopt, false, false},
      {"hovered", true, false, TextFieldState::normal, 1.0, false, true},
      {"focused", false, true, TextFieldState::normal, std::nullopt, true, true},
      {"hovered and focused", true, true, TextFieldState::normal, std::nullopt, true, true},
      {"error", false, false, TextFieldState::error, 1.2, false, false},
      {"error hovered", true, false, TextFieldState::error, 1.2, false, true},
      {"error focused", false, true, TextFieldState::error, 1.2, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for every case, so that neither focus nor hover carries over from the one before.
    Form form;
    Events events;
    // The text must not be empty, because an empty field shows no clear mark even when hovered.
    auto props = fieldProps(form, events, "Text");
    props.textFieldState = c.state;
    auto* field = form.add(new EditorTextField(props));
    form.show();
    if (c.focused) form.focus.set(FieldType::title);
    if (c.hovered) UI::Testing::hover(*field);
    harness().flush();
    const auto border = field->border();
    // Reduces the border to an optional width, so one comparison catches both a wrong width and a
    // border that should not be there.
    EXPECT_EQ(border ? std::optional(border->first) : std::nullopt, c.borderWidth);
    if (border) {
      EXPECT_EQ(border->second, Theme::resolve(c.state == TextFieldState::error ? DC::red() : DC::border(), field));
    }
    EXPECT_EQ(field->showsFocusFill(), c.fill);
    EXPECT_EQ(field->showsClearMark(), c.clear);
  }
}

TEST(EditorTextField, TheClearMarkNeedsTextBothFlagsAndOnlyClears) {
  Form form;
  Events events;
  // The three fields share one binding, so each needs a field type of its own.
  auto* empty = form.add(new EditorTextField(fieldProps(form, events, "", FieldType::email)));
  auto noFlag = fieldProps(form, events, "x", FieldType::password);
  noFlag.clearButton = false;
  auto* unflagged = form.add(new EditorTextField(noFlag));
  auto* field = form.add(new EditorTextField(fieldProps(form, events, "Text")));
  form.show();
  for (auto* f : {empty, unflagged, field}) UI::Testing::hover(*f);
  // The loop has left the pointer on the last field, so each field is hovered again right before
  // its own check.
  UI::Testing::hover(*empty);
  EXPECT_FALSE(empty->showsClearMark());
  // Without text the leading symbol is dimmed to light gray; the field with text further down
  // shows it in the neutral colour.
  EXPECT_EQ(empty->leadingSymbolColor(), Theme::resolve(DC::lightGray(), empty));
  UI::Testing::hover(*unflagged);
  EXPECT_FALSE(unflagged->showsClearMark());
  UI::Testing::hover(*field);
  harness().flush();
  ASSERT_TRUE(field->showsClearMark());
  EXPECT_EQ(field->leadingSymbolColor(), Theme::resolve(DC::neutral(), field));
  EXPECT_EQ(field->clearMark().accessibleName(), "Clear");
  UI::Testing::click(field->clearMark());
  EXPECT_EQ(events.clears, 1);
  EXPECT_EQ(field->text(), "Text");  // the owner decides what clearing does
  EXPECT_TRUE(events.submits.empty());
  EXPECT_EQ(field->entry().accessibleName(), "Task Title");
}

TEST(EditorTextField, AWrappingFieldKeepsPastedLineBreaksAsSpaces) {
  Form form;
  Events events;
  auto props = fieldProps(form, events, "");
  // A limit above 1 gives the field an entry that wraps, a QPlainTextEdit, which the cast below
  // relies on.
  props.lineLimit = 3;
  auto* field = form.add(new EditorTextField(props));
  form.show();
  auto* plain = qobject_cast<QPlainTextEdit*>(&field->entry());
  ASSERT_NE(plain, nullptr);
  form.focus.set(FieldType::title);
  harness().flush();
  // Holds both kinds of line break. The pair "\r\n" has to become one space, not two.
  QApplication::clipboard()->setText("one\ntwo\r\nthree");
  plain->paste();
  EXPECT_EQ(field->text(), "one two three");
  // Return submits here as well and adds no line, even though the entry could hold several.
  press(*plain, Qt::Key_Return);
  EXPECT_EQ(events.submits, std::vector<std::string>{"one two three"});
}

// The counterpart of fieldProps for the notes: it shares the form's binding under a field type of
// its own, so an editor can stand next to a title field.
EditorTextEditor::Props editorProps(Form& form, Events& events, std::string source) {
  return {.field = FieldType::notes,
          .focusState = &form.focus,
          .lineLimit = 5,
          .placeholder = "Notes",
          .sourceText = std::move(source),
          .textColor = DC::gray(),
          .onChange = [&events](const std::string& t) { events.changes.push_back(t); },
          .onSubmit = [&events](const std::string& t) { events.submits.push_back(t); }};
}

TEST(EditorTextEditor, SubmitsOncePerLossOfFocusAndBreaksLinesOnShiftReturn) {
  Form form;
  // The title field records into its own events, so its submits cannot distort the counts taken
  // for the editor.
  Events fieldEvents;
  Events events;
  auto* title = form.add(new EditorTextField(fieldProps(form, fieldEvents, "Title")));
  auto* notes = form.add(new EditorTextEditor(editorProps(form, events, "")));
  form.show();
  // The placeholder is hidden through its opacity: a quarter while the editor is empty, 0 once
  // there is text.
  EXPECT_EQ(notes->placeholderOpacity(), 0.25);
  EXPECT_EQ(notes->leadingKind(), std::nullopt);

  form.focus.set(FieldType::notes);
  harness().flush();
  QTest::keyClicks(&notes->entry(), "a");
  // With Shift held, Return breaks the line and keeps the focus, so nothing is submitted yet.
  QTest::keyClick(&notes->entry(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(&notes->entry(), "b");
  EXPECT_EQ(notes->text(), "a\nb");
  EXPECT_EQ(notes->placeholderOpacity(), 0.0);
  EXPECT_TRUE(events.submits.empty());

  // Return gives up the focus: one submit.
  press(notes->entry(), Qt::Key_Return);
  EXPECT_EQ(events.submits, std::vector<std::string>{"a\nb"});
  EXPECT_FALSE(form.focus.value().has_value());

  // Focus moving between other fields, or onto the editor, submits nothing; leaving it does.
  form.focus.set(FieldType::title);
  harness().flush();
  form.focus.set(FieldType::notes);
  harness().flush();
  // Still the one submit from Return: since then the title has gained and lost the focus, and the
  // editor has only gained it.
  EXPECT_EQ(events.submits.size(), 1u);
  form.focus.set(FieldType::title);
  harness().flush();
  // Submitted again although the text is the same as the first time. What triggers a submit is
  // losing the focus, not having edited something.
  EXPECT_EQ(events.submits.size(), 2u);
  EXPECT_TRUE(title->isFocused());

  // An owner's change while not focused replaces the text, reported neither way.
  const auto changes = events.changes.size();
  notes->setProps(editorProps(form, events, "From the store"));
  EXPECT_EQ(notes->text(), "From the store");
  // Compared with the count taken just before, because the typing above has already reported
  // changes.
  EXPECT_EQ(events.changes.size(), changes);
  EXPECT_EQ(events.submits.size(), 2u);
}

TEST(EditorTextEditor, OutlineWhileHoveredUnlessFocusedFillWhileFocused) {
  Form form;
  Events events;
  auto* notes = form.add(new EditorTextEditor(editorProps(form, events, "Text")));
  form.show();
  EXPECT_FALSE(notes->showsOutline());
  UI::Testing::hover(*notes);
  harness().flush();
  EXPECT_TRUE(notes->showsOutline());
  // The pointer still rests on the editor, so it is the focus that removes the outline and not the
  // end of hovering.
  form.focus.set(FieldType::notes);
  harness().flush();
  EXPECT_FALSE(notes->showsOutline());
  EXPECT_TRUE(notes->showsFocusFill());
}

TEST(EditorForm, TabRunsThroughTheFieldsInOrderAndTheBindingFollows) {
  Form form;
  Events a, b;
  form.add(new EditorTextField(fieldProps(form, a, "Title")));
  auto* notes = form.add(new EditorTextEditor(editorProps(form, b, "")));
  form.show();
  form.focus.set(FieldType::title);
  harness().flush();
  // The key goes to whichever widget has the focus, because it is the entry inside a field that
  // takes the keyboard, not the field around it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  harness().flush();
  // Here the keyboard moved the focus and the binding followed, the reverse of setting its value.
  EXPECT_EQ(form.focus.value(), std::optional(FieldType::notes));
  EXPECT_EQ(QApplication::focusWidget(), &notes->entry());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  harness().flush();
  // Tab moves on from the editor and is not typed into the notes.
  EXPECT_EQ(QApplication::focusWidget(), form.outside);
  EXPECT_EQ(b.submits.size(), 1u);  // leaving the notes submits them
}

TEST(EditorHeader, TheCloseButtonAndEscapeRunTheCloseAction) {
  Form form;
  int closes = 0;
  auto* header = form.add(new EditorHeader({.title = "Project Details", .buttonAction = [&] { ++closes; }}));
  // Given no close action, so it must not offer a close button.
  auto* plain = form.add(new EditorHeader({.title = ""}));
  form.show();
  EXPECT_EQ(header->title(), "Project Details");
  EXPECT_TRUE(header->showsCloseButton());
  EXPECT_FALSE(plain->showsCloseButton());
  EXPECT_EQ(header->closeButton().accessibleName(), "Close");
  UI::Testing::click(header->closeButton());
  EXPECT_EQ(closes, 1);
  // Sent to the window and not to the header, so Escape has to work wherever the focus is. It adds
  // one to the click's count.
  QTest::keyClick(&form.window, Qt::Key_Escape);
  harness().flush();
  EXPECT_EQ(closes, 2);
}

TEST(EditorButton, TheBackgroundAndClearSymbolFollowTheRow) {
  // Selected wins over hovered, and hovered over focused, when the background is chosen. The clear
  // symbol shows when the row is selected or hovered, but not for focus alone.
  struct Case {
    const char* name;
    bool selected, hovered, focused;
    EditorButton::Background background;
    bool clear;
  };
  const Case cases[] = {
      {"resting", false, false, false, EditorButton::Background::none, false},
      {"focused", false, false, true, EditorButton::Background::focusRing, false},
      {"hovered", false, true, false, EditorButton::Background::outline, true},
      {"hovered and focused", false, true, true, EditorButton::Background::outline, true},
      {"selected", true, false, false, EditorButton::Background::fill, true},
      {"selected, hovered and focused", true, true, true, EditorButton::Background::fill, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form form;
    auto* row = form.add(new EditorButton({.isSelected = c.selected, .icon = "calendar", .placeholder = "Date",
                                           .text = "Tomorrow", .onClear = [] {}, .onTap = [] {}}));
    form.show();
    // The row is given no field of the form's binding, so it is focused directly.
    if (c.focused) row->setFocus();
    if (c.hovered) UI::Testing::hover(*row);
    harness().flush();
    EXPECT_EQ(row->background(), c.background);
    EXPECT_EQ(row->showsClearSymbol(), c.clear);
  }
}

TEST(EditorButton, AnEmptyValueShowsTheDimmedPlaceholderAndTheClearSymbolOnlyClears) {
  Form form;
  int taps = 0, clears = 0;
  auto* empty = form.add(new EditorButton({.icon = "calendar", .placeholder = "Date", .text = "", .onClear = [] {}}));
  auto* tinted = form.add(new EditorButton({.icon = "flag", .iconColor = DC::red(), .placeholder = "Priority"}));
  auto* row = form.add(new EditorButton({.isSelected = true, .placeholder = "Date", .text = "Tomorrow",
                                         .onClear = [&] { ++clears; }, .onTap = [&] { ++taps; }}));
  form.show();
  UI::Testing::hover(*empty);
  EXPECT_TRUE(empty->showsPlaceholder());
  EXPECT_EQ(empty->shownText(), "Date");
  // An icon without a colour of its own is dimmed along with the placeholder, at a quarter of the
  // neutral colour. The tinted row is just as empty but keeps its red.
  EXPECT_EQ(empty->iconTint(), Theme::resolve(DC::neutral().opacity(0.25), empty));
  // The row is hovered and has a clear action, but without a value there is nothing to clear.
  EXPECT_FALSE(empty->showsClearSymbol());
  EXPECT_EQ(tinted->iconTint(), Theme::resolve(DC::red(), tinted));
  // The symbol belongs to the row, so clicking it must not count as a tap on the row too.
  UI::Testing::click(row->clearSymbol());
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(taps, 0);
  row->setFocus();
  // Return on the focused row counts as a tap and then gives up the focus.
  press(*row, Qt::Key_Return);
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(row->hasFocus());
}

// Leaves selected without a value. The title is black for light and white for dark, so its colour
// tells which appearance the view has used.
ClearButton::State clearState() {
  return {.title = "Today", .titleLightColor = {0, 0, 0, 1}, .titleDarkColor = {1, 1, 1, 1}, .icon = "star.fill"};
}

TEST(ClearButton, HoverIsTheOnlyChangeAndAClickOnlyReports) {
  Platform::TestStore<ClearButton> store(clearState());
  store.send(ClearButton::UpdateIsHovering{true}, [](auto& s) { s.isHovering = true; });
  // Hovering reported twice changes nothing, nor does the click after it, so neither is given an
  // expected change.
  store.send(ClearButton::UpdateIsHovering{true});
  store.send(ClearButton::ButtonClicked{});
  store.send(ClearButton::UpdateIsHovering{false}, [](auto& s) { s.isHovering = false; });
  auto unset = clearState();
  auto unselected = clearState();
  unselected.selected = false;
  EXPECT_NE(unset, unselected);  // not set and false are different values
}

TEST(ClearButtonView, TheTintFollowsSelectionThenHover) {
  // Selection decides first: a selected button keeps the accent at 0.35 whether hovered or not.
  // Hover matters only without selection, where it replaces light gray at 0.15 with the accent at
  // 0.1.
  struct Case {
    const char* name;
    std::optional<bool> selected;
    bool hovered;
    ZelCore::ThemedColor fill;
  };
  // Resolved for the dark appearance because every window below is pinned to it, which also keeps
  // the result independent of the desktop.
  const auto accent = DC::customAccent().resolved(ZelCore::Appearance::dark);
  const Case cases[] = {
      {"resting", std::nullopt, false, DC::lightGray().opacity(0.15)},
      {"not selected, hovered", false, true, ZelCore::ThemedColor::same({accent.red, accent.green, accent.blue, 0.1})},
      {"selected", true, false, DC::customAccent().opacity(0.35)},
      {"selected and hovered", true, true, DC::customAccent().opacity(0.35)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    Theme::setAppearance(window, ZelCore::Appearance::dark);
    auto state = clearState();
    state.selected = c.selected;
    auto store = Platform::makeStore<ClearButton>(state);
    auto* view = new ClearButtonView(store, &window);
    view->setGeometry(QRect(QPoint(40, 40), view->sizeHint()));  // away from the resting pointer
    harness().show(window, {200, 120});
    if (c.hovered) UI::Testing::hover(*view);
    // Hovering reaches the view by way of the store, so pending work has to run before the state
    // and the fill are read.
    harness().settle();
    EXPECT_EQ(store.state().isHovering, c.hovered);  // the pointer goes through the store
    const QColor fill = view->backgroundFill();
    const QColor expected = Theme::resolve(c.fill, ZelCore::Appearance::dark);
    // The tolerance allows for rounding between colour types, yet still tells an alpha of 0.1 from
    // one of 0.15.
    EXPECT_NEAR(fill.redF(), expected.redF(), 0.01);
    EXPECT_NEAR(fill.greenF(), expected.greenF(), 0.01);
    EXPECT_NEAR(fill.blueF(), expected.blueF(), 0.01);
    EXPECT_NEAR(fill.alphaF(), expected.alphaF(), 0.01);
    EXPECT_EQ(view->titleColor(), QColor::fromRgbF(1, 1, 1, 1));  // the dark title colour
  }
}

}  // namespace
