#include "App/BuildInfo.h"

// The top-level CMakeLists gives this one file the two values, so that a new build number
// recompiles nothing else.
#ifndef KESTROVA_VERSION
#define KESTROVA_VERSION ""
#endif
#ifndef KESTROVA_BUILD_NUMBER
#define KESTROVA_BUILD_NUMBER ""
#endif

namespace BuildInfo {

QString version() { return QStringLiteral(KESTROVA_VERSION); }
QString build() { return QStringLiteral(KESTROVA_BUILD_NUMBER); }

} // namespace BuildInfo
