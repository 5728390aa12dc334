/*
 * Shows one attachment as a row with an icon, a name and hover buttons, and runs its preview,
 * download and link copying. State changes follow one path: an event sets fields such as
 * hovering_, downloading_ or favicon_, and render() derives from them what the keyed items of the
 * box show. Downloads and favicons run as coroutines on the main actor and report back through
 * callbacks that check alive_ first, since the row may be gone by then. The progress ring is a
 * small widget of its own, fed by render().
 */
#include "app/Sources/TaskEditor/AttachmentRowView.hpp"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <chrono>

#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/TaskEditor/AttachmentPreviewWindow.hpp"
#include "app/Sources/TaskEditor/AttachmentTransfer.hpp"
#include "app/Sources/TaskEditor/FaviconAddress.hpp"
#include "app/Sources/Utils/ImageCacheKey.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/ImageCache/ImageCache.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Delay.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/SymbolLeaf.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::AttachmentKind;
using ZelCore::TextStyle;

namespace {
constexpr double nameVerticalPadding = 6;
constexpr double actionSpacing = 4;
constexpr double buttonSide = 16;
constexpr double ringWidth = 2;
constexpr double trackOpacity = 0.3;
constexpr auto copiedFor = std::chrono::milliseconds(1200);
constexpr double faviconSide = 16;

const Platform::Logger& logger() {
  static const Platform::Logger l("Attachments");
  return l;
}

// Common look of the row's icon-only buttons. render() builds the copy button's props through it
// again, so the action has to be given each time.
ZelIconButton::Props small(LocalizedStringKey title, std::string icon, std::function<void()> action) {
  ZelIconButton::Props p;
  p.buttonLayout = IconButtonLayout::iconOnly;
  p.buttonStyle = IconButtonStyle::normal;
  p.horizontalPadding = 2;
  p.icon = std::move(icon);
  p.title = std::move(title);
  p.isTipEnabled = false;
  p.action = std::move(action);
  return p;
}

// Shows the saved file selected in the file manager; a desktop without that service opens the folder.
void reveal(const std::filesystem::path& file) {
  const QString uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString();
  auto call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                             "org.freedesktop.FileManager1", "ShowItems");
  call << QStringList{uri} << QString();
  // Blocks the calling thread for up to 2000 ms; a timeout or a missing service comes back as an
  // error message, not a reply, and leads to the folder.
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
  }
}

// Rethrows to find the type: only an AttachmentTransferError carries text meant for the user, and
// others give nullopt, so the warning gets no description. The pointer must not be null, as
// rethrowing a null one is undefined.
std::optional<std::string> describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AttachmentTransferError& e) {
    return e.userDescription();
  } catch (...) {
  }
  return std::nullopt;
}

std::string what(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown error";
}
}  // namespace

AttachmentProgressRing::AttachmentProgressRing(Props props, QWidget* parent) : ControlWidget(parent), props_(props) {
  setFixedSize(static_cast<int>(buttonSide), static_cast<int>(buttonSide));
  setProps(props);
}

void AttachmentProgressRing::setProps(Props props, const UI::Transaction&) {
  props_ = props;
  // Adding 0.5 before the cast rounds to the nearest whole: 0.456 becomes 46.1 and reads "46%".
  UI::Accessibility::set(*this, {.label = tr("Download progress"),
                                 .role = QAccessible::ProgressBar,
                                 .value = QString::number(static_cast<int>(props_.progress * 100 + 0.5)) + "%"});
  update();
}

void AttachmentProgressRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its path, so the circle is inset by half the ring's width: in the 16-wide
  // widget it runs from 1 to 15 and the stroke reaches exactly to the edges.
  const QRectF circle = QRectF(rect()).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
  QPen track(color(DC::gray().opacity(trackOpacity)), ringWidth);
  track.setCapStyle(Qt::FlatCap);
  p.setPen(track);
  p.drawEllipse(circle);
  // Bounded, so more bytes than announced give one full turn at most. A share of 0.25 spans -1440
  // sixteenths, a quarter turn clockwise.
  const double share = std::clamp(props_.progress, 0.0, 1.0);
  if (share <= 0) return;
  QPen arc(color(DC::customAccent()), ringWidth);
  arc.setCapStyle(Qt::RoundCap);
  p.setPen(arc);
  // From the top, clockwise (Qt counts angles counter-clockwise in sixteenths of a degree).
  p.drawArc(circle, 90 * 16, -static_cast<int>(share * 360 * 16));
}

