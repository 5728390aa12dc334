#pragma once

// The header of a board section: the section's editable title when the section is stored (the
// board keeps that title widget per section id and hands it in), else a plain title in the
// headline font. A pan on the header reports its phases with the header's section index and id
// (the board reorders sections with it); a header without `onDrag` ignores pans. Assistive
// technology reads it as a heading named by its title, or "No Section".

#include <QPointF>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/ReusableView.hpp"

namespace Platform::UI {
class PanRecognizer;
}

namespace Vorna {

class SectionHeaderView final : public Platform::UI::ReusableView {
  Q_OBJECT
 public:
  enum class Pan { began, changed, ended };
  static constexpr double titlePadding = ZelCore::SpacingManager::defaultSpacing;

  explicit SectionHeaderView(QWidget& shelf);
  ~SectionHeaderView() override;

  // `keptTitle` is the stored section's title widget, or none for a plain title.
  void configure(std::optional<std::string> id, std::string fallbackTitle, double horizontalPadding,
                 QWidget* keptTitle = nullptr);
  // Ascender + descender + leading of the headline font, plus 15, rounded up.
  static double preferredHeight();

  std::optional<std::string> sectionID;
  std::optional<int> sectionIndex;
  std::function<void(Pan, QPointF windowPos, std::optional<int> index, std::optional<std::string> id)> onDrag;

  QWidget* hostedTitle() const { return kept_; }
  const QString& fallbackTitle() const { return fallback_; }
  double contentInset() const { return inset_; }
  // What the floating image of a dragged section shows: the hosted title, or the header itself.
  QWidget& imageSource() { return kept_ ? *kept_ : static_cast<QWidget&>(*this); }

  // Draws nothing while its section is dragged, yet stays in place: hiding the header itself
  // would end the pan that drags it.
  void setContentHidden(bool hidden);
  bool contentHidden() const { return contentHidden_; }

  void prepareForReuse() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void release();
  void report(Pan pan, QPointF windowPos);
  QPointer<QWidget> shelf_;
  QPointer<QWidget> kept_;
  QString fallback_;
  double inset_ = 0;
  bool contentHidden_ = false;
  Platform::UI::PanRecognizer* pan_ = nullptr;
};

}  // namespace Vorna
