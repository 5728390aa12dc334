#pragma once

// The menu of the task editor's attachments button: "Add Link from Clipboard" (only while the
// clipboard holds text, which is captured when the menu is made) and "Import File" (one existing
// file, chosen in a file dialog that does not block). It hands the raw text or the chosen path to
// the editor; checking, reading and uploading are the editor's.

#include <functional>
#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "platform/Feature/Store.hpp"

namespace Vorna {

class PickerButton;

class TaskEditorAttachmentMenu final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double menuWidth = 240;

  // How a file is chosen: calls back with the chosen path, or nothing on cancel. The default shows
  // a QFileDialog with open(); tests put their own.
  using FileChooser = std::function<void(QWidget& parent, std::function<void(std::optional<std::string>)> done)>;
  static FileChooser setFileChooser(FileChooser chooser);

  struct Props {
    Platform::Store<TaskEditorFeature> store;
  };
  explicit TaskEditorAttachmentMenu(Props props, QWidget* parent = nullptr);
  ~TaskEditorAttachmentMenu() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // The clipboard text captured when the menu was made.
  const std::optional<std::string>& clipboardText() const { return clipboard_; }
  PickerButton* linkRow() const { return link_; }
  PickerButton* fileRow() const { return file_; }
  bool showsLinkRow() const;

 private:
  void importFile();

  Props props_;
  std::optional<std::string> clipboard_;
  PickerButton* link_ = nullptr;
  PickerButton* file_ = nullptr;
  class QWidget* box_ = nullptr;
};

}  // namespace Vorna
