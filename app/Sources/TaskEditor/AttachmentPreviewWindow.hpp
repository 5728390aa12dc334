#pragma once

// Our own preview of an attachment's local copy, since the desktop has no shared preview panel:
// images (formats Qt reads) and text files (text/* in the MIME database) show in one window
// titled with the file name, closed by Escape; its folder goes when the window closes. Other
// files open in the desktop's default application, programs, scripts and desktop entries never:
// those are refused so that a synced record cannot start anything.

#include <filesystem>

#include <QWidget>

namespace Vorna {

class AttachmentPreviewWindow final : public QWidget {
  Q_OBJECT
 public:
  enum class Outcome { shownHere, handedToDesktop, refused };
  // Shows the file (and owns its folder from then on); `refused` leaves the file to the caller.
  static Outcome present(const std::filesystem::path& file);
  // Whether a file of this kind must never be opened by another program.
  static bool isProgram(const std::filesystem::path& file);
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
