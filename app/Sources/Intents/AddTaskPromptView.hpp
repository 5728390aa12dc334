#pragma once

// The launcher's "Add a Task" window: its header, the title field (the focus is there when the
// window opens) and the Cancel and Add buttons. Return adds, Escape cancels; Add is disabled while
// the title is blank. It runs one store of AddTaskPromptFeature and calls `onAnswer` once the
// question is answered.

#include <functional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intents/AddTaskPromptFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class EditorTextField;
class ModalButtonsView;
class ModalHeaderView;

class AddTaskPromptView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<AddTaskPromptFeature> store;
    std::function<void(const AddTaskPromptFeature::State&)> onAnswer;
  };
  explicit AddTaskPromptView(Props props, QWidget* parent = nullptr);
  ~AddTaskPromptView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  EditorTextField& titleField() const { return *title_; }
  ModalButtonsView& buttons() const { return *buttons_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Shown {
    bool canAdd = false;
    bool answered = false;
    bool operator==(const Shown&) const = default;
  };
  void render(const Shown& shown, const Platform::UI::Transaction& tx);
  void send(AddTaskPromptFeature::Action action) const;

  Props props_;
  Platform::UI::StoreRef<AddTaskPromptFeature> store_;
  ModalHeaderView* header_ = nullptr;
  EditorTextField* title_ = nullptr;
  ModalButtonsView* buttons_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  bool reported_ = false;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
