#pragma once
// Folder Views/: the widgets and drawing rules that two or more subsystems share (fields, strips,
// cards, chips, the markdown and code views, the look itself). No model: it includes nothing of the
// application above it, only Qt, Kit and its own files; what a view shows comes in through its
// arguments.
//
// The shared views' look: the text styles, the semantic colours taken from the widget's palette
// (so light and dark follow the theme), and the rounded shapes they are drawn with.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>

class QFrame;
class QPainter;
class QWidget;

namespace Look {

enum class Text { title3, headline, body, callout, caption };

// A text style in pixels, as the views are laid out in pixels.
QFont font(Text style, QFont::Weight weight = QFont::Normal);
// A font with digits of one width, for counts and page numbers.
QFont digits(QFont font);

QColor primary(const QWidget* widget, double opacity = 1.0);
QColor secondary(const QWidget* widget);
QColor accent(const QWidget* widget);
bool dark(const QWidget* widget);
QColor withAlpha(QColor color, double opacity);

// A rounded rectangle filled, then (when border is valid) outlined 1 px inside its edge.
void roundBox(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
              const QColor& border = QColor());
// A capsule: a rounded rectangle whose radius is half its height.
void capsule(QPainter& painter, const QRectF& rect, const QColor& fill);
// The backing of a side panel: one rounded pane (radius 18) in the window's base colour, faintly
// outlined, where the platform's glass would be.
void sidePane(QPainter& painter, const QWidget* widget, const QRectF& rect);
// A symbol drawn in one colour whatever colours the icon came in, centred in rect.
void symbol(QPainter& painter, const QIcon& icon, const QRectF& rect, const QColor& color);

// Takes a widget out of its parent now and deletes it later: views rebuilt from a click of one
// of their own buttons.
void retire(QWidget* widget);

// A thin horizontal rule between the parts of a sheet.
QFrame* divider();

} // namespace Look