AttachmentRowView::AttachmentRowView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  const double iconSize = ZelCore::FontSizeManager::scaledSize(TextStyle::body);
  // The tree is built once with all the items that may be needed; render() later finds them by key
  // and shows or hides them. into() fills the member pointers that the lines below rely on.
  box_ = UI::Box::make(
      this, hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                   symbol("doc", {.size = iconSize}).into(icon_).accessibility({.hidden = true}).key("symbol"),
                   // A web link's icon keeps one 16-point frame, loaded or not.
                   symbol("link", {.size = faviconSide})
                       .into(linkIcon_)
                       .frame(faviconSide, faviconSide)
                       .accessibility({.hidden = true})
                       .key("linkSymbol")
                       .hidden(),
                   shape([this](QPainter& p, const QRectF& r) { paintFavicon(p, r); })
                       .frame(faviconSide, faviconSide)
                       .accessibility({.hidden = true})
                       .key("favicon")
                       .hidden(),
                   text({}, {}).into(name_).padding(UI::Edges::vertical, nameVerticalPadding), spacer(),
                   control(download_, small("Download", "square.and.arrow.down", [this] { startDownload(); }))
                       .key("download")
                       .hidden(),
                   control(ring_, AttachmentProgressRing::Props{}).frame(buttonSide, buttonSide).padding(2).key("ring").hidden(),
                   control(spinner_, LoaderView::Props{.size = buttonSide}).frame(buttonSide, buttonSide).padding(2).key("spinner").hidden(),
                   hstack({.spacing = actionSpacing, .alignment = UI::Alignment::center},
                          control(copy_, small("Copy link", "square.on.square", [this] { copyLink(); })).key("copy").hidden(),
                          control(remove_, small("Remove attachment", "xmark", [this] {
                                    // Read at the click, so the handler from the latest setProps()
                                    // runs.
                                    if (props_.onRemove) props_.onRemove();
                                  })))
                       .key("actions")
                       .hidden()));
  tint(*icon_, DC::gray());
  tint(*linkIcon_, DC::gray());
  tint(*name_, DC::neutral());
  hover_ = new UI::HoverTracker(*this, [this](bool inside) {
    hovering_ = inside;
    render(UI::Transaction::none());
  });
  render(UI::Transaction::none());
}

// Clears the flag first: a callback that comes while the members are being destroyed sees false,
// and one that comes later fails to lock its weak_ptr.
AttachmentRowView::~AttachmentRowView() {
  *alive_ = false;
  copyReset_.cancel();  // the "copied" mark's reset goes with the row
}

void AttachmentRowView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  render(tx);
}

bool AttachmentRowView::isLink() const { return props_.attachment.kind == AttachmentKind::link; }

std::string AttachmentRowView::iconName() const {
  switch (props_.attachment.kind) {
    case AttachmentKind::image: return "photo";
    case AttachmentKind::file: return "doc";
    case AttachmentKind::link: {
      // Strict parsing with a host required: a "mailto:" link has no host and gets the "doc"
      // symbol, like a malformed one.
      const QUrl url(QString::fromStdString(props_.attachment.url), QUrl::StrictMode);
      return url.isValid() && !url.host().isEmpty() ? "link" : "doc";
    }
  }
  return "doc";
}

// Derives the whole look from the fields, so callers set their fields first and need not touch the
// items themselves.
void AttachmentRowView::render(const UI::Transaction& tx) {
  icon_->setName(iconName());
  // Before favicon_ is tested below, as a cached icon is filled in during this call.
  loadFavicon();
  const bool webLink = iconName() == "link";
  const bool favicon = webLink && !favicon_.isNull();
  box_->item("symbol")->setShown(!webLink, tx);
  box_->item("linkSymbol")->setShown(webLink && !favicon, tx);
  box_->item("favicon")->setShown(favicon, tx);
  name_->setText(QString::fromStdString(props_.attachment.name));
  const bool file = !isLink();
  // At most one of these three shows: the button on hover while idle, the ring during a download
  // of known length, the spinner during one of unknown length. Ring and spinner do not depend on
  // hovering.
  box_->item("download")->setShown(file && hovering_ && !downloading_, tx);
  box_->item("ring")->setShown(file && downloading_ && hasExpectedLength_, tx);
  box_->item("spinner")->setShown(file && downloading_ && !hasExpectedLength_, tx);
  box_->item("actions")->setShown(hovering_, tx);
  box_->item("copy")->setShown(isLink(), tx);
  ring_->setProps({.progress = progress_}, tx);
  auto copyLook = small("Copy link", didCopyLink_ ? "checkmark" : "square.on.square", [this] { copyLink(); });
  if (didCopyLink_) copyLook.iconColor = DC::green();
  copy_->setProps(std::move(copyLook), tx);
  UI::Accessibility::set(*this, {.label = QString::fromStdString(props_.attachment.name),
                                 .role = QAccessible::ListItem,
                                 .actions = {{isLink() ? tr("Open Link") : tr("Preview"), [this] { handleTap(); }}}});
  updateGeometry();
}

