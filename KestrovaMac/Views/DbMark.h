#pragma once
// A database drum (a cylinder with its top ellipse) tinted by dialect, before a dialect's name in
// strips and tiles. Hidden from assistive tools: the name beside it says the same.
#include <QWidget>

class DbMark : public QWidget {
  Q_OBJECT
public:
  DbMark(QString dialect, double size, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  void setDialect(const QString& dialect);

  // The drum in rect's height, its width 0.85 of that, from rect's top left.
  static void paint(QPainter& painter, const QRectF& rect, const QColor& color);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString dialect_;
  double size_;
};
