#pragma once
// The build's version (the project's version) and build number (fixed when the build was
// configured), as the about box shows them; empty when the build did not say.
#include <QString>

namespace BuildInfo {

QString version();
QString build();

} // namespace BuildInfo
