/*
 * Reads the colour scheme and reduced motion from the desktop portal over D-Bus, then follows
 * changes to them. The constructor reads the starting values with blocking calls, subscribes to
 * the portal's signal and watches the application for palette changes. Later changes, from the
 * signal or the palette, go through setScheme and setReduceMotion, which drop repeats and pass
 * real changes on to widgets, the Animator and listeners.
 */
#include "platform/UI/DesktopSettings.hpp"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QPointer>

#include <cstdlib>
#include <cstring>

#include "platform/UI/Animator.hpp"

namespace Platform::UI {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal wraps values in one or two variants depending on its version.
QVariant unwrap(QVariant v) {
  // Peels one layer a pass and stops at the first plain value: a number inside two variants comes
  // out after two passes, and the third breaks.
  for (int i = 0; i < 3; ++i) {
    if (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>()) {
      v = qvariant_cast<QDBusVariant>(v).variant();
    } else if (v.userType() == qMetaTypeId<QDBusArgument>()) {
      QDBusVariant inner;
      qvariant_cast<QDBusArgument>(v) >> inner;
      v = inner.variant();
    } else {
      break;
    }
  }
  return v;
}

// A non-empty name looks up the connection onBus opened under it; no new one is made here.
QDBusConnection busNamed(const QString& name) {
  return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}

std::optional<QVariant> readSetting(QDBusConnection bus, const QString& nameSpace, const QString& key) {
  if (!bus.isConnected()) return std::nullopt;
  // The second method is tried when the first gives an error or an empty reply. Each call waits up
  // to 500 ms, so the three settings asked for in read() can hold the caller for about 3 s (3 × 2
  // × 500 ms).
  for (const char* method : {"ReadOne", "Read"}) {
    auto call = QDBusMessage::createMethodCall(service, portalPath, interface, QString::fromLatin1(method));
    call << nameSpace << key;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      return unwrap(reply.arguments().first());
    }
  }
  return std::nullopt;
}

}  // namespace

DesktopSettings& DesktopSettings::shared() {
  // Turns null when the application object deletes its child, so a later call makes a new instance
  // instead of returning a dangling one.
  static QPointer<DesktopSettings> instance;
  if (!instance) instance = new DesktopSettings(QCoreApplication::instance(), QString());
  return *instance;
}

std::unique_ptr<DesktopSettings> DesktopSettings::onBus(const QString& address) {
  // Numbers the connection names, so that each instance's destructor disconnects only its own bus.
  static int made = 0;
  const QString name = QStringLiteral("vorna-desktop-settings-%1").arg(++made);
  QDBusConnection::connectToBus(address, name);
  return std::unique_ptr<DesktopSettings>(new DesktopSettings(nullptr, name));
}

DesktopSettings::~DesktopSettings() {
  if (!busName_.isEmpty()) QDBusConnection::disconnectFromBus(busName_);
}

