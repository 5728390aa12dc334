#include "platform/UI/Fonts.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

namespace Platform::UI::Fonts {

namespace {
QString firstInstalled(std::initializer_list<const char*> names) {
  const QStringList families = QFontDatabase::families();
  for (const char* name : names) {
    const QString n = QString::fromLatin1(name);
    if (families.contains(n, Qt::CaseInsensitive)) return n;
  }
  return {};
}

QString installedFamily(Design design) {
  switch (design) {
    case Design::standard: return firstInstalled({"Inter", "DejaVu Sans"});
    case Design::rounded: return firstInstalled({"Nunito", "Quicksand", "Inter", "DejaVu Sans"});
    case Design::serif: return firstInstalled({"Noto Serif", "DejaVu Serif"});
    case Design::monospaced: return firstInstalled({"JetBrains Mono", "DejaVu Sans Mono"});
  }
  return {};
}

// Each design's family, found once: listing the installed families costs more than making the
// font, and views make fonts as they lay out and paint. The answers hold while the application's
// font database stays as it was; a change to it (a font added or removed) forgets them.
class FamilyCache {
 public:
  FamilyCache() = default;
  FamilyCache(const FamilyCache&) = delete;
  FamilyCache& operator=(const FamilyCache&) = delete;
  // An application that outlives the cache no longer tells it of changes.
  ~FamilyCache() { QObject::disconnect(watching_); }

  QString family(Design design) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) return installedFamily(design);
    const auto index = static_cast<std::size_t>(design);
    std::uint64_t generation = 0;
    {
      const std::scoped_lock lock(mutex_);
      if (watched_ != app) {
        watched_ = app;
        forgetLocked();
        QObject::disconnect(watching_);
        watching_ = QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [this] {
          const std::scoped_lock relock(mutex_);
          forgetLocked();
        });
      }
      if (found_[index]) return *found_[index];
      generation = generation_;
    }
    // Looked up without the lock, which a change told meanwhile would need: the answer is kept
    // only when no change came in between.
    QString found = installedFamily(design);
    const std::scoped_lock lock(mutex_);
    if (generation == generation_) found_[index] = found;
    return found;
  }

 private:
  void forgetLocked() {
    found_ = {};
    ++generation_;
  }

  std::mutex mutex_;
  QPointer<QGuiApplication> watched_;  // the application whose font database the answers are of
  QMetaObject::Connection watching_;
  std::array<std::optional<QString>, 4> found_;  // by design
  std::uint64_t generation_ = 0;  // how many times the answers were forgotten
};

FamilyCache& familyCache() {
  static FamilyCache cache;
  return cache;
}
}  // namespace

QString family(Design design) { return familyCache().family(design); }

QFont make(double points, QFont::Weight weight, Design design, bool italic, double tracking) {
  QFont font;
  if (const QString f = family(design); !f.isEmpty()) {
    // A rounded family may lack a script (Quicksand has Latin only); its letters then come from
    // the standard family rather than whatever sans-serif the system picks, so titles in two
    // scripts side by side keep one size and weight.
    const QString standard = family(Design::standard);
    font.setFamilies(design == Design::rounded && !standard.isEmpty() && standard != f ? QStringList{f, standard}
                                                                                       : QStringList{f});
  }
  double dpi = 96;
  if (auto* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInch();
  // The views' sizes are in pixels at 1x; Qt's point sizes are in 1/72 inch at the screen's DPI.
  font.setPointSizeF(points * 72.0 / dpi);
  font.setWeight(weight);
  font.setItalic(italic);
  if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
  font.setStyleHint(design == Design::monospaced ? QFont::Monospace
                    : design == Design::serif    ? QFont::Serif
                                                 : QFont::SansSerif);
  return font;
}

}  // namespace Platform::UI::Fonts
