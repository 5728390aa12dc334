/*
 * Builds the whole form once, then keeps it in step with the editor's store through two bindings.
 * One projects the state into Shown and renders it into the child controls; the other watches the
 * stored copy of the same task and passes changes made elsewhere to the store. Edits go the other
 * way, from the controls' callbacks through send. The order in the constructor matters: the store
 * reference first, then the box that fills the child pointers, then the focus sync and the
 * bindings whose callbacks use those pointers.
 */
#include "app/Sources/TaskEditor/TaskEditorView.hpp"

#include <QMouseEvent>
#include <QPainter>

#include "app/Sources/Components/EditorTextEditor.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/MacRecurrenceSheet.hpp"
#include "app/Sources/Components/ProjectPicker.hpp"
#include "app/Sources/Components/TagsView.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/TaskEditor/AttachmentRowView.hpp"
#include "app/Sources/TaskEditor/TaskEditorAttachmentMenu.hpp"
#include "app/Sources/TaskEditor/TaskEditorDateSection.hpp"
#include "app/Sources/TaskEditor/TaskEditorScheduleButtons.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {
// Inside the file's own namespace, where the batched build meets the feature file's same alias.
using F = TaskEditorFeature;
// quickSpring goes with focus changes, closing selectors and saving a repeat rule; moveSpring with
// deleting the task or choosing another project.
constexpr auto quickSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
constexpr auto moveSpring = Platform::Animation::spring(0.5, 1.0, 0);
constexpr double fieldSpacing = 4;
constexpr double attachmentSpacing = 6;
constexpr double headerTopPadding = 4;
constexpr double uploadVerticalPadding = 4;
constexpr double spinnerSize = 16;
constexpr double dividerOpacity = 0.5;

// Falls back to the key itself when it has no localized text, so a label is not left blank for
// want of a translation.
QString localizedQ(const char* key) { return QString::fromStdString(LocalizedStringKey(key).localizedText().value_or(key)); }

// Without a project the button gets a white folder icon, which also serves as the placeholder look
// until render has run. The tint is the same in every theme.
ZelIconButton::Props projectLook(const std::optional<ZelCore::Project>& project) {
  ZelIconButton::Props p;
  p.alignment = ControlAlignment::leading;
  p.buttonStyle = IconButtonStyle::active;
  p.buttonLayout = IconButtonLayout::iconText;
  p.icon = project ? project->icon : std::string("folder");
  const ZelCore::Color tint = ZelCore::Color::fromHex(project ? project->color : std::string("FFFFFF"));
  p.iconColor = ZelCore::ThemedColor::same(tint);
  p.title = "Project";
  // The project's own title, never looked up as a text key; "Error" when the project is missing.
  p.text = project ? LocalizedStringKey(project->title) : LocalizedStringKey("Error");
  p.horizontalPadding = ZelCore::SpacingManager::defaultSpacing;
  return p;
}
}  // namespace

Platform::Store<F> TaskEditorView::makeStore(const ZelCore::TaskDo& task) { return Platform::makeStore<F>(F::State(task)); }

