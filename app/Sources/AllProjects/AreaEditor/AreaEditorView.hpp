#pragma once

// The area editor as the tray shows it: the "Area Details" header with its close button, the
// title field, the icon grid and the "Delete Area" button with its confirmation. It runs one store
// of AreaEditorFeature and saves nothing itself; closing it clears "selectedArea", which makes the
// tray drop it. An untitled area's title takes the focus when the editor first shows; Return ends
// editing, Escape closes the editor as the close button does.

#include <functional>
#include <memory>

#include "app/Sources/AllProjects/AreaEditor/AreaEditorFeature.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/IconPicker.hpp"
#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/FocusBinding.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class EditorHeader;
class ZelIconButton;

class AreaEditorView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<AreaEditorFeature> store;
  };
  explicit AreaEditorView(Props props, QWidget* parent = nullptr);
  ~AreaEditorView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // The editor of `area` with a store of its own, as the tray's area place mounts it.
  static std::unique_ptr<AreaEditorView> make(const ZelCore::Area& area, QWidget* parent = nullptr);
  // The same as a maker, for a place that builds its child when it shows it.
  static std::function<std::unique_ptr<QWidget>()> maker(ZelCore::Area area);

  // The confirmation's title for an area titled `title`.
  static LocalizedStringKey confirmationTitle(const std::string& title);

  EditorHeader& header() const { return *header_; }
  EditorTextField& titleField() const { return *title_; }
  IconPicker& iconPicker() const { return *icons_; }
  ZelIconButton& deleteButton() const { return *delete_; }
  // The open confirmation, or null.
  QWidget* confirmation() const { return confirmation_.widget(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Shown {
    std::string title;
    std::string icon;
    bool confirming = false;
    bool operator==(const Shown&) const = default;
  };
  EditorTextField::Props titleProps(const std::string& source);
  IconPicker::Props iconProps(const std::string& selected) const;
  void render(const Shown& shown, const Platform::UI::Transaction& tx);
  void send(AreaEditorFeature::Action action, std::optional<Platform::Animation> animation = std::nullopt) const;
  void showConfirmation(const std::string& title);
  static void close();

  Props props_;
  Platform::UI::StoreRef<AreaEditorFeature> store_;
  Platform::UI::FocusBinding<FieldType> focus_{*this};
  EditorHeader* header_ = nullptr;
  EditorTextField* title_ = nullptr;
  IconPicker* icons_ = nullptr;
  ZelIconButton* delete_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::SheetHandle confirmation_;
  bool appeared_ = false;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
