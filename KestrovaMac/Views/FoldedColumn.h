#pragma once
// A folded column's narrow strip: a double chevron, the column's symbol and its title turned to
// read from bottom to top; a click opens the column. And the small button in a column's header
// that folds it.
#include <QAbstractButton>
#include <QIcon>
#include "Views/GlyphLabel.h"

#include <functional>

class FoldedColumn : public QAbstractButton {
  Q_OBJECT
public:
  FoldedColumn(const QString& title, QIcon symbol, const QString& help, const QString& id, std::function<void()> open,
               QWidget* parent = nullptr);
  QSize sizeHint() const override { return {28, 200}; }
  bool hovered() const { return hover_; }

protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

private:
  QIcon symbol_;
  bool hover_ = false;
};

class FoldColumnButton : public GlyphButton {
  Q_OBJECT
public:
  // what: the column's name ("{0} 접기" becomes the tooltip and accessible name).
  FoldColumnButton(const QString& what, const QString& id, std::function<void()> action, QWidget* parent = nullptr);
};
