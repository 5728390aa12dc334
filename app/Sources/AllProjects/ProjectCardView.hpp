#pragma once

// One project on the all-projects board: a rounded card in the project's colour with its white
// icon and title and, on a user's own project, an edit button that opens the project in the
// tray (through "selectedProject"). A selected card has a white border inside its edge. The
// board does all dragging, dropping and selection; the card only draws and reports its button.

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/Models/Project.hpp"

namespace Platform::UI {
class Box;
class TextLeaf;
class SymbolLeaf;
}  // namespace Platform::UI

namespace Vorna {

class ZelIconButton;

class ProjectCardView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double cornerRadius = ZelCore::Radius::large;
  static constexpr double selectionWidth = 2.5;
  static constexpr double selectionOpacity = 0.85;

  struct Props {
    ZelCore::Project project;
    bool isSelected = false;
    bool showsEditButton = true;
  };
  explicit ProjectCardView(Props props, QWidget* parent = nullptr);
  ~ProjectCardView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }

  // The built-in lists and Today get no edit button.
  bool showsEditButton() const;
  ZelIconButton& editButton() const { return *edit_; }
  QColor cardColor() const;

 protected:
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);
  Props props_;
  Platform::UI::SymbolLeaf* icon_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  ZelIconButton* edit_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
