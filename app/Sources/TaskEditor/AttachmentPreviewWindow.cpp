/*
 * Decides what happens to an attachment's local copy and who removes it. present() probes the
 * file: pictures and text get a window that deletes itself on close and takes the file's folder
 * with it; listed passive types go to the desktop and their folder waits for the program's end;
 * the rest is refused and left to the caller. A single guarded pointer, shown(), tracks the
 * current window. Since whole folders are removed, each file must sit in a folder of its own.
 */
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

#include <algorithm>
#include <mutex>
#include <system_error>
#include <vector>

#include "app/Sources/DesignSystem/ZelScrollBar.hpp"

namespace fs = std::filesystem;

namespace Vorna {

namespace {
// In bytes, 5,242,880; a longer text shows only its beginning.
constexpr qint64 textLimit = 5 * 1024 * 1024;
const QSize previewSize(720, 540);

// A QPointer turns null by itself when the window is deleted, so current() does not return a
// dangling pointer after a close has destroyed it.
QPointer<AttachmentPreviewWindow>& shown() {
  static QPointer<AttachmentPreviewWindow> window;
  return window;
}

// Copies handed to another program stay until the program quits.
void removeAtQuit(const fs::path& folder) {
  // Static, so the handler connected once below sees the folders added later too.
  static std::vector<fs::path> folders;
  static std::once_flag connected;
  folders.push_back(folder);
  std::call_once(connected, [] {
    if (QCoreApplication::instance() == nullptr) return;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
      for (const auto& f : folders) {
        std::error_code ignored;
        // The error_code form does not throw on a failed or already missing folder, so the loop
        // goes on to the next.
        fs::remove_all(f, ignored);
      }
    });
  });
}

// Text our own window shows: text/* and the plain data formats that are text.
bool showsAsText(const QMimeType& type) {
  static const char* const data[] = {"application/json", "application/xml", "application/x-yaml"};
  return type.name().startsWith(QLatin1String("text/")) ||
         std::ranges::any_of(data, [&](const char* name) { return type.name() == QLatin1String(name); });
}
}  // namespace

bool AttachmentPreviewWindow::opensWithDefaultApplication(const QMimeType& type) {
  static const char* const passive[] = {
      // documents
      "application/pdf", "application/rtf", "application/msword", "application/vnd.ms-excel",
      "application/vnd.ms-powerpoint", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
      "application/vnd.openxmlformats-officedocument.presentationml.presentation",
      "application/vnd.oasis.opendocument.text", "application/vnd.oasis.opendocument.spreadsheet",
      "application/vnd.oasis.opendocument.presentation", "application/vnd.oasis.opendocument.graphics",
      // plain images (no drawings: a browser runs an SVG's scripts)
      "image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp", "image/tiff", "image/heif", "image/avif",
      // audio and video (no playlists: they fetch what they list)
      "audio/mpeg", "audio/x-wav", "audio/flac", "audio/ogg", "audio/x-vorbis+ogg", "audio/x-opus+ogg", "audio/mp4",
      "audio/aac", "audio/webm", "video/mp4", "video/webm", "video/x-matroska", "video/quicktime", "video/x-msvideo",
      "video/mpeg", "video/ogg", "video/3gpp",
      // archives
      "application/zip", "application/x-tar", "application/gzip", "application/x-compressed-tar", "application/x-bzip",
      "application/x-bzip-compressed-tar", "application/x-xz", "application/x-xz-compressed-tar", "application/zstd",
      "application/x-zstd-compressed-tar", "application/x-7z-compressed", "application/vnd.rar",
  };
  // Compared with the type's name and its aliases, as databases of other versions name some
  // types differently.
  QStringList names = type.aliases();
  // aliases() leaves out the type's own name, so it is added.
  names.append(type.name());
  // A whole-name comparison, not QMimeType::inherits(), which would also let derived types
  // through.
  return std::ranges::any_of(passive, [&](const char* name) { return names.contains(QLatin1String(name)); });
}

AttachmentPreviewWindow::Outcome AttachmentPreviewWindow::present(const fs::path& file) {
  const QString path = QString::fromStdString(file.string());
  const QMimeDatabase db;
  const QMimeType type = db.mimeTypeForFile(path);
  // Scripts and desktop entries are text too, but no text type by name: they are refused below.
  const bool image = !QImageReader::imageFormat(path).isEmpty();
  if (image || showsAsText(type)) {
    // One preview at a time: the old window is closed and its slot taken by the new one; its
    // deletion, which comes later through the event loop, does not touch the new pointer.
    if (auto* old = shown().data()) old->close();
    auto* window = new AttachmentPreviewWindow(file);
    shown() = window;
    window->show();
    window->raise();
    window->activateWindow();
    return Outcome::shownHere;
  }
  if (!opensWithDefaultApplication(type)) return Outcome::refused;
  // The other program may read the copy at any moment after this, so the folder cannot go right
  // away.
  removeAtQuit(file.parent_path());
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  return Outcome::handedToDesktop;
}

AttachmentPreviewWindow* AttachmentPreviewWindow::current() { return shown().data(); }

AttachmentPreviewWindow::AttachmentPreviewWindow(const fs::path& file) : file_(file) {
  // close() deletes the object, so the window must be created with new, as present() does.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(file.filename().string()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const QString path = QString::fromStdString(file.string());
  QImageReader reader(path);
  // Applies the orientation stored in the picture, such as a phone photo's rotation.
  reader.setAutoTransform(true);
  const QImage picture = reader.read();
  // The decoding result picks the branch, so image_ says that a picture was really decoded.
  if (!picture.isNull()) {
    image_ = true;
    auto* scroll = new QScrollArea(this);
    auto* label = new QLabel(scroll);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(QPixmap::fromImage(picture));
    label->setAccessibleName(windowTitle());
    scroll->setWidget(label);
    // The label grows with the viewport, so a small picture stays centred; a larger one scrolls.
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
