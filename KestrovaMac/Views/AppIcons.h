#pragma once
// The application's icons: symbol names (as the views name them) mapped onto the bundled Breeze
// SVG files (and a few of our own drawing), drawn through Qt SVG and tinted so that one file
// serves light and dark windows; a file that does not load draws a plain page in its place.
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QString>

namespace AppIcons {

// symbol name → resource path (":/icons/…svg").
const QHash<QString, QString>& map();
// The icon of a symbol, tinted with the palette's text colour when drawn (dimmed when disabled);
// an empty icon for a symbol the map does not know.
QIcon icon(const QString& symbol);
// The same in a fixed colour (a status dot, the star of a pinned entry).
QIcon icon(const QString& symbol, const QColor& tint);

} // namespace AppIcons
