#pragma once

// The form in which the user edits one task, top to bottom: the header with the close button, the
// title and notes, the tags, the project chooser, the start-date section (tasks that do not
// repeat), the attachments, and the bottom row of reminder, deadline and repeat buttons with the
// delete button. Every edit is an action of the editor's store; the form keeps only its keyboard
// focus and the custom repeat sheet's two flags.
//
// Its host makes it once per task id, from a store the host keeps (a redraw never makes a new
// store), and drops it when "selectedTask" changes.

#include <functional>
#include <memory>
#include <optional>

#include "app/Sources/Components/EditorTextEditor.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/FocusBinding.hpp"
#include "platform/UI/KeyedList.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class AttachmentRowView;
class TagsView;
class TaskEditorDateSection;
class TaskEditorScheduleButtons;
class ZelIconButton;
class ZelSelectorButton;

class MacRecurrenceSheet;

class TaskEditorView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<TaskEditorFeature> store;
    bool showBackground = true;
  };
  // A store of the editor for `task`, with the dependencies current now; the host keeps it.
  static Platform::Store<TaskEditorFeature> makeStore(const ZelCore::TaskDo& task);
  explicit TaskEditorView(Props props, QWidget* parent = nullptr);
  ~TaskEditorView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Platform::Store<TaskEditorFeature>& store() const { return props_.store; }

  // The custom repeat sheet over the editor's window: shown from the repeat menu's "Custom..." once
  // its panel has closed, on a fresh draft of the task's rule (or a daily one); only its Cancel and
  // Save close it.
  bool isShowingCustomRecurrenceSheet() const { return customSheet_.isOpen(); }
  MacRecurrenceSheet* customRecurrenceSheet() const;
  void presentCustomRecurrenceSheet();

  EditorTextField* titleField() const { return title_; }
  EditorTextEditor* notesField() const { return notes_; }
  ZelIconButton* closeButton() const { return close_; }
  ZelSelectorButton* projectButton() const { return project_; }
  ZelSelectorButton* attachmentsButton() const { return attachments_; }
  ZelIconButton* deleteButton() const { return delete_; }
  TaskEditorDateSection* dateSection() const { return dates_; }
  TaskEditorScheduleButtons* scheduleButtons() const { return schedule_; }
  bool showsDateSection() const;
  bool showsUploadRow() const;
  AttachmentRowView* attachmentRow(const std::string& attachmentID) const;
  std::optional<FieldType> keyboardFocus() const { return focus_.value(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Shown {
    ZelCore::TaskDo task;
    bool uploading = false;
    std::optional<ZelCore::Project> project;
    bool operator==(const Shown&) const = default;
  };
  Shown project(const TaskEditorFeature::State& state) const;
  void render(const Shown& shown, const Platform::UI::Transaction& tx);
  void taskChangedElsewhere(const std::optional<ZelCore::TaskDo>& stored);
  void send(TaskEditorFeature::Action action, std::optional<Platform::Animation> animation = std::nullopt) const;
  void clearFocus();
  std::function<void()> removal(const std::string& attachmentID);
  EditorTextField::Props titleProps(const std::string& source);
  EditorTextEditor::Props notesProps(const std::string& source);

  Props props_;
  bool appeared_ = false;
  Platform::UI::SheetHandle customSheet_;
  bool seenTasks_ = false;
  Platform::UI::StoreRef<TaskEditorFeature> store_;
  Platform::UI::FocusBinding<FieldType> focus_{*this};
  Platform::UI::Box* box_ = nullptr;
  ZelIconButton* close_ = nullptr;
  EditorTextField* title_ = nullptr;
  EditorTextEditor* notes_ = nullptr;
  TagsView* tags_ = nullptr;
  ZelSelectorButton* project_ = nullptr;
  TaskEditorDateSection* dates_ = nullptr;
  ZelSelectorButton* attachments_ = nullptr;
  Platform::UI::KeyedList<ZelCore::Attachment, AttachmentRowView>* attachmentRows_ = nullptr;
  TaskEditorScheduleButtons* schedule_ = nullptr;
  ZelIconButton* delete_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