// Runs at each render, so it must be cheap when nothing changed: the address is compared first,
// and a load starts only for a new one. As the address is recorded before the load, a failed icon
// is not requested again until the address changes.
void AttachmentRowView::loadFavicon() {
  const auto address = isLink() ? FaviconAddress::make(Platform::Shared(SharedKeys::faviconServiceURL).value(),
                                                       props_.attachment.url)
                                : std::nullopt;
  if (address == faviconAddress_) return;
  faviconAddress_ = address;
  favicon_ = QImage();
  if (!address) return;
  auto cache = Platform::Dependency<ImageCacheKey>{}();
  if (!cache) return;
  // No render() here, since the render() that called this goes on to use favicon_.
  if (auto cached = cache->cachedImage(*address)) {
    favicon_ = std::move(*cached);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  auto loaded = [this, alive, wanted = *address](QImage image) {
    const auto a = alive.lock();
    // The row may have been given another attachment during the load; an icon for an earlier
    // address is dropped.
    if (!a || !*a || faviconAddress_ != wanted) return;
    favicon_ = std::move(image);
    render(UI::Transaction::none());
  };
  // A favicon that cannot be loaded leaves the "link" symbol; nothing is reported.
  Platform::spawn(Platform::MainActor::executor(),
                  [](std::shared_ptr<Platform::ImageCache> images, std::string url,
                     std::function<void(QImage)> done) -> Platform::Async<void> {
                    // What is used after the suspension comes in as parameters, which live in the
                    // coroutine's frame; captures would vanish with the temporary lambda.
                    auto loading = images->load(std::move(url));
                    const auto image = co_await std::move(loading);
                    if (image.phase == Platform::RemoteImage::Phase::loaded) done(image.image);
                  }(std::move(cache), *address, std::move(loaded)));
}

void AttachmentRowView::paintFavicon(QPainter& p, const QRectF& frame) const {
  if (favicon_.isNull()) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(frame, ZelCore::Radius::small, ZelCore::Radius::small);
  p.setClipPath(clip);
  // Scaled to fit, centred.
  const QSizeF fitted = QSizeF(favicon_.size()).scaled(frame.size(), Qt::KeepAspectRatio);
  // A 64 x 32 icon in the 16 x 16 frame is fitted to 16 x 8 and starts 4 below the top.
  const QRectF target(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
  p.drawImage(target, favicon_);
}

std::optional<double> AttachmentRowView::ringProgress() const {
  if (!box_->item("ring")->shown()) return std::nullopt;
  return progress_;
}
bool AttachmentRowView::showsSpinner() const { return box_->item("spinner")->shown(); }
bool AttachmentRowView::showsDownloadButton() const {
  return box_->item("download")->shown() || box_->item("ring")->shown() || showsSpinner();
}
// The item's own flag is set for links even without hover, so the group's flag is needed too.
bool AttachmentRowView::showsCopyButton() const { return box_->item("actions")->shown() && box_->item("copy")->shown(); }
bool AttachmentRowView::showsRemoveButton() const { return box_->item("actions")->shown(); }

// Accepting the press makes the row the mouse grabber, so the release comes here.
void AttachmentRowView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void AttachmentRowView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) handleTap();
}

void AttachmentRowView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    handleTap();
    return;
  }
  ControlWidget::keyPressEvent(event);
}