TaskEditorView::TaskEditorView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  store_.replace(props_.store, UI::Transaction::none());
  // The title, notes and tags start from the task as it is now, so the first layout already has
  // their content. The project button has to wait for render, which looks the project up.
  const auto& initial = props_.store.state().task;
  // Each call makes a new line one unit high. The colour is resolved inside the paint callback, so
  // a repaint picks up the colour then current.
  const auto divider = [this] {
    return shape([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::border().opacity(dividerOpacity))); })
        .frame(std::nullopt, 1)
        .maxSize(UI::infinity, 1);
  };
  // Filled in by into() while the box is being built, and usable only after that; the tint calls
  // below rely on it.
  UI::TextLeaf* header = nullptr;
  UI::TextLeaf* uploading = nullptr;
  ZelIconButton::Props closeLook;
  closeLook.alignment = ControlAlignment::bottom;
  closeLook.icon = "xmark";
  closeLook.title = "Close";
  closeLook.shortcut = QKeySequence(Qt::Key_Escape);
  closeLook.horizontalPadding = ZelCore::SpacingManager::defaultSpacing;
  // Closing sends no action to the editor's store. It clears the shared selection, to which the
  // host responds by dropping the form.
  closeLook.action = [] { Platform::Shared(SharedKeys::selectedTask).withLock([](auto& id) { id.reset(); }); };
  ZelIconButton::Props deleteLook;
  deleteLook.alignment = ControlAlignment::bottom;
  deleteLook.buttonStyle = IconButtonStyle::destructive;
  deleteLook.description = LocalizedStringKey("Move this task to Deleted");
  deleteLook.icon = "xmark.bin";
  deleteLook.title = "Delete task";
  deleteLook.horizontalPadding = ZelCore::SpacingManager::defaultSpacing;
  deleteLook.action = [this] { send(F::DeleteButtonTapped{}, moveSpring); };

  // The keys "dates" and "uploading" are what render and the shows... methods look up. The divider
  // under the dates sits inside that keyed stack so that it disappears together with the section
  // instead of leaving two lines in a row. The upload row starts hidden.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::leading},
             hstack({.alignment = UI::Alignment::center},
                    text(localizedQ("Task Details"), {.font = customFont(TextStyle::headline)}).into(header).padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing),
                    spacer(), control(close_, std::move(closeLook)))
                 .padding(UI::Edges::top, headerTopPadding)
                 .maxSize(UI::infinity),
             vstack({.spacing = fieldSpacing, .alignment = UI::Alignment::center},
                    control(title_, titleProps(initial.title))
                        .maxSize(UI::infinity),
                    control(notes_, notesProps(initial.notes))
                        .maxSize(UI::infinity))
                 .maxSize(UI::infinity),
             control(tags_, TagsView::Props{.tagIDs = initial.tags}).padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing).maxSize(UI::infinity),
             divider(),
             control(project_, ZelSelectorButton::Props{.button = projectLook(std::nullopt)}),
             divider(),
             vstack({.spacing = fieldSpacing, .alignment = UI::Alignment::leading},
                    control(dates_, TaskEditorDateSection::Props{.store = props_.store, .clearFocus = [this] { clearFocus(); }})
                        .maxSize(UI::infinity),
                    divider())
                 .maxSize(UI::infinity)
                 .key("dates"),
             vstack({.spacing = attachmentSpacing, .alignment = UI::Alignment::leading},
                    control(attachments_, ZelSelectorButton::Props{}),
                    hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                           control(std::make_unique<LoaderView>(LoaderView::Props{.size = spinnerSize})).frame(spinnerSize, spinnerSize),
                           text(localizedQ("Uploading..."), {.font = customFont(TextStyle::callout)}).into(uploading), spacer())
                        .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing)
                        .padding(UI::Edges::vertical, uploadVerticalPadding)
                        .maxSize(UI::infinity)
                        .key("uploading")
                        .hidden(),
                    control([this] {
                      auto rows = std::make_unique<UI::KeyedList<ZelCore::Attachment, AttachmentRowView>>(
                          UI::ListBase::Options{.spacing = 0, .rowPadding = UI::Insets::of(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing)});
                      // The raw pointer is taken before ownership moves into the box, and stays
                      // valid only as long as the box keeps the list.
                      attachmentRows_ = rows.get();
                      attachmentRows_->makeRow = [this](const ZelCore::Attachment& a) {
                        return new AttachmentRowView({.attachment = a, .onRemove = removal(a.id)});
                      };
                      return std::unique_ptr<QWidget>(std::move(rows));
                    }())
                        .maxSize(UI::infinity))
                 .maxSize(UI::infinity),
             divider(),
             hstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::center},
                    control(schedule_, TaskEditorScheduleButtons::Props{
                                           .store = props_.store,
                                           .clearFocus = [this] { clearFocus(); },
                                           .onCustomRecurrence =
                                               [this] { presentCustomRecurrenceSheet(); }}),
                    spacer(), control(delete_, std::move(deleteLook)))
                 .maxSize(UI::infinity)));
  tint(*header, DC::gray());
  tint(*uploading, DC::gray());
  // The first function reads the focused field from the store, the second writes a focus change
  // back as an action. Selector fields such as attachments share this value with the text fields.
  focus_.sync(props_.store, [](const F::State& s) { return s.focusedField.value(); },
              [](std::optional<FieldType> field) { return F::Action{F::SetFocusedField{field}}; });
  host_.bind(store_, [this](const F::State& s) { return project(s); },
             [this](const Shown& value, const UI::Transaction& tx) { render(value, tx); });
  // Follows only the task with this form's id, and yields nothing once that id is no longer in the
  // list. The result is a copy because `tasks` is local to the lambda and the found pointer leads
  // into it.
  host_.bind(store_,
             [](const F::State& s) -> std::optional<ZelCore::TaskDo> {
               const auto tasks = s.allTasks.value();
               if (const auto* found = tasks.find(s.id)) return *found;
               return std::nullopt;
             },
             [this](const std::optional<ZelCore::TaskDo>& stored, const UI::Transaction&) { taskChangedElsewhere(stored); });
}

TaskEditorView::~TaskEditorView() {
  // The sheet's callbacks reach this form; it does not outlive it.
  customSheet_.dismiss();
}

// The cast gives null when the handle's widget is null or not a recurrence sheet, so callers must
// check the result.
MacRecurrenceSheet* TaskEditorView::customRecurrenceSheet() const {
  return qobject_cast<MacRecurrenceSheet*>(customSheet_.widget());
}

