#pragma once

// The text entry of the editor forms: an optional leading image or symbol, a plain or masked
// entry with a placeholder, a clear mark while it holds text and is hovered or focused, a border
// under the pointer, a fill while focused, and a red border in the error state. It edits its own
// copy of the owner's text, seeded from `sourceText`, and reports each edit; a later
// `sourceText` is taken only while the field is not focused, and never reported back. Return
// submits the text and leaves the field. With a `lineLimit` above 1 the text wraps onto up to
// that many lines (pasted line breaks become spaces).
//
// The field joins the form's focus binding under its `field`: setting the binding to it moves the
// keyboard focus there.

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Components/TextFieldState.hpp"
#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/FocusBinding.hpp"

class QLineEdit;
class QPlainTextEdit;

namespace Platform::UI {
class HoverTracker;
class Box;
class TextBinding;
}  // namespace Platform::UI

namespace Vorna {

class EditorTextField final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    bool clearButton = false;
    FieldType field = FieldType::title;
    Platform::UI::FocusBinding<FieldType>* focusState = nullptr;  // the form's
    std::optional<std::string> icon;
    std::optional<std::string> image;
    int lineLimit = 1;
    std::string placeholder;
    bool securedField = false;
    std::string sourceText;
    ZelCore::ThemedColor textColor = ZelCore::DesignColor::neutral();  // the design's text, in either scheme
    TextFieldState textFieldState = TextFieldState::normal;
    std::function<void()> onClear;
    std::function<void(const std::string&)> onChange;
    std::function<void(const std::string&)> onSubmit;
  };
  explicit EditorTextField(Props props, QWidget* parent = nullptr);
  ~EditorTextField() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  std::string text() const;
  bool isFocused() const;
  bool isHovering() const { return hovering_; }
  bool showsClearMark() const;
  // The border drawn now: none, or its width and colour.
  std::optional<std::pair<double, QColor>> border() const;
  bool showsFocusFill() const;
  QColor leadingSymbolColor() const;
  double leadingImageOpacity() const;
  QWidget& entry() const;
  QWidget& clearMark() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void appearanceChanged() override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class ClearMark;
  void restyle();
  void submit();
  void edited(const QString& text);

  Props props_;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* plain_ = nullptr;
  Platform::UI::TextBinding* binding_ = nullptr;
  ClearMark* clear_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  // The form's binding, which may go before this field does.
  QPointer<Platform::UI::FocusBinding<FieldType>> focus_;
  Platform::Subscription focusWatch_;
  bool hovering_ = false;
  bool attached_ = false;
  bool seeded_ = false;
  std::unique_ptr<Platform::UI::HoverTracker> hover_;  // goes first: its callbacks use the members
};

}  // namespace Vorna
