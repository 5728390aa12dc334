#pragma once

// Where the user writes to the assistant: a field that grows with its text and a send button.
// Return sends, Shift+Return breaks the line; a send of blank text does nothing. An accepted send
// lights a brief glow around the field. The chat trims and takes the text itself.

#include <functional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

class QPlainTextEdit;

namespace Vorna {

class ZelIconButton;

class InputBar final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string text;
    std::function<void(const std::string&)> onChange;
    std::function<void()> onSend;
  };
  static constexpr double spacing = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double fieldCornerRadius = ZelCore::Radius::card;
  static constexpr double glowCornerRadius = ZelCore::Radius::roomy;
  static constexpr int glowMilliseconds = 600;
  static constexpr int maxVisibleLines = 6;

  explicit InputBar(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  QPlainTextEdit& field() const { return *field_; }
  ZelIconButton& sendButton() const { return *send_; }
  bool isGlowing() const { return sendFlash_; }
  // The send routine of Return and the button.
  void send();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void textScaleChanged() override;

 private:
  void fitHeight();
  Props props_;
  QPlainTextEdit* field_ = nullptr;
  ZelIconButton* send_ = nullptr;
  bool sendFlash_ = false;
  int flashes_ = 0;
};

}  // namespace Vorna
