#pragma once
// The small controls the format sheet's panes share: a text chip that is on or off, a colour
// tile (a swatch to click, or just to show), an empty slot for a colour not yet used, a button
// showing a line style, and the conversions between the sheet's colours and Qt's.
#include "Forms/DashLine.h"
#include "Forms/FormatRules.h"

#include <QAbstractButton>
#include <QColor>

namespace FormatColour {
// The colour's first three components over 255 (an absent one counts 0) at that opacity.
QColor of(const FormatRules::Colour& c, double opacity = 1.0);
// A picked colour in sRGB, each component × 255 rounded half away from zero; white when it has
// no such form.
FormatRules::Colour picked(const QColor& c);
} // namespace FormatColour

class FormatChip : public QAbstractButton {
  Q_OBJECT
public:
  FormatChip(const QString& text, QWidget* parent = nullptr);
  void setOn(bool on);
  bool on() const { return on_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  bool on_ = false;
};

class ColourTile : public QAbstractButton {
  Q_OBJECT
public:
  ColourTile(FormatRules::Colour colour, QSize size, double radius, QWidget* parent = nullptr);
  void setCurrent(bool current);
  const FormatRules::Colour& colour() const { return colour_; }
  void setColour(FormatRules::Colour colour);
  QSize sizeHint() const override { return size_; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  FormatRules::Colour colour_;
  QSize size_;
  double radius_;
  bool current_ = false;
};

class EmptySlot : public QWidget {
public:
  explicit EmptySlot(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent*) override;
};

class StyleButton : public QAbstractButton {
  Q_OBJECT
public:
  StyleButton(QList<double> dash, QWidget* parent = nullptr);
  void setOn(bool on);
  bool on() const { return on_; }
  const DashLine& face() const { return face_; }
  QSize sizeHint() const override { return {78, 22}; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  DashLine face_;
  bool on_ = false;
};
