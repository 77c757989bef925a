#pragma once
// One fixed glyph in a colour role of the palette, so it follows light and dark.
#include "Views/Glyph.h"

#include <QPalette>
#include <QWidget>

class GlyphLabel : public QWidget {
  Q_OBJECT
public:
  GlyphLabel(Glyph glyph, int size, QPalette::ColorRole role = QPalette::PlaceholderText, QWidget* parent = nullptr);
  void setGlyph(Glyph glyph);
  void setColor(QColor color); // a fixed colour instead of the role
  QSize sizeHint() const override { return {size_, size_}; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  Glyph glyph_;
  int size_;
  QPalette::ColorRole role_;
  QColor color_;
};

#include <QToolButton>

// A borderless button showing one glyph in a palette colour, redrawn when the palette changes.
class GlyphButton : public QToolButton {
  Q_OBJECT
public:
  GlyphButton(Glyph glyph, int size, QPalette::ColorRole role = QPalette::PlaceholderText, QWidget* parent = nullptr);

protected:
  void changeEvent(QEvent* event) override;

private:
  void paintIcon();

  Glyph glyph_;
  int size_;
  QPalette::ColorRole role_;
};
