#include "app/Sources/Components/AlertView.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/StackLayout.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {
class AppIcon final : public QWidget {
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override { return {40, 40}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    VornaImages("app-icon-image").draw(p, rect());
  }
};

QLabel* label(QWidget* parent, const QString& text, const QFont& font, const QColor& colour, const QString& name) {
  auto* l = new QLabel(text, parent);
  l->setFont(font);
  l->setWordWrap(true);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  l->setAccessibleName(name);
  return l;
}
}  // namespace

AlertView::AlertView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 24, .alignment = UI::Alignment::leading}, this);
  column->setContentsMargins(32, 32, 32, 32);
  column->add(new AppIcon(this));
  auto* text = new QWidget(this);
  auto* textColumn = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 16, .alignment = UI::Alignment::leading}, text);
  const QString title = QString::fromStdString(props_.title.localizedText().value_or(""));
  textColumn->add(label(text, title, customFont(TextStyle::title3), color(DC::neutral()), title));
  if (props_.description) {
    const QString d = QString::fromStdString(props_.description->localizedText().value_or(""));
    textColumn->add(label(text, d, QFont(), color(DC::gray()), d), {.maxWidth = 420});
  }
  if (props_.content) {
    props_.content->setParent(text);
    textColumn->add(props_.content.release());
  }
  column->add(text, {.alignment = UI::Alignment::fill});
  auto* row = new QWidget(this);
  auto* buttons = new UI::StackLayout(UI::StackLayout::Kind::horizontal, {.spacing = 8}, row);
  buttons->addSpacer();
  buttons->add(new AlertButton({.title = "Cancel", .style = AlertActionStyle::standard,
                                .hint = AlertButton::KeyHint::escape, .action = [this] { cancel(); }},
                               row));
  buttons->add(new AlertButton({.title = props_.action.title, .style = props_.action.style,
                                .hint = AlertButton::KeyHint::returnKey, .action = [this] { confirm(); }},
                               row));
  column->add(row, {.alignment = UI::Alignment::fill});
}

void AlertView::cancel() {
  if (auto onCancel = props_.onCancel) onCancel();
  if (auto dismiss = props_.dismiss) dismiss();
}

void AlertView::confirm() {
  if (auto handler = props_.action.handler) handler();
}

void AlertView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cancel();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    confirm();
  } else {
    ControlWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}

void AlertView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

void AlertView::present(QWidget& anyWidgetInWindow, Props props) {
  auto handle = std::make_shared<UI::SheetHandle>();
  auto userDismiss = props.dismiss;
  props.dismiss = [handle, userDismiss] {
    handle->dismiss();
    if (userDismiss) userDismiss();
  };
  auto onCancel = props.onCancel;
  auto handler = props.action.handler;
  auto view = std::make_unique<AlertView>(std::move(props));
  view->resize(view->sizeHint());
  // Escape and Return reach the sheet through the overlay host, as in every sheet.
  *handle = UI::OverlayHost::of(anyWidgetInWindow)
                .presentSheet(std::move(view), {.closesOnEscape = true,
                                                .defaultAction = [handler] { if (handler) handler(); },
                                                .onDismiss = [onCancel](UI::DismissReason reason) {
                                                  if (reason == UI::DismissReason::escape && onCancel) onCancel();
                                                }});
}

}  // namespace Vorna
