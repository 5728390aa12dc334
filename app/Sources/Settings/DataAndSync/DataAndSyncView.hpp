#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/DataAndSync/DataAndSyncFeature.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

class QLabel;

namespace Platform::UI {
class Box;
class SheetPresentation;
}  // namespace Platform::UI

namespace Vorna {

class CloudSyncToggle;
class DataActionButton;
class LoaderView;

// The data page: the cloud sync card, the export (saved where the user picks) and the import, and
// the confirmed wipe of this device's workspace.
class DataAndSyncView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double sectionSpacing = 48, itemSpacing = ZelCore::SpacingManager::defaultPadding, loaderSize = 48;
  struct Props {
    std::optional<Platform::Store<DataAndSyncFeature>> store;  // none: its own, living with the page
  };
  // A file dialog, open or save; `done` gets the chosen path or none. Tests put their own.
  enum class FileDialogKind { openImport, saveExport };
  using FileChooser = std::function<void(QWidget& parent, FileDialogKind kind, const std::filesystem::path& suggested,
                                         std::function<void(std::optional<std::filesystem::path>)> done)>;
  static FileChooser setFileChooser(FileChooser chooser);

  explicit DataAndSyncView(Props props = {}, QWidget* parent = nullptr);
  ~DataAndSyncView() override;
  void setProps(Props, const Platform::UI::Transaction& = Platform::UI::Transaction::current()) {}

  DataActionButton* exportButton() const { return export_; }
  DataActionButton* importButton() const { return import_; }
  DataActionButton* deleteButton() const { return delete_; }
  QLabel* messageLine() const { return message_; }
  CloudSyncToggle* cloudSyncToggle() const { return cloud_; }
  bool showsLoading() const;
  bool showsMessage() const;

 protected:
  void textScaleChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void render(const DataAndSyncFeature::State& state, const Platform::UI::Transaction& tx);
  std::unique_ptr<QWidget> confirmation();
  void send(DataAndSyncFeature::Action action) { store_.send(std::move(action)); }
  // The button that held the focus when an import began, to have it again when it ends.
  QWidget* focusBeforeLoading_ = nullptr;

  Platform::Store<DataAndSyncFeature> store_;
  std::vector<QLabel*> titles_;
  QLabel* description_ = nullptr;
  QLabel* dangerDescription_ = nullptr;
  QLabel* loadingCaption_ = nullptr;
  QLabel* message_ = nullptr;
  CloudSyncToggle* cloud_ = nullptr;
  DataActionButton* export_ = nullptr;
  DataActionButton* import_ = nullptr;
  DataActionButton* delete_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
