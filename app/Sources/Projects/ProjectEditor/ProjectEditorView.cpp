/*
 * Builds the project form once, then redraws it from the store. State changes reach render, which
 * hands every control but the header fresh props, and the controls' callbacks go back through send
 * as actions. Three confirmation sheets follow flags in the same state, so a dialog is opened or
 * closed by changing state, not by touching the widget. Focus is bound in both directions. The
 * constructor depends on its order: the store is kept first, the controls are made next, and the
 * bindings that use them come last.
 */
#include "app/Sources/Projects/ProjectEditor/ProjectEditorView.hpp"

#include <QPainter>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/ColorPicker.hpp"
#include "app/Sources/Components/EditorHeader.hpp"
#include "app/Sources/Components/EditorTextEditor.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/IconPicker.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/ColorManager.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/DesignSystem/IconManager.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/SheetPresentation.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
namespace {

using Editor = ProjectEditorFeature;
using EditorState = Editor::State;

constexpr double dividerHeight = 1;
constexpr double labelVerticalPadding = 6;

// Copies the icon manager's list into the vector of strings the picker's props take. It runs for
// the first build and again on each render.
std::vector<std::string> availableProjectIcons() {
  const auto& icons = ZelCore::IconManager::projectIcons();
  return {icons.begin(), icons.end()};
}

}  // namespace

// Makes the feature's state from the project and wraps it in a new store. The view then takes that
// store over through its props.
std::unique_ptr<ProjectEditorView> ProjectEditorView::make(const ZelCore::Project& project) {
  return std::make_unique<ProjectEditorView>(Props{Platform::makeStore<ProjectEditorFeature>(EditorState(project))});
}

