#pragma once

// The warning banner: a dark capsule with the type's symbol and the title, and under the title the
// warning's description when it has one (the link that could not be opened), sliding down from the
// top of the main window while the shared "warning" holds a message, over a soft backdrop whose
// click clears it. CustomWarning lays both over a content widget and follows the key.

#include <optional>

#include "app/Sources/Data/Models/Warning.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/Shared/SharedSubscription.hpp"
#include "platform/UI/Animated.hpp"

namespace Platform::UI {
class Box;
class SymbolLeaf;
class TextLeaf;
namespace Build {
class Node;
}
}  // namespace Platform::UI

namespace Vorna {

class WarningView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Warning warning;
  };
  explicit WarningView(Props props, QWidget* parent = nullptr);
  // Another warning in place: the icon, its colour and the title change under `tx` (the old ones
  // fade out as the new ones fade in). An equal warning changes nothing.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Warning& warning() const { return props_.warning; }
  // How far the change to the current warning has come (1 when settled).
  double changeProgress() const;
  QColor presentedIconColor() const;
  // The second line as shown now; empty when the warning has no description.
  QString shownDescription() const;
  static std::string_view symbolName(WarningType type);
  static ZelCore::ThemedColor iconColor(WarningType type);

 protected:
  void textScaleChanged() override;

 private:
  // One warning's icon and title; the banner holds two so that a change can cross-fade.
  struct Face {
    Platform::UI::SymbolLeaf* icon = nullptr;
    Platform::UI::TextLeaf* title = nullptr;
    Platform::UI::TextLeaf* description = nullptr;
    const char* descriptionKey = nullptr;
  };
  Platform::UI::Build::Node face(const Warning& warning, Face& out, int index);
  void present(Face& f, const Warning& warning, const Platform::UI::Transaction& tx);
  void paintCapsule(QPainter& painter, const QRectF& frame) const;

  Props props_;
  Face faces_[2];
  int current_ = 0;  // the face showing props_.warning
  Platform::UI::Box* box_ = nullptr;
};

// The gradient behind the top 200 points; a click on it clears the shared "warning".
class WarningBackdrop final : public ControlWidget {
  Q_OBJECT
 public:
  explicit WarningBackdrop(QWidget* parent = nullptr);
  void setPresence(double p) {
    presence_ = p;
    update();
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  double presence_ = 1;
};

// The banner overlay of one content widget, following the shared "warning".
class CustomWarning final : public QWidget {
  Q_OBJECT
 public:
  // Covers `content` (as its child, kept to its size) and shows the current warning.
  explicit CustomWarning(QWidget& content);
  const std::optional<Warning>& shown() const { return shown_; }
  WarningView* banner() const { return banner_; }
  WarningBackdrop* backdrop() const { return backdrop_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show(const std::optional<Warning>& warning);
  void layoutLayers();

  std::optional<Warning> shown_;
  WarningBackdrop* backdrop_;
  WarningView* banner_ = nullptr;
  Platform::UI::Animated<double> presence_;  // 0 hidden, 1 shown: the slide and the fade
  Platform::SharedSubscription subscription_;
};

}  // namespace Vorna
