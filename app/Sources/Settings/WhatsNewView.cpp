/*
 * Puts a web page under a header row with a close button and a thin dividing line. The static
 * address() checks the domain and builds the page's address, which comes in through Props; the
 * constructor hands it to the web view once, and setProps() changes nothing later. The button and
 * Escape both close the enclosing top-level window, not just this widget.
 */
#include "app/Sources/Settings/WhatsNewView.hpp"

#include <QKeyEvent>
#include <QPainter>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Onboarding/ConsentText.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/WebView/WebView.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
}

QString WhatsNewView::address(std::string_view webDomain) {
  // Anything that is no host name yields an empty address, before any text is joined to it.
  if (!ConsentText::isWebDomain(webDomain)) return {};
  // The size goes along with the pointer, as a string_view need not end in a null character.
  return QStringLiteral("https://") + QString::fromUtf8(webDomain.data(), static_cast<qsizetype>(webDomain.size())) +
         QStringLiteral("/whats-new");
}

WhatsNewView::WhatsNewView(Props props, QWidget* parent) : ControlWidget(parent) {
  using namespace UI::Build;
  setWindowTitle(QStringLiteral("What's New"));
  auto web = std::make_unique<UI::WebView>(props.address);
  // Taken before the layout receives ownership, as the moved-from pointer is null.
  web_ = web.get();
  UI::Box::make(this,
                vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                       hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center}, spacer(),
                              control(close_, ZelIconButton::Props{.icon = "xmark",
                                                                   .iconColor = DC::gray(),
                                                                   .title = LocalizedStringKey("Close"),
                                                                   .isTipEnabled = false,
                                                                   .action = [this] { window()->close(); }}))
                           .padding(ZelCore::SpacingManager::defaultPadding),
                       shape([this](QPainter& painter, const QRectF& rect) { painter.fillRect(rect, color(DC::border())); })
                           .frame(std::nullopt, 1)
                           .maxSize(UI::infinity, 1),
                       control(std::unique_ptr<QWidget>(std::move(web))).maxSize(UI::infinity, UI::infinity))
                    .padding(UI::Edges::top, ZelCore::SpacingManager::defaultSpacing));
  close_->setAccessibleName(QStringLiteral("Close"));
}

WhatsNewView::~WhatsNewView() = default;

void WhatsNewView::keyPressEvent(QKeyEvent* event) {
  // A child with the focus gets the key first; Escape arrives here only when it was left
  // unaccepted.
  if (event->key() == Qt::Key_Escape) {
    window()->close();
    event->accept();
    return;
  }
  ControlWidget::keyPressEvent(event);
}

void WhatsNewView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

}  // namespace Vorna