ProjectEditorView::ProjectEditorView(Props props, QWidget* parent) : ControlWidget(parent) {
  // This has to come first, because the initial state read below comes out of this store.
  store_.keepFirst([&] { return std::move(props.store); });
  using namespace UI::Build;
  // The natural width is 0 and the maximum is unbounded, so the line stretches across the column
  // while its height stays at 1. The border colour is looked up inside the paint callback, so each
  // repaint asks for it again.
  const auto divider = [this] {
    return shape([this](QPainter& painter, const QRectF& frame) { painter.fillRect(frame, color(DC::border())); },
                 QSizeF(0, dividerHeight))
        .maxSize(UI::infinity, dividerHeight);
  };
  // These four stay null until the labels are built with into(), which is why the tints are
  // applied only after the box is made.
  UI::TextLeaf* colorLabel = nullptr;
  UI::TextLeaf* iconLabel = nullptr;
  UI::SymbolLeaf* colorSymbol = nullptr;
  UI::SymbolLeaf* iconSymbol = nullptr;
  const double labelSize = ZelCore::FontSizeManager::scaledSize(ZelCore::TextStyle::body);
  // The two out-parameters are references to the caller's pointers, so each call fills its own
  // pair. If no localized text is found, the key itself is shown: "Color" then reads "Color".
  const auto label = [&](const char* icon, const char* name, UI::SymbolLeaf*& symbolOut, UI::TextLeaf*& textOut) {
    return hstack({},
                  symbol(icon, {.size = labelSize}).into(symbolOut),
                  text(QString::fromStdString(LocalizedStringKey(name).localizedText().value_or(name)),
                       {.font = customFont(ZelCore::TextStyle::body)})
                      .into(textOut),
                  spacer())
        .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing)
        .padding(UI::Edges::vertical, labelVerticalPadding);
  };
  // Used only for the first props. Apart from the header's close action these carry no callbacks,
  // and the two buttons start with empty props; render supplies the rest.
  const EditorState& initial = store_.state();
  UI::Box::make(
      this,
      vstack({.spacing = spacing, .alignment = UI::Alignment::fill},
             control(header_, EditorHeader::Props{.title = "Project Details",
                                                  .buttonAction =
                                                      [] {
                                                        // Goes straight to the shared value and captures
                                                        // nothing, so closing sends no action to the
                                                        // editor's store.
                                                        Platform::Shared(SharedKeys::selectedProject).set(std::nullopt);
                                                      }}),
             divider(),
             vstack({.spacing = fieldSpacing, .alignment = UI::Alignment::fill},
                    control(title_, EditorTextField::Props{.field = FieldType::title,
                                                           .focusState = &focus_,
                                                           .lineLimit = 2,
                                                           .placeholder = "Project Title",
                                                           .sourceText = initial.title,
                                                           .textColor = DC::neutral()}),
                    control(notes_, EditorTextEditor::Props{.field = FieldType::notes,
                                                            .focusState = &focus_,
                                                            .lineLimit = 5,
                                                            .placeholder = "Description",
                                                            .sourceText = initial.notes,
                                                            .textColor = DC::neutral()})),
             divider(),
             vstack({.spacing = sectionSpacing, .alignment = UI::Alignment::fill},
                    label("camera.filters", "Color", colorSymbol, colorLabel),
                    control(colors_, ColorPicker::Props{.availableColors = ZelCore::ColorManager::selectableColorHexes(),
                                                        .selectedColor = initial.selectedColor,
                                                        .columns = colorColumns})),
             divider(),
             vstack({.spacing = sectionSpacing, .alignment = UI::Alignment::fill},
                    label("face.smiling", "Icon", iconSymbol, iconLabel),
                    control(icons_, IconPicker::Props{.availableIcons = availableProjectIcons(),
                                                      .selectedIcon = initial.selectedIcon.value_or(""),
                                                      .columns = iconColumns})
                        .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultPadding)),
             divider(),
             hstack({}, spacer(), control(complete_, ZelIconButton::Props{}), control(delete_, ZelIconButton::Props{}))));
  tint(*colorLabel, DC::gray());
  tint(*iconLabel, DC::gray());
  tint(*colorSymbol, DC::gray());
  tint(*iconSymbol, DC::gray());
  // The width may grow with the parent, but the size hint is the upper limit for the height, so
  // spare room below does not stretch the form.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

  // Focus both ways: the state's field moves the caret; a focus the user moves is reported.
  host_.bind(store_, [](const EditorState& s) { return s.focusedField; },
             [this](const std::optional<FieldType>& field, const UI::Transaction&) { focus_.set(field); });
  // The comparison stops an echo. If the state moves the caret to the title, the observer sees
  // title on both sides and sends nothing. If the user then clicks into the description, notes
  // differs from title and is reported. Leaving both fields reports no field at all.
  focusWatch_ = focus_.observe([this](std::optional<FieldType>, std::optional<FieldType> now) {
    if (store_.isPresent() && store_.state().focusedField != now) send(Editor::SetFocusedField{now}, Editor::fieldSpring);
  });
  // The selector returns the whole state, so a change to any field counts as a change here, not
  // just one that a particular control shows.
  host_.bind(store_, [](const EditorState& s) { return s; }, [this](const EditorState& s, const UI::Transaction& tx) { render(s, tx); });

  // The condition looks at the completion as well as the flag: once the project is completed this
  // sheet no longer applies, even if its flag is still true. The last callback writes the flag
  // back to false, which keeps the state in step when the sheet is closed from its own side.
  // sheets_ holds plain pointers for openDialog and does not own the sheets.
  sheets_.push_back(&UI::presentSheet(
      host_, store_, [](const EditorState& s) { return !s.isCompleted && s.showCompleteConfirmation; },
      [this] { return dialog(true); }, {.closesOnEscape = true, .defaultAction = [this] { send(Editor::CompleteConfirmationButtonTapped{}); }},
      [this] { send(Editor::Binding::set<&EditorState::showCompleteConfirmation>(false)); }));
  // The mirror of the sheet above. As one needs isCompleted false and the other needs it true, the
  // two conditions cannot hold together.
  sheets_.push_back(&UI::presentSheet(
      host_, store_, [](const EditorState& s) { return s.isCompleted && s.showUncompleteConfirmation; },
      [this] { return dialog(false); },
      {.closesOnEscape = true, .defaultAction = [this] { send(Editor::UncompleteConfirmationButtonTapped{}); }},
      [this] { send(Editor::Binding::set<&EditorState::showUncompleteConfirmation>(false)); }));
  // Deleting does not depend on completion, so this sheet can open for an active and for a
  // completed project.
  sheets_.push_back(&UI::presentSheet(
      host_, store_, [](const EditorState& s) { return s.showDeleteConfirmation; }, [this] { return deleteDialog(); },
      {.closesOnEscape = true, .defaultAction = [this] { send(Editor::DeleteConfirmationButtonTapped{}); }},
      [this] { send(Editor::Binding::set<&EditorState::showDeleteConfirmation>(false)); }));
}

