#include "app/Sources/Navigation/Sidebar/AppVersionKey.hpp"

#include <QCoreApplication>

namespace Vorna {

// The program sets the build's version on its application object at start.
std::string AppVersionKey::liveValue() { return QCoreApplication::applicationVersion().toStdString(); }

}  // namespace Vorna
