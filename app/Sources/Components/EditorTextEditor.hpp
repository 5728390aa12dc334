#pragma once

// The multi-line text field of the editor forms (notes, descriptions): an optional leading image
// or symbol, a faint placeholder while empty, and a borderless text area that grows downwards
// with its text up to `lineLimit` lines; an outline under the pointer while not focused, a fill
// while focused. It edits its own copy of the owner's text, seeded from `sourceText`, reports
// each edit through `onChange`, and reports the text through `onSubmit` once every time the focus
// leaves it. Return submits (the focus leaves); Shift+Return breaks the line. A later
// `sourceText` is taken only while it is not focused, and never reported back.

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/FocusBinding.hpp"

class QPlainTextEdit;

namespace Platform::UI {
class HoverTracker;
class Box;
class TextBinding;
}  // namespace Platform::UI

namespace Vorna {

class EditorTextEditor final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    FieldType field = FieldType::notes;
    Platform::UI::FocusBinding<FieldType>* focusState = nullptr;  // the form's
    std::optional<std::string> icon;
    std::optional<std::string> image;
    int lineLimit = 5;
    std::string placeholder;
    std::string sourceText;
    ZelCore::ThemedColor textColor;
    std::function<void(const std::string&)> onChange;
    std::function<void(const std::string&)> onSubmit;
  };
  explicit EditorTextEditor(Props props, QWidget* parent = nullptr);
  ~EditorTextEditor() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  std::string text() const;
  bool isFocused() const;
  bool isHovering() const { return hovering_; }
  bool showsOutline() const;
  bool showsFocusFill() const;
  double placeholderOpacity() const;
  double leadingOpacity() const;
  // "image", "icon" or nothing: what leads the text.
  std::optional<std::string> leadingKind() const;
  QPlainTextEdit& entry() const { return *entry_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restyle();
  void focusMoved(std::optional<FieldType> old, std::optional<FieldType> now);

  Props props_;
  QPlainTextEdit* entry_ = nullptr;
  Platform::UI::TextBinding* binding_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  // The form's binding, which may go before this field does.
  QPointer<Platform::UI::FocusBinding<FieldType>> focus_;
  Platform::Subscription focusWatch_;
  bool hovering_ = false;
  bool attached_ = false;
  bool seeded_ = false;
  bool hadFocus_ = false;  // without a binding: the entry's own focus
  std::unique_ptr<Platform::UI::HoverTracker> hover_;  // goes first: its callbacks use the members
};

}  // namespace Vorna