DesktopSettings::DesktopSettings(QObject* parent, const QString& busName) : QObject(parent), busName_(busName) {
  // Must come before read(): the forced flag keeps both that first read and later portal signals
  // from changing the value.
  if (const char* v = std::getenv("VORNA_REDUCE_MOTION"); v != nullptr && std::strcmp(v, "1") == 0) {
    forcedReduce_ = true;
    reduceMotion_ = true;
  }
  read();
  // The signal's value is a D-Bus variant ("ssv"): a slot taking QVariant there never matches it,
  // and the connection then silently delivers nothing.
  if (auto bus = busNamed(busName_); bus.isConnected()) {
    portal_ = bus.connect(service, portalPath, interface, QStringLiteral("SettingChanged"), this,
                          SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
  }
  if (qApp != nullptr) qApp->installEventFilter(this);  // palette changes, for the fallback
  // Needed even when nothing was reduced, since read() writes the field directly and
  // setReduceMotion would ignore an equal value.
  Animator::shared().setReducedMotion(reduceMotion_);
}

// Any value but 1 or 2, or none at all, leaves it to the palette: window lightness 0.2 under text
// of 0.9 gives dark, and equal lightness gives light.
ColorScheme DesktopSettings::schemeFrom(std::optional<unsigned> portalValue, const QPalette& palette) {
  if (portalValue == 1u) return ColorScheme::dark;
  if (portalValue == 2u) return ColorScheme::light;
  const QColor window = palette.color(QPalette::Window);
  const QColor text = palette.color(QPalette::WindowText);
  return window.lightnessF() < text.lightnessF() ? ColorScheme::dark : ColorScheme::light;
}

std::optional<bool> DesktopSettings::reduceMotionFrom(const QString& nameSpace, const QString& key, const QVariant& value) {
  const QVariant v = unwrap(value);
  if (nameSpace == QStringLiteral("org.gnome.desktop.interface") && key == QStringLiteral("enable-animations")) {
    return !v.toBool();
  }
  if (nameSpace == QStringLiteral("org.kde.kdeglobals.KDE") && key == QStringLiteral("AnimationDurationFactor")) {
    bool ok = false;
    const double factor = v.toDouble(&ok);
    // A factor of 0 means reduced and 0.5 does not; a value that is no number gives nullopt, so
    // the current state stays.
    return ok ? std::optional<bool>(factor == 0) : std::nullopt;
  }
  return std::nullopt;
}

void DesktopSettings::read() {
  const QDBusConnection bus = busNamed(busName_);
  if (auto v = readSetting(bus, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"))) {
    bool ok = false;
    const unsigned u = v->toUInt(&ok);
    if (ok) portalScheme_ = u;
  }
  scheme_ = schemeFrom(portalScheme_, QGuiApplication::palette());
  if (!forcedReduce_) {
    for (auto [ns, key] : {std::pair{"org.gnome.desktop.interface", "enable-animations"},
                           std::pair{"org.kde.kdeglobals.KDE", "AnimationDurationFactor"}}) {
      const QString n = QString::fromLatin1(ns), k = QString::fromLatin1(key);
      if (auto v = readSetting(bus, n, k)) {
        // The first setting that gives an answer wins, even when that answer is false: with
        // enable-animations true, the second one is never asked for.
        if (auto r = reduceMotionFrom(n, k, *v)) {
          reduceMotion_ = *r;
          break;
        }
      }
    }
  }
}

void DesktopSettings::portalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value) {
  settingChanged(nameSpace, key, value.variant());
}

void DesktopSettings::settingChanged(const QString& nameSpace, const QString& key, const QVariant& value) {
  if (nameSpace == QStringLiteral("org.freedesktop.appearance") && key == QStringLiteral("color-scheme")) {
    bool ok = false;
    const unsigned u = unwrap(value).toUInt(&ok);
    // An unreadable value clears the stored one, which hands the choice back to the palette.
    portalScheme_ = ok ? std::optional<unsigned>(u) : std::nullopt;
    setScheme(schemeFrom(portalScheme_, QGuiApplication::palette()));
    return;
  }
  if (auto r = reduceMotionFrom(nameSpace, key, value); r && !forcedReduce_) setReduceMotion(*r);
}

bool DesktopSettings::eventFilter(QObject* watched, QEvent* event) {
  // A filter on the application object sees the events of other objects too, hence the test of
  // `watched`. With a stored portal value of 1 or 2 the scheme comes out the same, and setScheme
  // does nothing.
  if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
    setScheme(schemeFrom(portalScheme_, QGuiApplication::palette()));
  }
  return QObject::eventFilter(watched, event);
}

void DesktopSettings::setScheme(ColorScheme s) {
  if (s == scheme_) return;
  scheme_ = s;
  emit colorSchemeChanged(s);
  // Views resolve their colours as they paint: every one paints again in the new scheme.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    for (QWidget* widget : QApplication::allWidgets()) widget->update();
  }
}

void DesktopSettings::setReduceMotion(bool on) {
  if (on == reduceMotion_) return;
  reduceMotion_ = on;
  // The Animator is told before the signal goes out, so listeners that start animations already
  // get the new setting.
  Animator::shared().setReducedMotion(on);
  emit reduceMotionChanged(on);
}

}  // namespace Platform::UI
