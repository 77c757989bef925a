#pragma once
// The few fixed symbols the shared views draw themselves (the magnifier of a search box, the
// close cross, the warning sign, ...), painted as lines so they take any colour and size.
#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

enum class Glyph { magnifier, clear, cross, warning, key, copy, check, chevronLeft, chevronRight, foldLeft, unfoldRight };

void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& rect, const QColor& color);
// The glyph as an icon of the given size in pixels, for buttons.
QIcon glyphIcon(Glyph glyph, const QColor& color, int size = 16);

// Symbols named by the callers ("sidebar.left", ...) come from the application's icon set, which
// the entry installs; without one they are empty icons.
#include <functional>
using SymbolSource = std::function<QIcon(const QString& name)>;
void setSymbolSource(SymbolSource source);
QIcon symbol(const QString& name);
