#pragma once

#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"

namespace Platform::UI {
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

// One decision: symbol, title, outcome, and a divider below, inset at the leading edge.
class ReviewedChangeRow final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    AIChatFeature::ReviewedChange change;
    double width = 360;
  };
  explicit ReviewedChangeRow(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  std::string symbolName() const;
  QString outcome() const;
  // Green for accepted, red for rejected, in this widget's appearance.
  QColor decisionColor() const;

 protected:
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);
  Props props_;
  Platform::UI::SymbolLeaf* symbol_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  Platform::UI::TextLeaf* outcome_ = nullptr;
};

}  // namespace Vorna