// Hands a web link to the desktop, or fetches a file's local copy and previews it. The coroutine
// holds its own shared pointer to the transfer and its own copy of the attachment and does not
// touch the row, so it needs no alive_ check.
void AttachmentRowView::handleTap() {
  const auto& attachment = props_.attachment;
  if (isLink()) {
    // Only web links open: a synced record must not start a program through another scheme.
    if (AttachmentTransfer::isWebAddress(attachment.url)) QDesktopServices::openUrl(QUrl(QString::fromStdString(attachment.url)));
    return;
  }
  auto transfer = Platform::Dependency<AttachmentTransferKey>{}();
  Platform::spawn(Platform::MainActor::executor(), [](std::shared_ptr<AttachmentTransfer> t,
                                                      ZelCore::Attachment a) -> Platform::Async<void> {
    std::exception_ptr failure;
    std::filesystem::path file;
    try {
      file = co_await t->preview(a);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      const auto description = describe(failure);
      WarningHelper::showWarning("Could not preview attachment",
                                 description ? std::optional<std::string_view>(*description) : std::nullopt, WarningType::error);
      co_return;
    }
    // Each outcome has one owner for the folder: the preview window, the removal at quit, or, when
    // refused, this code, which deletes it before warning.
    if (AttachmentPreviewWindow::present(file) == AttachmentPreviewWindow::Outcome::refused) {
      std::error_code ignored;
      std::filesystem::remove_all(file.parent_path(), ignored);
      WarningHelper::showWarning("Could not preview attachment", "Download it to open it", WarningType::error);
    }
  }(std::move(transfer), attachment));
}

// One download per row at a time, files only. The state is set and drawn before the coroutine
// starts, so the spinner appears at once and a second click finds downloading_ set.
void AttachmentRowView::startDownload() {
  if (isLink() || downloading_) return;
  downloading_ = true;
  progress_ = 0;
  hasExpectedLength_ = false;
  render(UI::Transaction::none());
  auto transfer = Platform::Dependency<AttachmentTransferKey>{}();
  std::weak_ptr<bool> alive = alive_;
  // The lock and the flag are tested before the row is touched, as the transfer may report after
  // the row is destroyed.
  auto progressed = [this, alive](std::int64_t bytes, std::optional<std::int64_t> expected) {
    if (const auto a = alive.lock(); a && *a) downloadProgressed(bytes, expected);
  };
  auto ended = [this, alive] {
    if (const auto a = alive.lock(); a && *a) downloadEnded();
  };
  Platform::spawn(Platform::MainActor::executor(),
                  [](std::shared_ptr<AttachmentTransfer> t, ZelCore::Attachment a,
                     std::function<void(std::int64_t, std::optional<std::int64_t>)> onProgress,
                     std::function<void()> onEnd) -> Platform::Async<void> {
                    std::exception_ptr failure;
                    std::filesystem::path saved;
                    try {
                      saved = co_await t->download(a, onProgress);
                    } catch (...) {
                      failure = std::current_exception();
                    }
                    if (failure) {
                      const auto description = describe(failure);
                      WarningHelper::showWarning("Download failed",
                                                 description ? std::optional<std::string_view>(*description) : std::nullopt,
                                                 WarningType::error);
                      logger().error("Attachment download failed: {}", Platform::priv(what(failure)));
                    } else {
                      WarningHelper::showWarning("Saved to Downloads", std::nullopt, WarningType::success);
                      reveal(saved);
                    }
                    // Reached after success and failure alike; without it downloading_ would stay
                    // true and startDownload() would refuse the next click. On success the ring or
                    // spinner stays until reveal() has returned.
                    onEnd();
                  }(std::move(transfer), props_.attachment, std::move(progressed), std::move(ended)));
}

// 512 of 2048 bytes give 0.25 and show the ring. A missing or zero length selects the spinner and
// avoids dividing by zero.
void AttachmentRowView::downloadProgressed(std::int64_t bytes, std::optional<std::int64_t> expected) {
  hasExpectedLength_ = expected.has_value() && *expected > 0;
  progress_ = hasExpectedLength_ ? static_cast<double>(bytes) / static_cast<double>(*expected) : 0;
  render(UI::Transaction::none());
}

void AttachmentRowView::downloadEnded() {
  downloading_ = false;
  progress_ = 0;
  hasExpectedLength_ = false;
  render(UI::Transaction::none());
}

// Puts the address on the clipboard as stored, then swaps the icon for a green checkmark until the
// reset runs after 1200 ms.
void AttachmentRowView::copyLink() {
  QGuiApplication::clipboard()->setText(QString::fromStdString(props_.attachment.url));
  didCopyLink_ = true;
  render(UI::Transaction::none());
  // Each copy starts its own reset; the first to end clears the mark.
  copyReset_ = UI::after(copiedFor, *this, [this] {
    didCopyLink_ = false;
    render(UI::Transaction::none());
  });
}

}  // namespace Vorna