// A request made while the sheet is open is ignored, which keeps the user's unfinished draft.
void TaskEditorView::presentCustomRecurrenceSheet() {
  if (customSheet_.isOpen()) return;
  const auto& task = props_.store.state().task;
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  // The draft is anchored on the task's effective start. A task without one, say with no start
  // date and no rule, gets a daily draft anchored on the current time.
  const Platform::Date anchor = task.effectiveStartDate(now).value_or(now);
  auto draft = task.recurrence ? TaskRecurrenceDraftState::initFromRecurrence(*task.recurrence, anchor)
                               : TaskRecurrenceDraftState(anchor, ZelCore::Recurrence::Frequency::daily);
  customSheet_ = MacRecurrenceSheet::present(
      *this, MacRecurrenceSheet::Props{
                 .draft = std::move(draft),
                 .onCancel = [this] { customSheet_.dismiss(); },
                 .onSave =
                     [this](ZelCore::Recurrence rule) {
                       // The rule is sent first and dismiss comes last, so nothing in this
                       // callback runs after the sheet holding it was told to close. Until then
                       // the draft's edits have not touched the task.
                       send(F::SaveRepeatButtonTapped{std::move(rule)}, quickSpring);
                       customSheet_.dismiss();
                     },
                 .readOnlySummary = std::nullopt});
}

void TaskEditorView::setProps(Props props, const UI::Transaction& tx) {
  // The form is made for one store; a host that changes the task makes a new form.
  props.store = props_.store;
  props_ = std::move(props);
  // With the store fixed, showBackground is the only property that can change, and only paintEvent
  // reads it. A plain repaint is enough, so the transaction goes unused.
  update();
  static_cast<void>(tx);
}

// A project id that is not in the list leaves `project` empty, which projectLook turns into its
// missing-project look. The match is copied out because `projects` is local.
TaskEditorView::Shown TaskEditorView::project(const F::State& state) const {
  const auto projects = state.allProjects.value();
  std::optional<ZelCore::Project> found;
  if (const auto* p = projects.find(state.task.projectID)) found = *p;
  return {.task = state.task, .uploading = state.isUploadingAttachment, .project = std::move(found)};
}

// Every child gets the same transaction, so one state change animates as a whole. The closures are
// rebuilt each time and therefore hold this render's values, such as the project id the picker
// marks as selected.
void TaskEditorView::render(const Shown& value, const UI::Transaction& tx) {
  const auto& task = value.task;
  title_->setProps(titleProps(task.title), tx);
  notes_->setProps(notesProps(task.notes), tx);
  tags_->setProps({.tagIDs = task.tags}, tx);

  auto projectButton = projectLook(value.project);
  projectButton.action = [this] {
    clearFocus();
    send(F::ProjectFieldPressed{});
  };
  project_->setProps({.button = std::move(projectButton),
                      .selectorContent =
                          [this, selected = task.projectID] {
                            return std::make_unique<ProjectPicker>(ProjectPicker::Props{
                                .selectedProjectID = selected,
                                .onProjectSelected =
                                    [this](const ZelCore::Project& chosen) { send(F::ProjectSelected{chosen.id}, moveSpring); }});
                          }},
                     tx);

  // A repeating task has no start-date section; an unset repeat flag counts as not repeating, so
  // the section stays.
  box_->item("dates")->setShown(!task.isRepeating.value_or(false), tx);

  ZelIconButton::Props attachmentsLook;
  attachmentsLook.alignment = ControlAlignment::leading;
  // Idle with no attachments, active from the first one on; the title text comes with the icon
  // either way.
  attachmentsLook.buttonStyle = task.attachments.empty() ? IconButtonStyle::idle : IconButtonStyle::active;
  attachmentsLook.buttonLayout = IconButtonLayout::iconText;
  attachmentsLook.icon = "document.badge.plus";
  attachmentsLook.title = "Attachments";
  attachmentsLook.horizontalPadding = ZelCore::SpacingManager::defaultSpacing;
  attachmentsLook.action = [this] {
    // Keyboard focus is cleared before the attachments field is set. focus_ writes its changes to
    // the same focused field, so the reverse order could wipe out the value just sent.
    clearFocus();
    send(F::SetFocusedField{FieldType::attachments}, quickSpring);
  };
  attachments_->setProps(
      {.button = std::move(attachmentsLook),
       .selectorContent =
           [this] { return std::make_unique<TaskEditorAttachmentMenu>(TaskEditorAttachmentMenu::Props{.store = props_.store}); }},
      tx);
  box_->item("uploading")->setShown(value.uploading, tx);
  // A row's removal closure is renewed together with its attachment, so the button always acts on
  // the id the row shows.
  attachmentRows_->apply(task.attachments, tx, [this](AttachmentRowView& row, const ZelCore::Attachment& a) {
    row.setProps({.attachment = a, .onRemove = removal(a.id)});
  });
}

