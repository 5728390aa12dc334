#include "app/Sources/Settings/SettingsWindow.hpp"

#include <QKeyEvent>
#include <QPainter>

#include "app/Sources/Components/WarningView.hpp"
#include "app/Sources/Settings/SettingsView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna {

SettingsWindow::SettingsWindow(QWidget* parent)
    : ControlWidget(parent), store_(Platform::makeStore<SettingsFeature>(SettingsFeature::State{})) {
  setWindowFlag(Qt::Window);
  setWindowTitle(QStringLiteral("Settings"));
  setFixedSize(width, height);
  warning_ = std::make_unique<CustomWarning>(*this);
}

SettingsWindow::~SettingsWindow() {
  warning_.reset();
  view_.reset();
}

void SettingsWindow::build() {
  // The page is built afresh at each showing; the store and so the pages' states stay.
  warning_.reset();
  view_.reset();
  view_ = std::make_unique<SettingsView>(SettingsView::Props{.store = store_,
                                                             .selectedPage = lastPage_,
                                                             .onPageChanged = [this](SettingsPage page) { lastPage_ = page; }},
                                         this);
  view_->setGeometry(rect());
  view_->show();
  warning_ = std::make_unique<CustomWarning>(*this);
  warning_->raise();
}

void SettingsWindow::present(const QWidget* over) {
  if (!isVisible() && over != nullptr && over->isVisible()) {
    const QRect frame = over->frameGeometry();
    move(frame.center() - QPoint(width / 2, height / 2));
  }
  show();
  raise();
  activateWindow();
}

void SettingsWindow::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) build();
  ControlWidget::showEvent(event);
  if (view_) view_->sidebar()->setFocus();
}

void SettingsWindow::hideEvent(QHideEvent* event) {
  ControlWidget::hideEvent(event);
  if (event->spontaneous()) return;
  // A hidden window keeps nothing of its page: its tasks end with it, later sends drop.
  view_.reset();
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
  // Reaches the window only when no field, panel or control inside took the key; Ctrl+W too.
  if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close)) {
    close();
    event->accept();
    return;
  }
  ControlWidget::keyPressEvent(event);
}

void SettingsWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(ZelCore::DesignColor::secondaryBackground()));
}

}  // namespace Vorna
