/*
 * Offers two ways to attach something to a task and passes the answer to the editor's store. The
 * constructor reads the clipboard once and builds both rows, hiding the link row when there is no
 * text. The file row goes through a replaceable chooser, shared by all menus, which answers later
 * through a callback.
 */
#include "app/Sources/TaskEditor/TaskEditorAttachmentMenu.hpp"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include "app/Sources/Components/PickerButton.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
// One chooser for the whole process, made on first use; it is returned by reference so that
// setFileChooser can replace it in place.
TaskEditorAttachmentMenu::FileChooser& chooser() {
  static TaskEditorAttachmentMenu::FileChooser c = [](QWidget& parent,
                                                      std::function<void(std::optional<std::string>)> done) {
    auto* dialog = new QFileDialog(parent.window(), QObject::tr("Import File"));
    // The dialog is shown without blocking and outlives this call, so it deletes itself once
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // finished arrives for acceptance and for cancelling alike, so done is called in both cases
    // and the caller is not left waiting.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
      const QStringList files = dialog->selectedFiles();
      if (result == QDialog::Accepted && !files.isEmpty()) {
        done(files.front().toStdString());
      } else {
        done(std::nullopt);
      }
    });
    dialog->open();
  };
  return c;
}

PickerButton::Props row(LocalizedStringKey title, std::string icon, std::function<void()> action) {
  return {.buttonStyle = ZelButtonStyle::primary,
          .icon = std::move(icon),
          .iconColor = DC::gray(),
          .title = std::move(title),
          .titleColor = DC::neutral(),
          .isInsideOverlay = true,
          .autoSizing = true,
          .action = std::move(action)};
}

std::optional<std::string> readClipboard() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) return std::nullopt;
  return data->text().toStdString();
}
}  // namespace

// Gives back the chooser used until now, so that a caller can restore it afterwards.
TaskEditorAttachmentMenu::FileChooser TaskEditorAttachmentMenu::setFileChooser(FileChooser next) {
  return std::exchange(chooser(), std::move(next));
}

// The clipboard is read before the rows are built because the link row's visibility depends on it.
// Text copied while the menu is open changes neither the row nor what it sends.
TaskEditorAttachmentMenu::TaskEditorAttachmentMenu(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), clipboard_(readClipboard()) {
  using namespace UI::Build;
  auto* box = UI::Box::make(
      this, vstack({.spacing = 0, .alignment = UI::Alignment::center},
                   control(link_, row("Add Link from Clipboard", "link",
                                      [this] {
                                        if (clipboard_) props_.store.send(TaskEditorFeature::AddAttachmentLink{*clipboard_});
                                      }))
                       .maxSize(UI::infinity)
                       .key("link")
                       .hidden(!clipboard_.has_value()),
                   control(file_, row("Import File", "paperclip", [this] { importFile(); })).maxSize(UI::infinity))
                .frame(menuWidth));
  box_ = box;
}

TaskEditorAttachmentMenu::~TaskEditorAttachmentMenu() = default;

// The rows need no update: their actions read props_ when tapped and so use the new store.
void TaskEditorAttachmentMenu::setProps(Props props, const UI::Transaction&) { props_ = std::move(props); }

// The header knows box_ only as a QWidget; the cast holds because the constructor stores a Box
// there and nothing else assigns it.
bool TaskEditorAttachmentMenu::showsLinkRow() const { return static_cast<UI::Box*>(box_)->item("link")->shown(); }

void TaskEditorAttachmentMenu::importFile() {
  // The panel closes right after this row's action: the dialog belongs to the window, and the
  // store is kept by value, so the answer arrives even after the menu is gone.
  QWidget* anchor = window();
  chooser()(*anchor, [store = props_.store](std::optional<std::string> path) {
    // Cancelling gives no path and sends nothing.
    if (path) store.send(TaskEditorFeature::ImportAttachmentFile{*path});
  });
}

}  // namespace Vorna
