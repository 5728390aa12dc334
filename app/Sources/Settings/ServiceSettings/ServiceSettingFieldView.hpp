#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/Transaction.hpp"

class QLabel;
class QPainter;
class QRectF;

namespace Platform::UI {
class Box;
}  // namespace Platform::UI

namespace Vorna {

class EditorTextField;

// One service setting: its label, the entry (the stored text, else empty with the default as
// placeholder) and, under it, why the last value was refused. Return or leaving the entry ends
// the edit; Escape gives the stored text back and keeps the key from the window.
class ServiceSettingFieldView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string label;
    std::string placeholder;
    std::string text;
    std::string stored;  // what Escape gives back
    std::optional<std::string> refusal;
    std::function<void(const std::string&)> onEdit;
    std::function<void()> onCommit;
    std::function<void()> onRevert;
  };
  explicit ServiceSettingFieldView(Props props, QWidget* parent = nullptr);
  ~ServiceSettingFieldView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  EditorTextField* field() const { return field_; }
  QLabel* refusalLine() const { return refusal_; }
  bool showsRefusal() const;
  // Reports nothing more: the owner is going away, and the entry losing the focus on the way
  // must not end an edit into it.
  void stopReporting();
  // The entry's own surface, so an empty entry shows on its card; shared with the key's entry.
  static void paintEntrySurface(QPainter& painter, const QRectF& rect, const QWidget& owner);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void textScaleChanged() override;
  void showEvent(QShowEvent* event) override;

 private:
  void render(const Platform::UI::Transaction& tx);

  Props props_;
  QLabel* label_ = nullptr;
  QLabel* refusal_ = nullptr;
  EditorTextField* field_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  bool reverting_ = false;
};

}  // namespace Vorna
