#pragma once

// Plays one of the application's vector animations, chosen by its base name, in the size the owner
// gives (fitted, centred, playing by itself). A name that matches no animation shows a quiet
// placeholder instead: a rounded grey surface with the "sparkles" symbol.

#include <optional>
#include <span>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/VornaAnimations.hpp"

namespace Platform::UI {
class LottieView;
}

namespace Vorna {

class RiveView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string fileName;
  };
  explicit RiveView(Props props, QWidget* parent = nullptr);
  // Another name plays its own animation (or shows the placeholder); the same name goes on playing.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // The resource for `fileName`: the one named "<fileName>.json", else the first whose last path
  // component without the extension equals `fileName` exactly.
  static std::optional<VornaAnimations::Resource> find(const std::string& fileName,
                                                        std::span<const VornaAnimations::Resource> resources);
  bool showsPlaceholder() const { return player_ == nullptr; }
  // Holds the animation at its last frame instead of looping (reduced motion).
  void setStill(bool still);
  bool isStill() const { return still_; }
  Platform::UI::LottieView* player() const { return player_; }
  const std::string& fileName() const { return props_.fileName; }
  QSize sizeHint() const override { return {24, 24}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void load();
  Props props_;
  Platform::UI::LottieView* player_ = nullptr;
  bool still_ = false;
};

}  // namespace Vorna
