#pragma once
// The label of every settings row: the name over a hint in caption size and the secondary colour,
// the hint wrapping over as many lines as it needs. row() lays a label and its control out as one
// row: label leading, control trailing.
#include <QWidget>

class SettingLabel : public QWidget {
  Q_OBJECT
public:
  SettingLabel(const QString& name, const QString& hint, QWidget* parent = nullptr);

  static QWidget* row(const QString& name, const QString& hint, QWidget* control);
  // A line under a section, caption size, in the secondary colour (or the given one).
  static class QLabel* caption(const QString& text, const QColor& color = QColor());
};