ProjectEditorView::~ProjectEditorView() = default;

// Only the store could change here, and a later one is not taken up, so the transaction has no
// use.
void ProjectEditorView::setProps(Props props, const UI::Transaction&) {
  store_.keepFirst([&] { return std::move(props.store); });
}

// The one way from this view to its store. Without a store the action is dropped, so callbacks
// need no check of their own. Callers that name no animation, such as text edits and dialog
// answers, pass none on.
void ProjectEditorView::send(Editor::Action action, std::optional<Platform::Animation> animation) {
  if (store_.isPresent()) store_->send(std::move(action), animation);
}

// Each setProps call gives a complete set of props, because a member left out of the braces falls
// back to its default. A new prop or callback therefore has to be listed here, and in the
// constructor too if the first layout needs it.
void ProjectEditorView::render(const EditorState& state, const UI::Transaction& tx) {
  title_->setProps({.field = FieldType::title,
                    .focusState = &focus_,
                    .lineLimit = 2,
                    .placeholder = "Project Title",
                    .sourceText = state.title,
                    .textColor = DC::neutral(),
                    .onChange = [this](const std::string& text) { send(Editor::Binding::set<&EditorState::title>(text)); },
                    .onSubmit =
                        [this](const std::string& text) {
                          // The text is stored before the focus is given up, so the state already
                          // holds the submitted title when the focus changes.
                          send(Editor::Binding::set<&EditorState::title>(text));
                          send(Editor::SetFocusedField{std::nullopt}, Editor::fieldSpring);
                        }},
                   tx);
  // There is no onChange here, unlike the title: the description reaches the state when it is
  // submitted.
  notes_->setProps({.field = FieldType::notes,
                    .focusState = &focus_,
                    .lineLimit = 5,
                    .placeholder = "Description",
                    .sourceText = state.notes,
                    .textColor = DC::neutral(),
                    .onSubmit =
                        [this](const std::string& text) {
                          // Order matters: if the focus were cleared first, a render for that
                          // change could hand the field the old notes as its source text.
                          send(Editor::Binding::set<&EditorState::notes>(text));
                          send(Editor::SetFocusedField{std::nullopt}, Editor::fieldSpring);
                        }},
                   tx);
  // A tap only sends the colour. The mark moves when the new selectedColor comes back through
  // render.
  colors_->setProps({.availableColors = ZelCore::ColorManager::selectableColorHexes(),
                     .selectedColor = state.selectedColor,
                     .columns = colorColumns,
                     .onSelectedColor = [this](const std::string& c) { send(Editor::ColorTapped{c}, Editor::fieldSpring); }},
                    tx);
  // The picker takes a plain string, so a project without an icon passes an empty one.
  icons_->setProps({.availableIcons = availableProjectIcons(),
                    .selectedIcon = state.selectedIcon.value_or(""),
                    .columns = iconColumns,
                    .onIconSelected = [this](const std::string& i) { send(Editor::IconTapped{i}, Editor::fieldSpring); }},
                   tx);
  // Copied into a local so that icon, title and action come from the same render. With false the
  // button shows the checkmark and sends CompleteButtonTapped; after a render with true it shows
  // the back arrow and sends UncompleteButtonTapped.
  const bool completed = state.isCompleted;
  complete_->setProps({.alignment = ControlAlignment::bottom,
                       .buttonLayout = IconButtonLayout::iconOnly,
                       .buttonStyle = IconButtonStyle::normal,
                       .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
                       .icon = completed ? "arrow.uturn.backward.circle" : "checkmark.circle.fill",
                       .systemIcon = true,
                       .title = completed ? "Mark Project as Active" : "Complete Project",
                       .action =
                           [this, completed] {
                             if (completed) {
                               send(Editor::UncompleteButtonTapped{}, Editor::buttonSpring);
                             } else {
                               send(Editor::CompleteButtonTapped{}, Editor::buttonSpring);
                             }
                           }},
                      tx);
  // The tap deletes nothing by itself here: the dialog follows showDeleteConfirmation in the
  // state.
  delete_->setProps({.alignment = ControlAlignment::bottom,
                     .buttonLayout = IconButtonLayout::iconOnly,
                     .buttonStyle = IconButtonStyle::destructive,
                     .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
                     .description = LocalizedStringKey("Permanently delete this project and all its tasks."),
                     .icon = "xmark.bin",
                     .systemIcon = true,
                     .title = "Delete project",
                     .action = [this] { send(Editor::DeleteButtonTapped{}, Editor::buttonSpring); }},
                    tx);
}

