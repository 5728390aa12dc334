#pragma once

#include <functional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

class QLabel;

namespace Platform::UI {
class Box;
class TextLeaf;
}

namespace Vorna {

class ZelButton;

// A new recovery code on its card: "RECOVERY CODE", the code on one line however narrow the
// card, a rule, and the "KEEP SAFE" / "VORNA" footer with the program's mark between them, on a
// dark rounded card with a rim; under it what the code is for and the copy button, which puts the
// code on the clipboard (marked as a secret) and then reads "Copied".
class RecoveryCodeView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string recoveryCode;
    bool hasCopiedRecoveryCode = false;
    std::function<void()> onCopied;  // after each copy
    double width = 0;                // the width the explanation wraps in (fixed when made)
  };
  static constexpr double spacing = ZelCore::SpacingManager::large;
  static constexpr double codePadding = 48;
  static constexpr double separatorHeight = 2;
  static constexpr double cardRadius = ZelCore::Radius::panel;
  static constexpr double rimWidth = 2;
  static constexpr double markSide = 20;
  static constexpr double copyButtonWidth = 200;

  explicit RecoveryCodeView(Props props, QWidget* parent = nullptr);
  ~RecoveryCodeView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  QLabel* codeLabel() const { return code_; }
  ZelButton* copyButton() const { return copy_; }
  QRectF cardFrame() const;

  // Puts `code` on the clipboard as plain text, marked so that clipboard histories drop it.
  static void copyToClipboard(const std::string& code);

 protected:
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);
  void paintCard(QPainter& painter, const QRectF& frame) const;
  void paintMark(QPainter& painter, const QRectF& frame) const;

  Props props_;
  QLabel* title_ = nullptr;
  QLabel* code_ = nullptr;
  QLabel* keepSafe_ = nullptr;
  QLabel* brand_ = nullptr;
  Platform::UI::TextLeaf* explanation_ = nullptr;
  ZelButton* copy_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
