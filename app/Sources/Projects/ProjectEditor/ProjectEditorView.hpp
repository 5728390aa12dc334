#pragma once

// The project editor form of the tray: the header ("Project Details" with its close button, which
// Escape presses), the title and description fields, the colour and icon grids, and the complete
// and delete buttons with their confirmation dialogs (Escape cancels, Return confirms). It draws
// the editor feature's state and sends its actions; its one write of its own is the close
// button's clearing of "selectedProject". Tab walks title, description, colours, icons,
// complete, delete.

#include <memory>

#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Projects/ProjectEditor/ProjectEditorFeature.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/FocusBinding.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
class SheetPresentation;
}  // namespace Platform::UI

namespace Vorna {

class ColorPicker;
class EditorHeader;
class EditorTextEditor;
class EditorTextField;
class IconPicker;
class ZelIconButton;

class ProjectEditorView final : public ControlWidget {
  Q_OBJECT
 public:
  using Store = Platform::Store<ProjectEditorFeature>;
  struct Props {
    Store store;
  };
  static constexpr double spacing = ZelCore::SpacingManager::medium;
  static constexpr double fieldSpacing = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double sectionSpacing = 4;
  static constexpr int colorColumns = 10;
  static constexpr int iconColumns = 12;

  // The editor the tray shows for a selected project: a new store from the project.
  static std::unique_ptr<ProjectEditorView> make(const ZelCore::Project& project);

  explicit ProjectEditorView(Props props, QWidget* parent = nullptr);
  ~ProjectEditorView() override;
  // The store given first stays for the view's life.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  EditorHeader& header() const { return *header_; }
  EditorTextField& titleField() const { return *title_; }
  EditorTextEditor& descriptionField() const { return *notes_; }
  ColorPicker& colors() const { return *colors_; }
  IconPicker& icons() const { return *icons_; }
  ZelIconButton& completeButton() const { return *complete_; }
  ZelIconButton& deleteButton() const { return *delete_; }
  // The dialog on screen, if any.
  QWidget* openDialog() const;
  // The delete dialog's title for the title shown now.
  LocalizedStringKey deleteDialogTitle() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render(const ProjectEditorFeature::State& state, const Platform::UI::Transaction& tx);
  void send(ProjectEditorFeature::Action action, std::optional<Platform::Animation> animation = std::nullopt);
  std::unique_ptr<QWidget> dialog(bool completing);
  std::unique_ptr<QWidget> deleteDialog();

  Platform::UI::StoreRef<ProjectEditorFeature> store_;
  Platform::UI::FocusBinding<FieldType> focus_{*this};
  Platform::Subscription focusWatch_;
  EditorHeader* header_ = nullptr;
  EditorTextField* title_ = nullptr;
  EditorTextEditor* notes_ = nullptr;
  ColorPicker* colors_ = nullptr;
  IconPicker* icons_ = nullptr;
  ZelIconButton* complete_ = nullptr;
  ZelIconButton* delete_ = nullptr;
  std::vector<Platform::UI::SheetPresentation*> sheets_;
  bool focusedOnAppear_ = false;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
