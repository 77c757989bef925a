#pragma once
// The option controls of the SQL sheets: a tinted rounded bar that holds a row of options, a
// captioned option, and a labelled text field.
#include <QWidget>

class QLayout;

// Its content row aligned on the bottom edges, 22 px apart, inside 14 × 12 px margins.
class OptionBar : public QWidget {
  Q_OBJECT
public:
  explicit OptionBar(QLayout* content, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent*) override;
};

// A small semibold caption over its control.
class OptionField : public QWidget {
  Q_OBJECT
public:
  OptionField(const QString& caption, QWidget* content, QWidget* parent = nullptr);
};

// A label over a text field that takes the whole width.
class FieldBox : public QWidget {
  Q_OBJECT
public:
  FieldBox(const QString& label, QWidget* content, QWidget* parent = nullptr);
};