// Reads the title in the editor's state, so a project renamed to Garden in the form asks: Delete
// "Garden" Project? An empty title, or a view without a store, gives the general question. The
// dialog takes this text once, when it is built.
LocalizedStringKey ProjectEditorView::deleteDialogTitle() const {
  const std::string title = store_.isPresent() ? store_.state().title : std::string();
  if (title.empty()) return "Delete Project?";
  return LocalizedStringKey("Delete \"%@\" Project?", {title});
}

// Serves both completion sheets; the flag is captured, so an open dialog keeps its meaning even if
// the state changes. Dismissing clears the same state flag that the sheet watches.
std::unique_ptr<QWidget> ProjectEditorView::dialog(bool completing) {
  auto view = std::make_unique<AlertView>(AlertView::Props{
      .dismiss =
          [this, completing] {
            if (completing) {
              send(Editor::Binding::set<&EditorState::showCompleteConfirmation>(false));
            } else {
              send(Editor::Binding::set<&EditorState::showUncompleteConfirmation>(false));
            }
          },
      .title = completing ? "Complete Project?" : "Mark Project as Active?",
      .description = completing
                         ? LocalizedStringKey("Completing this project will also complete all remaining tasks inside it.")
                         : LocalizedStringKey("This will move the project back to your active projects. Completed "
                                              "tasks will stay completed."),
      .action = {.title = completing ? "Complete Project" : "Mark Project as Active",
                 .style = AlertActionStyle::primary,
                 .handler =
                     [this, completing] {
                       // Sends the same action as the matching sheet's defaultAction in the
                       // constructor, so the button and Return agree; change both together.
                       if (completing) {
                         send(Editor::CompleteConfirmationButtonTapped{});
                       } else {
                         send(Editor::UncompleteConfirmationButtonTapped{});
                       }
                     }},
      .onCancel = {},
      .content = std::nullopt});
  view->resize(view->sizeHint());
  return view;
}

// The counterpart of dialog for deletion, with the destructive button style. Its handler and the
// delete sheet's defaultAction must likewise send the same action.
std::unique_ptr<QWidget> ProjectEditorView::deleteDialog() {
  auto view = std::make_unique<AlertView>(AlertView::Props{
      .dismiss = [this] { send(Editor::Binding::set<&EditorState::showDeleteConfirmation>(false)); },
      .title = deleteDialogTitle(),
      .description = LocalizedStringKey("All tasks in this project will be deleted."),
      .action = {.title = "Delete",
                 .style = AlertActionStyle::destructive,
                 .handler = [this] { send(Editor::DeleteConfirmationButtonTapped{}); }},
      .onCancel = {},
      .content = std::nullopt});
  view->resize(view->sizeHint());
  return view;
}

// Goes through the sheets in the order they were added: complete, uncomplete, delete. The first
// open one wins, and the result is null when none is open.
QWidget* ProjectEditorView::openDialog() const {
  for (const auto* sheet : sheets_) {
    if (sheet->isOpen()) return sheet->handle().widget();
  }
  return nullptr;
}

// Qt delivers a show event each time the widget is shown again, so a flag limits the focus request
// to the first one that finds a store.
void ProjectEditorView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // A project without a title opens with the caret in its title.
  if (!focusedOnAppear_ && store_.isPresent()) {
    // Set before the title is checked, so a project that opened with a title does not pull the
    // caret there on a later show, even if the title has been emptied since.
    focusedOnAppear_ = true;
    if (store_.state().title.empty()) send(Editor::SetFocusedField{FieldType::title}, Editor::fieldSpring);
  }
}

}  // namespace Vorna
