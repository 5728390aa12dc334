#pragma once

// Our own preview of an attachment's local copy, since the desktop has no shared preview panel:
// images (formats Qt reads) and text files (text/* in the MIME database, and JSON, XML and YAML)
// show in one window titled with the file name, closed by Escape; its folder goes when the window
// closes. Of the other files only passive documents open in the desktop's default application;
// anything else is refused (the user downloads it to open it), so that a synced record cannot
// start anything: a type not known to be passive may have a handler that runs or fetches code.

#include <filesystem>

#include <QWidget>

class QMimeType;

namespace Vorna {

class AttachmentPreviewWindow final : public QWidget {
  Q_OBJECT
 public:
  enum class Outcome { shownHere, handedToDesktop, refused };
  // Shows the file (and owns its folder from then on); `refused` leaves the file to the caller.
  static Outcome present(const std::filesystem::path& file);
  // Whether a file of this type may be opened by the desktop's default application: PDF, office
  // documents, plain images, audio, video and archives, by their exact type (a type derived from
  // one of them, such as a macro document or a Java archive, is not).
  static bool opensWithDefaultApplication(const QMimeType& type);
  // The window showing a preview now, if any (one at a time).
  static AttachmentPreviewWindow* current();

  explicit AttachmentPreviewWindow(const std::filesystem::path& file);
  ~AttachmentPreviewWindow() override;
  bool showsImage() const { return image_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::filesystem::path file_;
  bool image_ = false;
};

}  // namespace Vorna
