#pragma once

#include <QLabel>

namespace Vorna {

// A label whose lines wrap at the width it is given, asking for the height those lines take:
// before it has a width it assumes a settings page's text column.
class WrappingLabel final : public QLabel {
  Q_OBJECT
 public:
  static constexpr int pageTextWidth = 487;  // an 800-wide window less the sidebar and the padding
  explicit WrappingLabel(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int wrapWidth() const;
  int laidOutWidth_ = 0;
};

}  // namespace Vorna