// The id is captured by value because the closure lives on in the row after the caller's reference
// is gone.
std::function<void()> TaskEditorView::removal(const std::string& attachmentID) {
  return [this, attachmentID] { send(F::RemoveAttachment{attachmentID}); };
}

AttachmentRowView* TaskEditorView::attachmentRow(const std::string& attachmentID) const {
  return attachmentRows_->row(attachmentID);
}

void TaskEditorView::taskChangedElsewhere(const std::optional<ZelCore::TaskDo>& stored) {
  // Not on the first look: only a change of "allTasks" after the form was made counts.
  if (!seenTasks_) {
    seenTasks_ = true;
    return;
  }
  // Nothing is sent when the task has left the list, so the form keeps its last copy. A stored
  // task equal to the form's own is skipped too: if a title typed here has reached both copies
  // they match, and the edit is not sent round again.
  if (!stored || !store_.hasStore() || *stored == store_->state().task) return;
  send(F::UpdateEditor{stored->id, *stored});
}

// Qt delivers a show event each time the widget becomes visible again, so the flag limits this
// setup to the first. The title takes the focus only when it is empty; opening a task that has a
// title leaves the focus alone.
void TaskEditorView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  if (appeared_) return;
  appeared_ = true;
  send(F::UpdateStartTimeString{});
  send(F::UpdateEndTimeString{});
  send(F::UpdateReminderString{});
  if (store_.hasStore() && store_->state().task.title.empty()) send(F::SetFocusedField{FieldType::title});
}

// Reached by releases on the form's own surface or ones a child passed on, since Qt hands
// unaccepted mouse events to the parent. A click beside the controls thus closes an open selector.
void TaskEditorView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) send(F::CloseSelectors{}, quickSpring);
}

// With showBackground off nothing is painted, and whatever lies behind the form shows through.
void TaskEditorView::paintEvent(QPaintEvent*) {
  if (!props_.showBackground) return;
  QPainter(this).fillRect(rect(), color(DC::background()));
}

// Used by the constructor and by render alike, so the first layout and later updates have the same
// wiring. Submitting sends the text once more before giving up the focus, so the final text is in
// the store by the time the field is released.
EditorTextField::Props TaskEditorView::titleProps(const std::string& source) {
  return {.field = FieldType::title,
          .focusState = &focus_,
          .lineLimit = 3,
          .placeholder = "Task Title",
          .sourceText = source,
          .textColor = DC::neutral(),
          .onChange = [this](const std::string& t) { send(F::UpdateTask{t, std::nullopt, std::nullopt}); },
          .onSubmit =
              [this](const std::string& t) {
                send(F::UpdateTask{t, std::nullopt, std::nullopt});
                send(F::SetFocusedField{std::nullopt}, quickSpring);
              }};
}

EditorTextEditor::Props TaskEditorView::notesProps(const std::string& source) {
  const auto save = [this](const std::string& t) {
    // The form's copy first, so that the next keystroke builds on it, then the stored task.
    auto task = store_->state().task;
    // Starts from the task as the store has it now and changes the notes alone. With title "Milk"
    // and notes "a", typing "b" sets a task that still has title "Milk" and now notes "ab". This
    // reads the store directly, so one must be set.
    task.notes = t;
    send(F::Binding::set<&F::State::task>(std::move(task)));
    send(F::SaveTaskNotes{t});
  };
  return {.field = FieldType::notes,
          .focusState = &focus_,
          .lineLimit = 10,
          .placeholder = "Notes",
          .sourceText = source,
          .textColor = DC::gray(),
          .onChange = save,
          .onSubmit =
              [this, save](const std::string& t) {
                // Saves before releasing the field, in the same order as the title.
                save(t);
                send(F::SetFocusedField{std::nullopt}, quickSpring);
              }};
}

// Both answers come from the visibility last applied to the box, not from the state.
bool TaskEditorView::showsDateSection() const { return box_->item("dates")->shown(); }
bool TaskEditorView::showsUploadRow() const { return box_->item("uploading")->shown(); }

// Goes through focus_ rather than the store, so the keyboard focus is released as well as the
// focused field it is synced with. The date section and the schedule buttons receive this as their
// clearFocus callback.
void TaskEditorView::clearFocus() { focus_.set(std::nullopt); }

// Drops the action when no store is set. Leaving out the animation passes an empty one to the
// store.
void TaskEditorView::send(F::Action action, std::optional<Platform::Animation> animation) const {
  if (store_.hasStore()) store_->send(std::move(action), animation);
}

}  // namespace Vorna
