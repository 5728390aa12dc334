#include "app/Sources/TaskEditor/AttachmentPreviewWindow.hpp"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <mutex>
#include <system_error>
#include <vector>

#include "app/Sources/DesignSystem/ZelScrollBar.hpp"

namespace fs = std::filesystem;

namespace Vorna {

namespace {
constexpr qint64 textLimit = 5 * 1024 * 1024;
const QSize previewSize(720, 540);

QPointer<AttachmentPreviewWindow>& shown() {
  static QPointer<AttachmentPreviewWindow> window;
  return window;
}

// Copies handed to another program stay until the program quits.
void removeAtQuit(const fs::path& folder) {
  static std::vector<fs::path> folders;
  static std::once_flag connected;
  folders.push_back(folder);
  std::call_once(connected, [] {
    if (QCoreApplication::instance() == nullptr) return;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
      for (const auto& f : folders) {
        std::error_code ignored;
        fs::remove_all(f, ignored);
      }
    });
  });
}
}  // namespace

bool AttachmentPreviewWindow::isProgram(const fs::path& file) {
  static const char* const programs[] = {
      "application/x-executable", "application/x-sharedlib",    "application/x-pie-executable",
      "application/x-shellscript", "application/x-desktop",     "application/x-msdownload",
      "application/x-ms-dos-executable", "application/x-msi",   "application/vnd.microsoft.portable-executable",
      "application/x-java-archive", "application/x-perl",       "application/x-python-code",
      "application/x-ruby", "application/x-executable-script", "application/x-appimage",
      "application/vnd.flatpak.ref", "application/x-deb",       "application/x-rpm",
  };
  const QMimeDatabase db;
  const QMimeType type = db.mimeTypeForFile(QString::fromStdString(file.string()));
  for (const char* name : programs) {
    if (type.inherits(QString::fromLatin1(name))) return true;
  }
  const QString suffix = QString::fromStdString(file.extension().string()).toLower();
  return suffix == ".desktop" || suffix == ".sh" || suffix == ".exe" || suffix == ".appimage" || suffix == ".run";
}

AttachmentPreviewWindow::Outcome AttachmentPreviewWindow::present(const fs::path& file) {
  const QString path = QString::fromStdString(file.string());
  const QMimeDatabase db;
  const QMimeType type = db.mimeTypeForFile(path);
  // Scripts and desktop entries are text too; they are refused before anything looks at them.
  if (isProgram(file)) return Outcome::refused;
  const bool image = !QImageReader::imageFormat(path).isEmpty();
  if (image || type.inherits("text/plain") || type.name().startsWith("text/")) {
    if (auto* old = shown().data()) old->close();
    auto* window = new AttachmentPreviewWindow(file);
    shown() = window;
    window->show();
    window->raise();
    window->activateWindow();
    return Outcome::shownHere;
  }
  removeAtQuit(file.parent_path());
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  return Outcome::handedToDesktop;
}

AttachmentPreviewWindow* AttachmentPreviewWindow::current() { return shown().data(); }

AttachmentPreviewWindow::AttachmentPreviewWindow(const fs::path& file) : file_(file) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(file.filename().string()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const QString path = QString::fromStdString(file.string());
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QImage picture = reader.read();
  if (!picture.isNull()) {
    image_ = true;
    auto* scroll = new QScrollArea(this);
    auto* label = new QLabel(scroll);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(QPixmap::fromImage(picture));
    label->setAccessibleName(windowTitle());
    scroll->setWidget(label);
    scroll->setWidgetResizable(true);
    ZelScrollBar::attach(*scroll, Qt::Vertical | Qt::Horizontal);
    layout->addWidget(scroll);
  } else {
    auto* text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) text->setPlainText(QString::fromUtf8(in.read(textLimit)));
    text->setAccessibleName(windowTitle());
    ZelScrollBar::attach(*text, Qt::Vertical | Qt::Horizontal);
    layout->addWidget(text);
  }
  resize(previewSize);
}

AttachmentPreviewWindow::~AttachmentPreviewWindow() {
  // The decrypted copy lives only as long as its window.
  std::error_code ignored;
  fs::remove_all(file_.parent_path(), ignored);
}

void AttachmentPreviewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace Vorna
