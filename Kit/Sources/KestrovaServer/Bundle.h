#pragma once
// Where the application's resources live: the folder of the executable (the "bundle"), with the
// core files and word tables in its "Core" subfolder. Tests point it at a fixture folder.
#include <QByteArray>
#include <QString>
#include <optional>

namespace Bundle {

// The bundle's resource root. Defaults to the executable's folder; KESTROVA_BUNDLE overrides it.
QString root();
// Points the bundle at another folder (tests, the self-test); an empty path restores the default.
void setRoot(const QString& path);

// The path of the resource name.ext: at the top of the bundle first, then in its "Core" folder.
// None when it is in neither.
std::optional<QString> path(const QString& name, const QString& ext);
// The bytes of that resource; none when it is missing or cannot be read.
std::optional<QByteArray> read(const QString& name, const QString& ext);

} // namespace Bundle
