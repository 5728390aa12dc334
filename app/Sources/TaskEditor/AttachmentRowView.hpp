#pragma once

// One line of the task editor's attachment list: the kind's icon, the name, and while hovered its
// buttons. A link opens in the browser (http and https only) and can be copied; an image or file
// previews on a click and downloads into Downloads with a progress ring (a spinner while no length
// is announced). Remove asks the owner.

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/Attachment.hpp"
#include "platform/Concurrency/Task.hpp"

class QPainter;

namespace Platform::UI {
class Box;
class HoverTracker;
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class LoaderView;
class ZelIconButton;

// The determinate ring of a download: a gray track and an accent arc from the top, clockwise.
class AttachmentProgressRing final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    double progress = 0;  // 0 to 1
  };
  explicit AttachmentProgressRing(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  double progress() const { return props_.progress; }
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
};

class AttachmentRowView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::Attachment attachment;
    std::function<void()> onRemove;
  };
  explicit AttachmentRowView(Props props, QWidget* parent = nullptr);
  ~AttachmentRowView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }

  // What the row shows now.
  std::string iconName() const;
  // The link's favicon once loaded (it then shows in place of the symbol).
  const QImage& favicon() const { return favicon_; }
  bool isHovering() const { return hovering_; }
  bool isDownloading() const { return downloading_; }
  std::optional<double> ringProgress() const;  // while the ring shows
  bool showsSpinner() const;
  bool showsDownloadButton() const;
  bool showsCopyButton() const;
  bool showsRemoveButton() const;
  bool didCopyLink() const { return didCopyLink_; }
  ZelIconButton* downloadButton() const { return download_; }
  ZelIconButton* copyButton() const { return copy_; }
  ZelIconButton* removeButton() const { return remove_; }

  // The row's click, its buttons.
  void handleTap();
  void startDownload();
  void copyLink();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool isLink() const;
  void render(const Platform::UI::Transaction& tx);
  void downloadProgressed(std::int64_t bytes, std::optional<std::int64_t> expected);
  void downloadEnded();
  void loadFavicon();
  void paintFavicon(QPainter& p, const QRectF& frame) const;

  Props props_;
  bool hovering_ = false;
  bool downloading_ = false;
  double progress_ = 0;
  bool hasExpectedLength_ = false;
  bool didCopyLink_ = false;
  std::optional<std::string> faviconAddress_;
  QImage favicon_;
  Platform::AnyTaskHandle copyReset_;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::SymbolLeaf* icon_ = nullptr;
  Platform::UI::SymbolLeaf* linkIcon_ = nullptr;
  Platform::UI::TextLeaf* name_ = nullptr;
  ZelIconButton* download_ = nullptr;
  AttachmentProgressRing* ring_ = nullptr;
  LoaderView* spinner_ = nullptr;
  ZelIconButton* copy_ = nullptr;
  ZelIconButton* remove_ = nullptr;
  Platform::UI::HoverTracker* hover_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Vorna
